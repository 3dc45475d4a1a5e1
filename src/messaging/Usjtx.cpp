/*
 * Edits the reminders in table tx, each with a kind, a time text, a content and a weekday text.
 * The kind, numbered 0 to 4 by its radio button, decides which panel shows and which boxes count.
 * schedule() gathers those boxes into a reminders::Schedule for adding and editing, and rowClick
 * goes the other way, from a stored row back into the boxes. Every change reloads the whole grid,
 * which turns the edit and delete buttons off until a row is clicked again. NoEditDelete, set at
 * each opening, blocks both of those actions.
 */
#include "messaging/Usjtx.h"
#include "ui_Usjtx.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/timebox.h"
#include "widgets/uiservices.h"

#include <QRegularExpressionValidator>

namespace {

const QString NoRight = QStringLiteral("您无此权限。");
// What the database holds of a reminder's text.
constexpr int ContentLength = 200;

} // namespace

TFrmsjtx::TFrmsjtx(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmsjtx>())
{
    ui->setupUi(this);
    textlimit::limitLineEdits(this);
    // Allows up to two digits, so 0 or 45 can still be typed; the range 1 to 31 is checked in
    // schedule().
    ui->commy->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this));
    textlimit::refusePastes(ui->commy->lineEdit(), QStringLiteral("请输入1至31之间的日期！"));
    const QList<QRadioButton *> kinds{ui->RGTXNX0, ui->RGTXNX1, ui->RGTXNX2, ui->RGTXNX3, ui->RGTXNX4};
    // toggled fires for the radio going off as well as for the one going on, and only the latter
    // may switch the panel. chooseKind checks the radio again, but an unchanged state emits
    // nothing, so the calls do not go round in circles.
    for (int i = 0; i < kinds.size(); ++i)
        connect(kinds[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                chooseKind(i);
        });
    connect(ui->DBGridEh2, &ListGrid::rowClicked, this, guarded([this](int row) { rowClick(row); }));
    connect(ui->cButton_in, &QPushButton::clicked, this, guarded([this] { cButton_inClick(); }));
    connect(ui->BtnEditCK, &QPushButton::clicked, this, guarded([this] { BtnEditCKClick(); }));
    connect(ui->cButton_del, &QPushButton::clicked, this, guarded([this] { cButton_delClick(); }));
    connect(ui->But_findall, &QPushButton::clicked, this, guarded([this] { loadAll(); }));
}

TFrmsjtx::~TFrmsjtx() = default;

void TFrmsjtx::open(bool noEditDelete)
{
    TFrmsjtx &w = instances::get<TFrmsjtx>();
    // One window serves all openings, so the flag is set each time, before FormShow, or the last
    // caller's rights would carry over.
    w.NoEditDelete = noEditDelete;
    w.FormShow();
    ui::runModal(w);
}

void TFrmsjtx::FormShow()
{
    // Formatting to text and parsing it back leaves whole seconds.
    const QTime now = QTime::fromString(reminders::timeText(Clock::now().time()), QStringLiteral("HH:mm:ss"));
    for (QDateEdit *d : {ui->comycx, ui->commn})
        d->setDate(Clock::today());
    for (TimeBox *t : {ui->timeycx, ui->timemt, ui->timemz, ui->timemy, ui->timemn})
        t->setTime(now);
    ui->commy->clear();
    for (int day = 1; day <= 31; ++day)
        ui->commy->addItem(QString::number(day));
    ui->commy->setCurrentIndex(0);
    // Keeps the kind chosen at the last showing and brings the panels into line with it.
    chooseKind(kind());
    loadAll();
}

int TFrmsjtx::kind() const
{
    // The index found here is used for the panels, for the time boxes and for reminders::kinds(),
    // so all of those lists must have the same order.
    const QList<QRadioButton *> kinds{ui->RGTXNX0, ui->RGTXNX1, ui->RGTXNX2, ui->RGTXNX3, ui->RGTXNX4};
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i]->isChecked())
            return i;
    return 0;
}

