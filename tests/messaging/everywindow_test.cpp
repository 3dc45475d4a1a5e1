// Every window the program registers, opened offscreen on the counter's 1366 x 768 screen as
// a cashier opens them: a command button that Tab reaches takes Enter (unless its form marks
// it not to), every list shows its titles, its first screenful and its footers whole, and no
// box the operator types into adds what is typed to its list.
#include "app/windows.h"
#include "checkout/huiyuanxf.h"
#include "checkout/uhyfukuan.h"
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "members/membersfixture.h"
#include "messaging/Utx.h"
#include "payment/UWxZfbSK.h"
#include "platform/shell.h"
#include "ui_huiyuanxf.h"
#include "widgets/buttonkeys.h"
#include "widgets/groupedheader.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int ScreenWidth = 1366;
constexpr int ScreenHeight = 768;
constexpr int TitleBar = 28;

class EveryWindowTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        app::registerAllWindows();
        seedLongValues();
    }
    void TearDown() override
    {
        main.reset();
        instances::reset();
        mainhooks::reset();
        MembersTest::TearDown();
    }

    // What a ten-year shop puts into its lists: long names, 13-digit codes, large amounts.
    static void seedLongValues()
    {
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYjf, PeoHYczje, PeoHYzt, Peomobil, PeoAddr, PeoHYJRRQ) "
                 "VALUES ('8800012345678', '欧阳明月光华', '普通会员', 1234567.5, 9876543.21, '可用', '13912345678', "
                 "'江苏省南京市鼓楼区中山北路一百二十三号', '2016-03-01')");
        for (int i = 0; i < 3; ++i) {
            const QString number = QStringLiteral("2026121%1000%1A").arg(i);
            db::exec("INSERT INTO ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,客户,出库人,出库日期,单据号,是否出库,折扣率,折后单价,fagth) "
                     "VALUES ('洗涤日化','特大号加厚型多用途不锈钢保温饭盒','1.5L*2','6901234567892',52897311.63,1,52897311.63,"
                     "'8800012345678','超级用户','2026-12-11',?,1,1,52897311.63,0)",
                     {number});
            db::exec("INSERT INTO ypckfb (客户,单据号,日期,总金额,已付金额,欠款金额,现金结帐,储值卡结帐,消费积分,出库人,fagth,jsrjf) "
                     "VALUES ('8800012345678',?,'2026-12-11 10:20:30',52897311.63,52897311.63,0,52897311.63,0,52897311,'超级用户',0,0)",
                     {number});
        }
        db::exec("UPDATE ypckfb SET 已付金额 = 52897211.63, 欠款金额 = 100 WHERE rowid = (SELECT min(rowid) FROM ypckfb WHERE 客户 = '8800012345678')");
        db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 经手人, 备注) "
                 "VALUES ('2026-12-11', '8800012345678', 9876543.21, '商家扫码支付宝', '超级用户', '开业酬宾')");
    }

    // Puts the window on the screen as the counter shows it and checks it.
    void inspect(QWidget &window, const QString &where)
    {
        if (window.isWindow() && (window.windowState() & Qt::WindowMaximized || window.width() > ScreenWidth ||
                                  window.height() > ScreenHeight - TitleBar))
            window.setGeometry(0, TitleBar, ScreenWidth, ScreenHeight - TitleBar);
        window.show();
        QCoreApplication::processEvents();
        if (window.minimumSizeHint().width() > ScreenWidth || window.minimumSizeHint().height() > ScreenHeight - TitleBar)
            problems << where + ": larger than the screen";
        checkPages(window, where);
        inspected << where;
    }

    // Each tab of the window in turn (its lists are filled when the tab shows).
    void checkPages(QWidget &window, const QString &where)
    {
        checkShown(window, where);
        for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i) && i != current) {
                    tabs->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    checkShown(window, where + "/" + tabs->tabText(i));
                }
            tabs->setCurrentIndex(current);
        }
    }

    void checkShown(QWidget &window, const QString &where)
    {
        // EVERYWINDOW_SHOTS=<folder> keeps a picture of each window and tab as it was checked.
        if (const QString shots = qEnvironmentVariable("EVERYWINDOW_SHOTS"); !shots.isEmpty())
            window.grab().save(QDir(shots).filePath(QString(where).replace('/', '_').replace(':', '_') + ".png"));
        for (QAbstractButton *b : window.findChildren<QAbstractButton *>()) {
            const bool command = qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b);
            if (command && b->isVisible() && (b->focusPolicy() & Qt::TabFocus) && !buttonkeys::takesEnter(b))
                marked.insert(where.section('/', 0, 0) + "." + b->objectName());
        }
        for (ListGrid *grid : window.findChildren<ListGrid *>())
            if (grid->isVisible())
                checkGrid(*grid, where + "/" + grid->objectName());
        // Every box its form limits counts its limit in characters and so refuses a paste
        // beyond it.
        for (QLineEdit *e : window.findChildren<QLineEdit *>())
            if (!e->isReadOnly() && e->maxLength() < 32767 && textlimit::limitOf(e) == 0)
                problems << where + ": " + e->objectName() + " not limited";
        // Enter in a box the operator types into takes the text typed: it never adds it to the
        // box's list.
        for (QComboBox *c : window.findChildren<QComboBox *>())
            if (c->isEditable() && c->insertPolicy() != QComboBox::NoInsert)
                addingBoxes.insert(where.section(QRegularExpression("[./:]"), 0, 0) + "." + c->objectName());
    }

    void checkGrid(ListGrid &grid, const QString &where)
    {
        QHeaderView *h = grid.horizontalHeader();
        QFont bold = grid.font();
        bold.setBold(true);
        const QFontMetrics footer(bold);
        const int rows = std::min(grid.rowCount(), grid.firstScreenRows());
        for (int c : grid.visibleColumns()) {
            const QString title = grid.model()->headerData(c, Qt::Horizontal).toString();
            const int width = grid.columnWidth(c);
            // A grouped title shows its caption under the group's band; a long title of its own
            // may take the header's two lines.
            const QFontMetrics metrics = h->fontMetrics();
            const int caption = metrics.horizontalAdvance(GroupedHeader::captionOf(title)) + 12;
            const bool twoLines = GroupedHeader::groupOf(title).isEmpty() && h->height() >= 2 * metrics.height();
            const int needed = title.contains('|') ? caption : twoLines ? std::min(h->sectionSizeHint(c), caption / 2 + 12)
                                                                         : h->sectionSizeHint(c);
            if (needed > width)
                problems << where + ": title " + title + " cut";
            if (grid.hasFooter() && footer.horizontalAdvance(grid.footerText(c)) + 12 > width)
                problems << where + ": footer " + grid.footerText(c) + " of " + title + " cut";
            for (int r = 0; r < rows; ++r)
                if (width < ListGrid::MaxFittedWidth && grid.isElided(grid.model()->index(r, c)))
                    problems << where + ": cell " + grid.model()->index(r, c).data().toString() + " of " + title + " cut";
        }
        if (grid.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            problems << where + ": no horizontal scrolling";
    }

    std::unique_ptr<TFrm_shopmanage> main;
    QStringList problems;
    QStringList inspected;
    QSet<QString> marked; // buttons whose form keeps Enter off them
    QSet<QString> addingBoxes; // editable boxes whose Enter adds the text typed to their list
};

}

