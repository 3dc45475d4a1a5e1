/*
 * Builds the recipient list of a mass text message and keeps three things in step: the grid, the
 * tick flag PeoDXTX in the database and the phone numbers in m_lists. Choosing a filter sets up
 * its sub-choices or month box and ends in loadList, which picks the query and gives it to
 * runList. runList clears all ticks of the table in use and all numbers before it loads the grid.
 * Ticking a row, or all rows, then writes the flag and changes m_lists, and showLists copies the
 * result to the text boxes. The filter radios are the state that table() and keyField() depend on,
 * so they must be set before any list work.
 */
#include "messaging/UQFDX.h"
#include "ui_UQFDX.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/settings.h"
#include "platform/smsgateway.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

// These captions double as state: btnqbhqClick compares the button's text with SelectAll to decide
// whether to tick or to clear.
const QString SelectAll = QStringLiteral("全部选中");
const QString UnselectAll = QStringLiteral("取消全部");
const QStringList PurchaseMonths{"1", "2", "3", "6", "9", "12", "18", "24", "36", "48", "60"};
constexpr int MaxMonths = 1200;

// The key comes first and the tick second, because runList hides column 0 and makes column 1 the
// check column. The partner query in loadList keeps to the same order.
const QString MemberColumns = QStringLiteral("SELECT PeoHYId, PeoDXTX AS 选中, PeoHYcode AS 会员卡号, PeoHYname AS 会员姓名, ");
// Starts with AND, so it can only follow a condition; that is why the unfiltered member list
// carries "1 = 1".
const QString NotWalkIn = QStringLiteral(" AND PeoHYcode <> '000'");

// Both ends are included: numbersFrom(1, 12) gives "1" to "12". The list is empty when from is
// above to.
QStringList numbersFrom(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

TFrmQFDX::TFrmQFDX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmQFDX>())
{
    ui->setupUi(this);
    textlimit::limitMemo(ui->Edt_Sms_Cont, 500);
    // This narrows typing to at most six digits and dots. It does not prove a usable number: "1.5"
    // gets through here and is turned down by toInt in loadList.
    ui->lstxmonth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,6}")), this));
    textlimit::refusePastes(ui->lstxmonth->lineEdit(), QStringLiteral("请输入正确的月数！"));
    // The phone list gives no copy of the numbers (typing into it still works).
    ui->Edt_Sms_Phone->installEventFilter(this);
    // In a Qt scroll area key presses reach the widget itself while mouse-driven events reach its
    // viewport, so the filter has to sit on both.
    ui->Edt_Sms_Phone->viewport()->installEventFilter(this);

    const QList<QRadioButton *> filters{ui->RB_SeltimeType0, ui->RB_SeltimeType1, ui->RB_SeltimeType2,
                                        ui->RB_SeltimeType3, ui->RB_SeltimeType4};
    for (int i = 0; i < filters.size(); ++i)
        connect(filters[i], &QRadioButton::clicked, this, guarded([this, i] { chooseFilter(i); }));
    connect(ui->RBGLHY0, &QRadioButton::clicked, this, guarded([this] { chooseSub(0); }));
    connect(ui->RBGLHY1, &QRadioButton::clicked, this, guarded([this] { chooseSub(1); }));
    // setMonthBox changes the text several times while it refills the box; m_building keeps those
    // changes from starting a load. An emptied box is passed over too, as the user is probably
    // about to type a new number.
    connect(ui->lstxmonth, &QComboBox::currentTextChanged, this, guarded([this](const QString &text) {
        if (!m_building && !text.trimmed().isEmpty())
            loadList();
    }));
    connect(ui->DBKH, &ListGrid::rowClicked, this, guarded([this](int row) { DBKHCellClick(row); }));
    connect(ui->btnqbhq, &QPushButton::clicked, this, guarded([this] { btnqbhqClick(); }));
    // toggled also fires when code changes the radio, but not when the state stays the same, which
    // is why FormShow hides the panel itself as well.
    connect(ui->RGIFgsfs0, &QRadioButton::toggled, this, [this](bool now) {
        if (now) {
            ui->PLDSFSDX->hide();
        } else {
            ui->TDate->setDate(Clock::today());
            // Going through "HH:mm:ss" text drops the milliseconds, so the box holds whole
            // seconds.
            ui->TTIME->setTime(QTime::fromString(Clock::now().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("HH:mm:ss")));
            ui->PLDSFSDX->show();
        }
    });
    connect(ui->Btn_Send_Sms, &QPushButton::clicked, this, guarded([this] { Btn_Send_SmsClick(); }));
    connect(ui->Btn_Balance, &QPushButton::clicked, this, guarded([this] { Btn_BalanceClick(); }));
    connect(ui->BtnEditCK, &QPushButton::clicked, this, guarded([this] { BtnEditCKClick(); }));
    connect(ui->cButton_in, &QPushButton::clicked, this, guarded([this] { cButton_inClick(); }));
    connect(ui->sbcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->spSkinButton1, &QPushButton::clicked, this, [this] { ui->plxx->show(); });
    connect(ui->BTCANCEL, &QPushButton::clicked, this, [this] { ui->plxx->hide(); });
    connect(ui->Btn_Reg, &QPushButton::clicked, this, guarded([this] { Btn_RegClick(); }));
    connect(ui->btzx, &QPushButton::clicked, this, guarded([this] { btzxClick(); }));
    connect(ui->Btn_UnReg, &QPushButton::clicked, this, guarded([this] { Btn_UnRegClick(); }));
}