void TFrmsjtx::chooseKind(int k)
{
    const QList<QRadioButton *> kinds{ui->RGTXNX0, ui->RGTXNX1, ui->RGTXNX2, ui->RGTXNX3, ui->RGTXNX4};
    // An unknown kind changes nothing, neither radio nor panels.
    if (k < 0 || k >= kinds.size())
        return;
    kinds[k]->setChecked(true);
    const QList<QWidget *> panels{ui->PYCX, ui->pmt, ui->pmz, ui->PMY, ui->pmn};
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setVisible(i == k);
}

void TFrmsjtx::loadAll()
{
    ui->DBGridEh2->load(QStringLiteral("SELECT ID, TXLX AS 提醒类型, TXSJ AS 提醒时间, bz AS 提醒内容, week FROM tx ORDER BY ID DESC"));
    ui->DBGridEh2->setColumnHidden(QStringLiteral("ID"), true);
    ui->DBGridEh2->setColumnHidden(QStringLiteral("week"), true);
    ui->DBGridEh2->fitColumns({{1, 100}, {2, 180}, {3, 250}});
    if (ui->DBGridEh2->hasRows())
        ui->DBGridEh2->setSortMarker(1, Qt::DescendingOrder);
    // After a reload no row counts as clicked, so the buttons wait for rowClick.
    ui->BtnEditCK->setEnabled(false);
    ui->cButton_del->setEnabled(false);
}

bool TFrmsjtx::schedule(reminders::Schedule &s)
{
    const int k = kind();
    s.kind = reminders::kinds()[k];
    // What the box holds is checked here too: a paste or a half-typed time gets past its keys.
    const QList<TimeBox *> times{ui->timeycx, ui->timemt, ui->timemz, ui->timemy, ui->timemn};
    // Each kind has its own time box, and only the one on the visible panel is read; the others
    // may hold anything.
    const QTime time = times[k]->time();
    if (!time.isValid()) {
        ui::showMessage(QStringLiteral("请输入完整的提醒时间（时:分:秒）！"), QString(), this);
        times[k]->setFocus();
        return false;
    }
    s.time = reminders::timeText(time);
    // Filled for every kind: kind 4 has a date box of its own, and the others take the one of kind
    // 0.
    s.date = (k == 4 ? ui->commn : ui->comycx)->date();
    const QList<QRadioButton *> days{ui->RGMZ0, ui->RGMZ1, ui->RGMZ2, ui->RGMZ3, ui->RGMZ4, ui->RGMZ5, ui->RGMZ6};
    // The weekday is the position of the checked radio, 0 to 6, and is also filled for kinds that
    // are not weekly.
    for (int i = 0; i < days.size(); ++i)
        if (days[i]->isChecked())
            s.weekday = i;
    if (k == 3) {
        bool ok = false;
        const int day = ui->commy->currentText().trimmed().toInt(&ok);
        if (!ok || day < 1 || day > 31) {
            ui::showMessage(QStringLiteral("请输入1至31之间的日期！"), QString(), this);
            ui->commy->setFocus();
            return false;
        }
        // Written back from the number, so "05" is stored as "5", the form the box's own items
        // have.
        s.day = QString::number(day);
    }
    return true;
}

bool TFrmsjtx::content(QString &text)
{
    // Only the length is checked, so blanks alone come out as an empty text and are not refused
    // here.
    text = ui->EDTXLR->text().trimmed();
    if (!textlimit::fits(text, ContentLength)) {
        ui::showMessage(QStringLiteral("提醒内容不能超过%1个字！").arg(ContentLength), QString(), this);
        return false;
    }
    return true;
}

void TFrmsjtx::cButton_inClick()
{
    reminders::Schedule s;
    QString text;
    // Checks the schedule first and stops at the first failure, so the user sees one message at a
    // time and nothing is written.
    if (!schedule(s) || !content(text))
        return;
    db::exec(QStringLiteral("INSERT INTO tx (TXLX, TXSJ, bz, week) VALUES (?, ?, ?, ?)"),
             {s.kind, reminders::timeTextOf(s), text, reminders::weekTextOf(s)});
    ui::showMessage(QStringLiteral("提醒增加成功！"), QString(), this);
    loadAll();
}