TEST_F(EveryWindowTest, EveryWindowTakesEnterOnItsButtonsAndShowsItsListsWhole)
{
    shell::setDesktop(nullptr);
    // Every modal window opened on the way is checked and closed; the consumption window
    // opens its own windows by their keys first.
    ui->otherDialogs = [this](QDialog &d) {
        const QString name = d.objectName();
        if (inspected.contains(name))
            return int(QDialog::Rejected);
        inspect(d, name);
        if (auto *counter = qobject_cast<TFrmhyxfmain *>(&d)) {
            counter->form().poskh->setText("8800012345678");
            QTest::keyClick(counter->form().poskh, Qt::Key_Return);
            inspected.removeAll(name);
            inspect(d, name);
            for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
                QTest::keyClick(counter->form().poskh, Qt::Key(key));
        }
        return int(QDialog::Rejected);
    };
    main = std::make_unique<TFrm_shopmanage>(QStringLiteral("超级用户"));
    main->Timer1->stop();
    main->setGeometry(0, TitleBar, ScreenWidth, ScreenHeight - TitleBar);
    main->show();
    QCoreApplication::processEvents();
    main->Timer1->stop();
    for (int i = 0; i < main->pagecontrol_xz->count(); ++i) {
        QWidget *page = main->pagecontrol_xz->widget(i);
        main->setActivePage(page);
        QCoreApplication::processEvents();
        checkShown(*main, "TFrm_shopmanage." + page->objectName());
    }
    for (const QString &handler : mainhooks::actionNames()) {
        mainhooks::runAction(handler, *main);
        main->Timer1->stop();
        QCoreApplication::processEvents();
        checkShown(*main, "TFrm_shopmanage:" + handler);
    }

    // The payment and scan dialogs, which open only over a bill or an amount.
    TFrmhyfukuan::instance().Pay({Money::fromDouble(158691934.89), Money::fromDouble(9876543.21), Money(), false, QString()});
    ui::runModal(TFrmsk::instance());

    // The windows a cashier reaches: the main window's, the consumption window's and theirs,
    // each by its form's name. One that no longer opens, or opens under another name, fails
    // here; a window newly reached is named here once it has been looked at.
    QStringList opened = inspected;
    opened.sort();
    EXPECT_EQ(opened, QStringList({"Fpljh", "FrmDREXECEL", "FrmDysz", "FrmGHSqkhk", "FrmQFDX", "FrmSPXX", "FrmTX", "Frmsjtx",
                                   "TFrmHK", "TFrmHYGL", "TFrmHYXX", "TFrmYGTC", "TFrmhyczkxf", "TFrmhyfukuan", "TFrmhysz",
                                   "TFrmhyxfglxx", "TFrmhyxfmain", "TFrmqkhk", "TFrmsk", "TFrmxjzt"}));
    EXPECT_EQ(problems, QStringList());
    EXPECT_EQ(addingBoxes, QSet<QString>());
    // A button refuses Enter only when its form marks it so, and each marked one is meant.
    QStringList refusing(marked.begin(), marked.end());
    refusing.sort();
    EXPECT_EQ(refusing, QStringList());
}
