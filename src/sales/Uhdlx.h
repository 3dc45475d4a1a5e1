// The item window "活动管理": the income and expense items by type (a tree of the six types)
// or by a name search, added, changed and deleted through the item editor, and picked for the
// journal in select mode.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class FrmHdlx;
}
class TFrmHdmc;

class TFrmHdlx : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHdlx(QWidget *parent = nullptr);
    ~TFrmHdlx() override;

    // Set by the opener: a pick closes the window with OK.
    bool SelectMode = false;
    // The row last clicked (its id as text, empty for none) and the pick, cleared each time
    // the window is shown.
    QString CurrentId;
    QString PickedName;
    QString PickedType;

    const Ui::FrmHdlx &form() const { return *ui; }
    // The item editor this window opens (the one global instance).
    static TFrmHdmc &editor();

    void FormShow();
    void treeChanged();
    void searchChanged();
    void rowClick(int row);
    void rowDoubleClick(int row);
    void BtnSelSPClick();
    void btnaddClick();
    void btneditClick();
    void BtnDelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The type of the tree's selected node, empty for the root or none.
    QString selectedType() const;
    void loadList(const QString &sql, const QVariantList &values);
    void forgetClick();
    void runEditor();

    std::unique_ptr<Ui::FrmHdlx> ui;
    // The clicked row's values, kept with its id: a reload or a search never changes the
    // item that "修改" and "选中" act on.
    QString m_name, m_type, m_note;
};
