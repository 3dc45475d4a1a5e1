// The main window: the operator's one working window after the login, with its pages,
// toolbar, menus, navigation page, status bar and the program's one timer.
#pragma once
#include "core/rights.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class IniFile;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class StaffPage;

namespace Ui {
class TFrm_shopmanage;
}

namespace http {
struct Response;
}

// The operator's rights are the window's own flags (CanPurchase, CanSell … NoExcelExport),
// loaded once at creation; openers copy them into the windows they open.
class TFrm_shopmanage : public QMainWindow, public OperatorRights {
    Q_OBJECT
public:
    // `loginId` is the login name as the login window took it.
    explicit TFrm_shopmanage(const QString &loginId, QWidget *parent = nullptr);
    ~TFrm_shopmanage() override;

    // Shared state of the pages and dialogs, kept until the program ends.
    QString LoginId;        // the login name, trimmed
    QString OperatorName;   // userinfo.userName of the operator, or "超级用户"
    QString IniPath;        // scratch path of the page handlers
    int PurchaseMode = 0;   // 0 none, 1 purchase, 2 purchase return
    int SalesMode = 0;      // 0 none, 1 sale, 2 sales return
    int PartyType = 0;      // 1 customer, 2 supplier, 3 counterpart
    QString PartyTypeName;  // "客户", "供货商" or "往来单位"
    bool NoNegativeStock = false;
    bool AutoOffsetDebt = false;
    bool StockViewMode = false; // true stock view, false product profit
    QString PeriodCaption, PersonCaption;
    QString NewBillNo;
    QString CurrentRowId;
    QString SelectedUserId; // staff page: login id of the chosen row
    QString NewsText;       // the fetched news page
    int NewsCount = 0;
    int NewsIndex = 0;      // the news item shown (0 before the first)
    QString NewsLine;
    int TickCount = 0;      // 1..100
    QString ClockText;      // date and time of the last tick

    // filename.ini in the program folder, open for the whole run.
    IniFile &iniFile();
    OperatorRights &rightsFlags() { return *this; }

    // The toolbar, menus, pages and status bar.
    const Ui::TFrm_shopmanage &form() const { return *ui; }

    // The page control and its pages, through which the openers of every subsystem switch
    // the window to their page.
    QTabWidget *pagecontrol_xz;
    QWidget *spSkinTabSheet1, *spSkinTabSheet2, *spSkinTabSheet3, *spSkinTabSheet6, *spSkinTabSheet5,
        *spSkinTabSheet7, *spSkinTabSheet8, *spSkinTabSheet9, *TabSheetKHLR, *spSkinTabSheet10, *TabSheetYGLR, *TabJMDH;
    StaffPage *spSkinTabSheet4;
    // The program's one timer: the status bar's clock and news, and due reminders.
    QTimer *Timer1;

    // The page control: activating another page runs its show handler.
    QWidget *activePage() const;
    void setActivePage(QWidget *page);
    QWidget *page(const QString &name) const;
    // The navigation page's caption (openers set hint lines beginning "界面导航--").
    QString navigationCaption() const;
    void setNavigationCaption(const QString &caption);

    QString statusText() const;

    // Handlers.
    void FormShow();
    void Timer1Timer();
    void clearcolumns();
    void nygglClick();
    void calculatorClick();
    void calendarClick();
    void helpClick();
    void upgradeClick();
    void websiteClick();
    void backupClick();
    void restoreClick();
    // Runs a toolbar, menu or page entry by its handler name (core's own or registered).
    void trigger(const QString &handler);
    // Whether that entry has something behind it (else it is shown disabled).
    bool available(const QString &handler) const;
    // Enables the entries whose windows exist.
    void refreshEntries();
    // Shows today's reminders window in one of its forms with Timer1 stopped meanwhile.
    void showReminders(const QString &handler);
    // Starts the program file again and ends this run.
    void restartProgram();

    // The part of `text` between the first `startMarker` and the first `endMarker`
    // (empty when either is missing or they leave nothing between them).
    static QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker);

    // The settings key of the news page's address (section Sys); empty means no news.
    static QString newsUrlKey() { return QStringLiteral("NewsUrl"); }
    // The settings key of the shop's web site address (section Sys).
    static QString siteUrlKey() { return QStringLiteral("SiteUrl"); }

Q_SIGNALS:
    // The window was closed by the operator: the program ends.
    void closed();
    // The news page has been read (or found unusable).
    void newsFetched();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A toolbar button, menu entry or navigation button and the handler it runs.
    struct Entry {
        QAction *action = nullptr;
        QPushButton *button = nullptr;
        QString handler;
    };
    void connectEntries();
    void addDropDown(QAction *toolbarEntry, const QList<QAction *> &items);
    void pageShown(int index);
    void fetchNews();
    void newsArrived(const http::Response &response);
    void checkDueReminders(const QDateTime &now);
    void applyPurchasePriceVisibility();
    void startTool(const QString &program, const QString &shownName);

    std::unique_ptr<Ui::TFrm_shopmanage> ui;
    QLabel *m_statusLine;
    std::unique_ptr<IniFile> m_ini;
    QList<Entry> m_entries;
    QHash<QString, std::function<void()>> m_own;
    QDateTime m_lastDueCheck;
    bool m_dueHeld = false;     // reminders were held back (workhold.h) since the last check
    bool m_resumeAsked = false; // a tick is asked for when the hold ends
};
