// The staff page of the main window: the staff accounts with their rights, where accounts
// are added, changed and deleted, and the two stock and debt options.
#pragma once
#include "core/rights.h"

#include <QList>
#include <QWidget>
#include <memory>

class QCheckBox;
class TFrm_shopmanage;

namespace Ui {
class StaffPage;
}

class StaffPage : public QWidget {
    Q_OBJECT
public:
    // The main window's form makes the page; the window then attaches itself, whose shared
    // state (the chosen account, the settings) the page works with.
    explicit StaffPage(QWidget *parent = nullptr);
    ~StaffPage() override;
    void attach(TFrm_shopmanage &main);

    const Ui::StaffPage &form() const { return *ui; }
    // The check boxes of the granting rights, items 0..12 of the check group.
    const QList<QCheckBox *> &userRightItems() const { return m_userRightItems; }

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
    // After a save: the accounts with these logins brought into the list, then settle().
    void showSaved(const QStringList &logins);
    // The page at rest: the account panel hidden, the options shown as stored.
    void settle();
    QString rowId(int row) const;
    void loadAccount(const QString &userId);
    OperatorRights rightsShown() const;
    void clearEdits();
    void saveNew();
    void saveChange();
    bool refuseName(const QString &login, const QString &except);

    std::unique_ptr<Ui::StaffPage> ui;
    QList<QCheckBox *> m_userRightItems;
    TFrm_shopmanage *m_main = nullptr;
    Mode m_mode = Mode::None;
};
