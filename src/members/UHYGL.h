// The member management window "会员管理": the member list with its search, the member
// levels, adding, editing, deleting, printing and exporting members; used as a member picker
// too. Its two other pages are the member consumption query and the recharge records.
//
// Openers (the main window, the member consumption window):
//
//     TFrmHYGL::ManagementOptions o{…rights…};
//     TFrmHYGL::openManagement(o);                      // member page, not picking
//     if (auto card = TFrmHYGL::pickMember(operator)) … // member page, picking
//     TFrmHYGL::openConsumption(ownRecordsOnly, card, operator);   // consumption page alone
//     TFrmHYGL::openRecharges(noEditDelete, card, operator);       // recharge page alone
//
// After management closes, currentCard() is the card of the member current in its list
// (empty when none), whatever the result.
#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFrmHYGL;
}
class ListGrid;
class MemberConsumptionPage;
class RechargeRecordsPage;

class TFrmHYGL : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHYGL(QWidget *parent = nullptr);
    ~TFrmHYGL() override;

    // The one member management window, made on first use.
    static TFrmHYGL &instance();

    struct ManagementOptions {
        bool canMemberSettings = false;
        bool noEditDelete = false;
        bool ownRecordsOnly = false;
        QString operatorName;
        bool lockHandler = false; // for the member editor
    };
    static int openManagement(const ManagementOptions &options);
    // The card of the member picked (closed with OK), or nothing.
    static std::optional<QString> pickMember(const QString &operatorName);
    static int openConsumption(bool ownRecordsOnly, const QString &currentCard, const QString &operatorName);
    static int openRecharges(bool noEditDelete, const QString &currentCard, const QString &operatorName);

    // Windows this one opens that other subsystems provide; a button whose window is not
    // there is disabled. The import returns true when the importer closed with OK.
    static void setMemberImport(std::function<bool(QWidget *parent)> import);
    static void setMassSms(std::function<void(QWidget *parent)> open);

    const Ui::TFrmHYGL &form() const { return *ui; }
    MemberConsumptionPage &consumptionPage() const;
    RechargeRecordsPage &rechargePage() const;

    // ---- set by the openers (kept until set again) -------------------------------------
    bool PickMode = false;
    bool NoEditDelete = false;
    bool OwnRecordsOnly = false;
    bool CanMemberSettings = false;
    QString OperatorName;
    QString CurrentCard; // the member shown in the consumption window

    // The key of the row last clicked in the member, level or recharge list; empty until then.
    QString CurrentRowId;
    // The level row last clicked (its trimmed name): the level a new member starts with.
    QString currentLevel() const { return m_currentLevel; }
    // The card of the member list's current row (empty when none).
    QString currentCard() const;

    // ---- member page -------------------------------------------------------------------
    void FormShow();
    void btnALLHYClick();
    void EdHYChange();
    void DBGridEh5CellClick(int row);
    void DBGridEh5DblClick(int row);
    void btnADDHYClick();
    void btnEDITHYClick();
    void btnDELHYClick();
    void bthydyClick();
    void MenuDCEXCELClick();
    void MenuDREXECELClick();
    void BTdxqfClick();

    // ---- levels ------------------------------------------------------------------------
    void DBGridEh1CellClick(int row);
    void BtnadddjClick();
    void BtneditdjClick();
    void BtndeldjClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows only the page `page`, made current, with its caption as the window's.
    void showOnly(QWidget *page);
    void applyPickMode();
    void loadLevels();
    void listMembers(const QString &where, const QVariantList &values);
    void memberListLoaded();
    void loadPicture();

    std::unique_ptr<Ui::TFrmHYGL> ui;
    QString m_currentLevel;
    bool m_listedAll = false; // the list shows every member (no search, no level)
};