void TFrmsjtx::BtnEditCKClick()
{
    // rowClick turns the button on whatever the rights are, so the rule is enforced here, ahead of
    // everything else.
    if (NoEditDelete) {
        ui->BtnEditCK->setEnabled(false);
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    if (m_id.isEmpty())
        return;
    reminders::Schedule s;
    QString text;
    if (!schedule(s) || !content(text))
        return;
    // A row that is no longer weekly loses its weekday, so it matches on no weekday.
    db::exec(QStringLiteral("UPDATE tx SET TXLX = ?, TXSJ = ?, bz = ?, week = ? WHERE ID = ?"),
             {s.kind, reminders::timeTextOf(s), text, reminders::weekTextOf(s), m_id.toLongLong()});
    ui::showMessage(QStringLiteral("提醒修改成功！"), QString(), this);
    loadAll();
}

void TFrmsjtx::cButton_delClick()
{
    if (NoEditDelete) {
        ui->cButton_del->setEnabled(false);
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    if (m_id.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    // The selected rows, or the row last clicked.
    QVariantList ids;
    // A selection outranks the row last clicked, but m_id must be set in either case to get this
    // far.
    for (int row : ui->DBGridEh2->selectedRowNumbers())
        ids << ui->DBGridEh2->value(row, QStringLiteral("ID"));
    if (ids.isEmpty())
        ids << m_id.toLongLong();
    if (!ui::ask(ListGrid::deleteQuestion(int(ids.size())), QString(), this))
        return;
    {
        // Either all chosen reminders go or none does.
        db::Transaction t;
        for (const QVariant &id : std::as_const(ids))
            db::exec(QStringLiteral("DELETE FROM tx WHERE ID = ?"), {id});
        t.commit();
    }
    // Forgotten before the reload, so that no later edit or delete works with an ID that is gone.
    m_id.clear();
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
    loadAll();
}

void TFrmsjtx::rowClick(int row)
{
    if (row < 0 || row >= ui->DBGridEh2->rowCount())
        return;
    m_id = ui->DBGridEh2->value(row, QStringLiteral("ID")).toString();
    reminders::Schedule s;
    // When the stored kind and time cannot be read, the schedule boxes keep what they showed. The
    // content is still filled and the buttons still come on, so such a row can be rewritten or
    // deleted.
    if (reminders::readSchedule(ui->DBGridEh2->value(row, QStringLiteral("提醒类型")).toString(),
                                ui->DBGridEh2->value(row, QStringLiteral("提醒时间")).toString(), s)) {
        // k indexes the time boxes below, so readSchedule must leave one of reminders::kinds() in
        // s.kind whenever it returns true.
        const int k = reminders::kinds().indexOf(s.kind);
        chooseKind(k);
        const QList<TimeBox *> times{ui->timeycx, ui->timemt, ui->timemz, ui->timemy, ui->timemn};
        times[k]->setTime(QTime::fromString(s.time, QStringLiteral("HH:mm:ss")));
        // Kinds whose stored text carries no date leave the date box alone. The choice of box
        // mirrors the one in schedule().
        if (s.date.isValid())
            (k == 4 ? ui->commn : ui->comycx)->setDate(s.date);
        if (k == 2) {
            const QList<QRadioButton *> days{ui->RGMZ0, ui->RGMZ1, ui->RGMZ2, ui->RGMZ3, ui->RGMZ4, ui->RGMZ5, ui->RGMZ6};
            // A weekday outside 0 to 6 falls back to the first radio.
            days.value(s.weekday, ui->RGMZ0)->setChecked(true);
        }
        if (k == 3)
            ui->commy->setCurrentText(s.day);
    }
    ui->EDTXLR->setText(ui->DBGridEh2->value(row, QStringLiteral("提醒内容")).toString().trimmed());
    // Turned on only now, when m_id names the row these buttons will act on.
    ui->BtnEditCK->setEnabled(true);
    ui->cButton_del->setEnabled(true);
}