TFrmQFDX::~TFrmQFDX() = default;

void TFrmQFDX::open(QWidget *parent)
{
    TFrmQFDX &w = instances::get<TFrmQFDX>();
    Q_UNUSED(parent); // the modal runner puts it over the window in front
    w.FormShow();
    ui::runModal(w);
}

bool TFrmQFDX::eventFilter(QObject *watched, QEvent *event)
{
    // Qt asks with ShortcutOverride before it sends the key press. Accepting it makes the
    // combination arrive as an ordinary key press, which is then swallowed here and never reaches
    // the text box.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
    }
    // The context menu would offer copying as well, so its event stops here for both watched
    // objects.
    if (event->type() == QEvent::ContextMenu)
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrmQFDX::FormShow()
{
    ui->plxx->hide();
    ui->EDCF->clear();
    ui->TDate->setDate(Clock::today());
    ui->TTIME->setTime(QTime::fromString(Clock::now().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("HH:mm:ss")));
    ui->RB_SeltimeType0->setChecked(true);
    // Loads the first list and, through runList, clears ticks and numbers left from the previous
    // showing.
    chooseFilter(0);
    ui->RGIFgsfs0->setChecked(true);
    ui->PLDSFSDX->hide();
    ui->PgBOTTOM->setCurrentWidget(ui->TabLog);
    ui->Lzt->setText(QStringLiteral("    "));

    // The row with the lowest ID counts as the account. Sending and registering find it by the
    // same order, so the three places must change together.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 序列号, 密码, 签名 FROM dxzc ORDER BY ID LIMIT 1"));
    const bool found = q.next();
    ui->Edt_SN->setText(found ? q.value(0).toString() : QString());
    ui->Edt_SN_PWD->setText(found ? q.value(1).toString() : QString());
    // Without a stored signature the box keeps what it already shows.
    if (found && !q.value(2).toString().isEmpty())
        ui->Edqm->setText(q.value(2).toString());

    const IniFile ini;
    // Each box's object name is its key in the "dx" section, so renaming a widget loses its saved
    // value. The text already in the box is the default for a missing key.
    for (QLineEdit *box : {ui->Edt_EntName, ui->Edt_LinkName, ui->Edt_LinkPhone, ui->Edt_LinkMobile, ui->Edt_Email,
                           ui->Edt_Address, ui->Edt_PostCode})
        box->setText(ini.readString(QStringLiteral("dx"), box->objectName(), box->text()));
    ui->key->setText(smsgateway::Settings::read().key);
}

// ---- filters and lists ------------------------------------------------------------------------

int TFrmQFDX::filter() const
{
    // The position in this list is the filter number used throughout the class. chooseFilter and
    // the constructor repeat the list and must keep the same order.
    const QList<QRadioButton *> filters{ui->RB_SeltimeType0, ui->RB_SeltimeType1, ui->RB_SeltimeType2,
                                        ui->RB_SeltimeType3, ui->RB_SeltimeType4};
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i]->isChecked())
            return i;
    return 0;
}

