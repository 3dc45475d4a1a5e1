// The staff page of the main window: the staff accounts with their rights, where accounts
// are added, changed and deleted, and the two stock and debt options.
#pragma once
#include "core/rights.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class ListGrid;
class TFrm_shopmanage;

class StaffPage : public QWidget {
    Q_OBJECT
public:
    explicit StaffPage(TFrm_shopmanage &main);

    ListGrid *DBGridEh4;
    QPushButton *Button_add, *Button_change, *Button_dele;
    QCheckBox *CheckFKC, *ckdkqk;
    QFrame *pan_usermaneage;
    QLineEdit *Edit_userId, *Edit_userName, *Edit_userPass;
    QGroupBox *Group_UserRight;
    QList<QCheckBox *> UserRightItems; // items 0..12 of the check group
    QCheckBox *checkysxsjg, *Checkggyh, *Checkggrq, *ChectEdit, *CheckHK, *Checkcgdj, *Checkckqtyh, *checkDRexcel, *checkDCexcel;
    QPushButton *but_sure, *but_cancel;

    // The login ids of the grid's rows, in the order shown.
    QStringList listedIds() const;

    void spSkinTabSheet4Show();
    void DBGridEh4CellClick(int row);
    void Button_changeClick();
    void Button_addClick();
    void but_sureClick();
    void but_cancelClick();
    void Button_deleClick();
    void CheckFKCClick();
    void ckdkqkClick();

private:
    enum class Mode { None, Add, Change };
    QCheckBox *boxFor(const rights::Right &right) const;
    void loadList();
    QString rowId(int row) const;
    void loadAccount(const QString &userId);
    OperatorRights rightsShown() const;
    void clearEdits();
    void saveNew();
    void saveChange();
    bool refuseName(const QString &login, const QString &except);

    TFrm_shopmanage &m_main;
    Mode m_mode = Mode::None;
};
