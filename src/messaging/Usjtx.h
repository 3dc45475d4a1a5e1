// The event reminder editor: every reminder of `tx`, added, changed and deleted, each kind
// with its own panel.
#pragma once
#include "messaging/reminders.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmsjtx;
}

class TFrmsjtx : public QDialog {
    Q_OBJECT
public:
    explicit TFrmsjtx(QWidget *parent = nullptr);
    ~TFrmsjtx() override;

    const Ui::TFrmsjtx &form() const { return *ui; }

    // Set by the opener before each showing: edit and delete are refused.
    bool NoEditDelete = false;

    // Shows the window modally with the operator's right.
    static void open(bool noEditDelete);

    void FormShow();
    void chooseKind(int kind);
    int kind() const;
    void loadAll();
    void rowClick(int row);
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();

    QString currentId() const { return m_id; }

private:
    // The schedule the panels hold; false (with a message) when the time box holds no whole
    // time or the day box no day.
    bool schedule(reminders::Schedule &s);
    bool content(QString &text);

    std::unique_ptr<Ui::TFrmsjtx> ui;
    QString m_id;
};