int TFrmQFDX::sub() const { return ui->RBGLHY1->isChecked() ? 1 : 0; }

// Follows the radio as it stands now. After a change from members to partners, a clear therefore
// acts on KhGHS and no longer on HYXX.
QString TFrmQFDX::table() const { return partners() ? QStringLiteral("KhGHS") : QStringLiteral("HYXX"); }

QString TFrmQFDX::keyField() const { return partners() ? QStringLiteral("PeoId") : QStringLiteral("PeoHYId"); }

void TFrmQFDX::setMonthBox(const QStringList &items, const QString &current, const QString &before, const QString &after)
{
    // Clearing, filling and setting the box each may emit currentTextChanged. Without the flag the
    // list would load from a half-built box, with the month number of the wrong filter.
    m_building = true;
    ui->lstxmonth->clear();
    ui->lstxmonth->addItems(items);
    ui->lstxmonth->setCurrentText(current);
    ui->LHY1->setText(before);
    ui->LHY1->setVisible(!before.isEmpty());
    ui->LHY2->setText(after);
    m_building = false;
}

void TFrmQFDX::chooseFilter(int filter)
{
    const QList<QRadioButton *> filters{ui->RB_SeltimeType0, ui->RB_SeltimeType1, ui->RB_SeltimeType2,
                                        ui->RB_SeltimeType3, ui->RB_SeltimeType4};
    // The radio is set before anything else because filter(), and through it table() and loadList,
    // reads it back. setChecked does not emit clicked, so this does not call chooseFilter again.
    filters.value(filter, ui->RB_SeltimeType0)->setChecked(true);
    static const QStringList subTitles{QStringLiteral("全部会员"), QString(), QString(), QStringLiteral("今天生日会员"),
                                       QStringLiteral("其他人员")};
    // An empty entry means the filter has no sub-choice: filters 1 and 2 work from the month box
    // alone.
    static const QList<QStringList> subItems{{QStringLiteral("所有会员"), QStringLiteral("按会员加入时间")},
                                             {},
                                             {},
                                             {QStringLiteral("今天过生日会员"), QStringLiteral("按会员生日所在月")},
                                             {QStringLiteral("供货商"), QStringLiteral("往来单位")}};
    const QStringList items = subItems.value(filter);
    ui->RBGLHY->setVisible(!items.isEmpty());
    if (!items.isEmpty()) {
        ui->RBGLHY->setTitle(subTitles.value(filter));
        ui->RBGLHY0->setText(items[0]);
        ui->RBGLHY1->setText(items[1]);
        // chooseSub loads the list itself, so returning here avoids loading it twice.
        chooseSub(0);
        return;
    }
    ui->PLYF->show();
    if (filter == 1)
        setMonthBox(PurchaseMonths, QStringLiteral("3"), QStringLiteral("最近"), QStringLiteral("个月在本店消费的会员名单"));
    else
        setMonthBox(PurchaseMonths, QStringLiteral("3"), QStringLiteral("已经超过"), QStringLiteral("个月未在本店消费的会员名单"));
    loadList();
}

void TFrmQFDX::chooseSub(int sub)
{
    (sub == 1 ? ui->RBGLHY1 : ui->RBGLHY0)->setChecked(true);
    const int f = filter();
    // The first sub-choice needs no number, and for filter 4 both sub-choices stand for a partner
    // type. Only filters 0 and 3 show the month box with the second one.
    ui->PLYF->setVisible(sub == 1 && f != 4);
    // The same box holds two meanings: for filter 0 a number of months back, for filter 3 a month
    // of the year, which starts at the current one.
    if (sub == 1 && f == 0)
        setMonthBox(numbersFrom(1, 60), QStringLiteral("3"), QStringLiteral("最近"), QStringLiteral("个月加入的会员名单"));
    else if (sub == 1 && f == 3)
        setMonthBox(numbersFrom(1, 12), QString::number(Clock::today().month()), QString(), QStringLiteral("月过生日的会员名单"));
    loadList();
}

