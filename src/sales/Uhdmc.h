// The item editor "活动名称": the type (picked from the six types), the name and the note of
// one income or expense item, added or rewritten.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class FrmHdmc;
}

class TFrmHdmc : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHdmc(QWidget *parent = nullptr);
    ~TFrmHdmc() override;

    // Set by the opener: false add, true rewrite the item `EditId`.
    bool EditMode = false;
    qint64 EditId = 0;
    // The item written by the last save (0 when none was).
    qint64 SavedId = 0;

    const Ui::FrmHdmc &form() const { return *ui; }
    // Fills the boxes for the next showing.
    void prepare(bool editMode, qint64 id, const QString &type, const QString &name, const QString &note);

    void FormShow();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::FrmHdmc> ui;
    QString m_shownName; // the name as it was when the window was shown
};
