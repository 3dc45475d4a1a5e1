// The people page of the main window: customers, suppliers or other partners listed newest
// first, found, added, changed, deleted and printed, each kind in its own saved column layout.
#pragma once
#include <QWidget>
#include <memory>

class QMenu;
class QTimer;
class TFrm_shopmanage;

namespace Ui {
class PeoplePage;
}

class PeoplePage : public QWidget {
    Q_OBJECT
public:
    // Fills the main window's page spSkinTabSheet7.
    PeoplePage(TFrm_shopmanage &main, QWidget &page);
    ~PeoplePage() override;

    // The page of a main window (nullptr when it has not been built).
    static PeoplePage *of(TFrm_shopmanage &main);
    // Opens the page for a kind ("供货商", "往来单位", "客户"): activates it, runs its show
    // steps and lists the partners.
    static void open(TFrm_shopmanage &main, const QString &word);

    const Ui::PeoplePage &form() const { return *ui; }

    void spSkinTabSheet7Show();
    void SBKHGLAllClick();
    void DBGridEh5CellClick(int row);
    void SBKHGLAddClick();
    void SBKHGLEditClick();
    void SBKHGLDelClick();
    void SBKHGLQueryClick();
    void SBFindKHClick();
    void SBCANCELFINDClick();
    void SBKHGLPrintClick();
    void exportClick();

private:
    QString word() const;
    // Lists the kind's partners with an optional search, in the kind's column layout.
    void list(const QString &search, bool membersOnly);
    void afterListing();
    void saveLayoutSoon();
    void refuseTaken();
    // Shows the row again after a change and makes it current.
    void reselect(qint64 id);

    std::unique_ptr<Ui::PeoplePage> ui;
    TFrm_shopmanage &m_main;
    QMenu *PopKhglExcel;
    QTimer *m_layoutSave;
    int m_listing = 0; // columns being set by the page, not moved by the operator
};