bool TFrmQFDX::loadList()
{
    const int f = filter();
    const int s = sub();
    // Must agree with the cases below that use cutoff or months. Where it is false the box is not
    // read, so a leftover or odd text in it cannot block the list.
    const bool usesMonths = f == 1 || f == 2 || (s == 1 && (f == 0 || f == 3));
    int months = 0;
    if (usesMonths) {
        const QString text = ui->lstxmonth->currentText().trimmed();
        // An empty box gives up without a message and leaves the present list standing.
        if (text.isEmpty())
            return false;
        bool ok = false;
        months = text.toInt(&ok);
        // Filter 3 takes 1 to 12, a month of the year. The others take 0 to MaxMonths, where 0
        // puts the cutoff at today.
        if (!ok || months < 0 || months > (f == 3 ? 12 : MaxMonths) || (f == 3 && months < 1)) {
            ui::showMessage(QStringLiteral("请输入正确的月数！"), QString(), this);
            return false;
        }
    }
    // Year-first text sorts in date order, so SQL can compare it as a string. Qt moves a day the
    // target month lacks to that month's last day: 2024-05-31 less 3 months gives 2024-02-29.
    const QString cutoff = Clock::today().addMonths(-months).toString(QStringLiteral("yyyy-MM-dd"));
    const QString all = MemberColumns + QStringLiteral("PeoHYcsrq AS 会员生日, Peomobil AS 手机, PeoCompanyname AS 单位 FROM HYXX WHERE ");
    const QString lastBuy = MemberColumns + QStringLiteral("Peolastxfrq AS 上次消费日期, Peomobil AS 手机, PeoCompanyname AS 单位 FROM HYXX WHERE ");
    switch (f) {
    case 0:
        // The first sub-choice lists every member but card '000'. The second goes by joining date
        // and also keeps members who have none recorded.
        if (s == 0)
            runList(all + QStringLiteral("1 = 1") + NotWalkIn, {});
        else
            runList(MemberColumns + QStringLiteral("PeoHYJRRQ AS 加入日期, Peomobil AS 手机, PeoCompanyname AS 单位 FROM HYXX "
                                                   "WHERE (PeoHYJRRQ >= ? OR PeoHYJRRQ IS NULL)") + NotWalkIn,
                    {cutoff});
        break;
    case 1:
        runList(lastBuy + QStringLiteral("Peolastxfrq >= ?") + NotWalkIn, {cutoff});
        break;
    // The counterpart of case 1 for the same number of months: strictly before the cutoff here, on
    // or after it there, so no member is in both. Members without a purchase date belong here.
    case 2:
        runList(lastBuy + QStringLiteral("(Peolastxfrq < ? OR Peolastxfrq IS NULL)") + NotWalkIn, {cutoff});
        break;
    case 3:
        // SQLite's substr counts from 1, so on "1990-07-15" position 6 with length 5 gives "07-15"
        // for today's birthdays, and length 2 gives "07" for a month. That is why month 7 is
        // padded to "07". PeoHYiscsrq must be non-zero in both queries.
        if (s == 0)
            runList(all + QStringLiteral("PeoHYiscsrq <> 0 AND substr(PeoHYcsrq, 6, 5) = ?") + NotWalkIn,
                    {Clock::today().toString(QStringLiteral("MM-dd"))});
        else
            runList(MemberColumns + QStringLiteral("PeoHYcsrq AS 出生日期, Peomobil AS 手机, PeoCompanyname AS 单位 FROM HYXX "
                                                   "WHERE PeoHYiscsrq <> 0 AND substr(PeoHYcsrq, 6, 2) = ?") + NotWalkIn,
                    {QStringLiteral("%1").arg(months, 2, 10, QLatin1Char('0'))});
        break;
    default: {
        // Partners share one query; Peotype and the heading of the code column are what the
        // sub-choice changes. Its seven columns match the member lists in number, so the widths
        // set in runList fit both.
        const QString shortName = s == 0 ? QStringLiteral("客户简称") : QStringLiteral("供货商简称");
        runList(QStringLiteral("SELECT PeoId, PeoDXTX AS 选中, Peocode AS ") + shortName +
                    QStringLiteral(", PeoContPeoname AS 主联系人, PeoTel AS 联系电话, Peomobil AS 手机, PeoCompanyname AS 公司名 "
                                   "FROM KhGHS WHERE Peotype = ? ORDER BY PeoId DESC"),
                {s == 0 ? QStringLiteral("2") : QStringLiteral("3")});
    }
    }
    return true;
}

void TFrmQFDX::clearSelection()
{
    // Works on the whole table and not just on the listed rows, so ticks made under another filter
    // of the same table go too. Rows with NULL do not match "<> 0" and stay NULL, which reads as
    // not ticked.
    db::exec(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET PeoDXTX = 0 WHERE PeoDXTX <> 0"));
    m_lists.clear();
    showLists();
    ui->btnqbhq->setText(SelectAll);
}

void TFrmQFDX::runList(const QString &sql, const QVariantList &values)
{
    // Has to come before the load, otherwise the grid would show the old ticks against an empty
    // phone list.
    clearSelection();
    // Kept so that btnqbhqClick can run the very same query again, for the numbers and for the
    // reload.
    m_listSql = sql;
    m_listValues = values;
    ui->DBKH->load(sql, values);
    ui->DBKH->setColumnHidden(0, true);
    ui->DBKH->setCheckColumn(1, false);
    ui->DBKH->fitColumns({{1, 30}, {2, 40}, {3, 40}, {4, 60}, {5, 50}, {6, 80}});
}

void TFrmQFDX::showLists()
{
    ui->Edt_Sms_Phone->setPlainText(m_lists.phonesText());
    ui->EDCF->setPlainText(m_lists.duplicatesText());
}

void TFrmQFDX::takeLists()
{
    // The operator may have typed into the phone list since.
    m_lists.setTexts(ui->Edt_Sms_Phone->toPlainText(), ui->EDCF->toPlainText());
}

void TFrmQFDX::DBKHCellClick(int row)
{
    if (row < 0 || row >= ui->DBKH->rowCount())
        return;
    // A click on any row, even one that removes a tick, makes the next press of the button clear
    // everything.
    ui->btnqbhq->setText(UnselectAll);
    const QVariant key = ui->DBKH->value(row, keyField());
    // This is the state before the click. NULL turns into 0 and so counts as not ticked.
    const bool ticked = ui->DBKH->value(row, QStringLiteral("选中")).toInt() != 0;
    const QString mobile = ui->DBKH->value(row, QStringLiteral("手机")).toString();
    // Reads the boxes back first, because showLists below overwrites them and would lose numbers
    // typed by hand.
    takeLists();
    if (ticked)
        m_lists.release(mobile);
    else
        m_lists.collect(mobile);
    // The new flag goes to the database first; refreshing the row then brings the tick into the
    // grid from there.
    db::exec(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET PeoDXTX = ? WHERE ") + keyField() + QStringLiteral(" = ?"),
             {ticked ? 0 : 1, key});
    ui->DBKH->refreshRow(keyField(), key);
    showLists();
}

void TFrmQFDX::btnqbhqClick()
{
    if (ui->btnqbhq->text() == SelectAll) {
        // "IS NOT 1" also catches NULL, which "<> 1" would skip. The flag is set across the table,
        // but only the listed rows give their numbers below, and sending goes by the phone box and
        // not by this flag.
        db::exec(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET PeoDXTX = 1 WHERE PeoDXTX IS NOT 1"));
        ui->btnqbhq->setText(UnselectAll);
        m_lists.clear();
        // The mobiles of every listed row, in list order.
        db::Cursor q(QStringLiteral("SELECT 手机 FROM (") + m_listSql + QStringLiteral(")"), m_listValues);
        m_lists.reserve(ui->DBKH->rowCount());
        // collect sees each number in turn, the same way a single tick adds one, so repeated
        // numbers are handled alike in both.
        while (q.next())
            m_lists.collect(q.text(0));
    } else {
        db::exec(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET PeoDXTX = 0 WHERE PeoDXTX <> 0"));
        ui->btnqbhq->setText(SelectAll);
        m_lists.clear();
    }
    showLists();
    // Loads directly and not through runList, which would clear the ticks just set.
    ui->DBKH->load(m_listSql, m_listValues);
    ui->DBKH->setColumnHidden(0, true);
    ui->DBKH->setCheckColumn(1, false);
    ui->DBKH->fitColumns({{1, 30}});
}
