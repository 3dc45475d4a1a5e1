/*
 * Runs the cashier's window around one shown member. A card typed into the field is loaded into
 * the panel's labels, and later steps take the current member from the card label, not from the
 * field. Pages register show handlers by widget, which run when a tab is chosen, when a member is
 * chosen or when bills change. The panel's labels, the totals and MemberDebt must change together,
 * because bill updates adjust the totals already held instead of reading them again. Each showing
 * starts over through FormShow, while the widgets, handlers and loaded pictures stay with the
 * instance.
 */
#include "checkout/huiyuanxf.h"

#include "ui_huiyuanxf.h"

#include "checkout/billwatch.h"
#include "checkout/memberpanel.h"
#include "checkout/salesrecords.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QFile>
#include <QKeyEvent>
#include <QMovie>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

constexpr int MemoLength = 200;

}

// The pages are built before the loop over the children, so focusable widgets made by the page
// builders are watched too. A widget created later has to be passed to watchHotKeys by whoever
// creates it.
TFrmhyxfmain::TFrmhyxfmain(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmhyxfmain>()), m_totals(std::make_unique<memberpanel::Totals>())
{
    ui->setupUi(this);
    ui->pageconxf->setCurrentWidget(ui->spSkinTabSheet1);
    textlimit::limitMemo(ui->mmo1, MemoLength);
    setTabShowHandler(ui->spSkinTabSheet3, [this] { spSkinTabSheet3Show(); });
    connectHandlers();
    buildPages();
    // The keys of the window work wherever the focus is inside it: the card field, the
    // buttons, the lists of every tab and the fields of the pages.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->window() == this) // not a list's own popup
            watchHotKeys(w);
}

// Defined here because the unique_ptr members point to types the header only declares; destroying
// them needs the full definitions.
TFrmhyxfmain::~TFrmhyxfmain() = default;

TFrmhyxfmain &TFrmhyxfmain::instance() { return instances::get<TFrmhyxfmain>(); }

int TFrmhyxfmain::showModal()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    return ui::runModal(*this);
}

// The reference is good only until the next showing: FormShow replaces the object, so callers
// should ask again and not keep it.
IniFile &TFrmhyxfmain::iniFile()
{
    if (!m_ini)
        m_ini = std::make_unique<IniFile>();
    return *m_ini;
}

QString TFrmhyxfmain::shownCard() const { return ui->Lhykh->text(); }

void TFrmhyxfmain::connectHandlers()
{
    const auto on = [this](QAbstractButton *button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, datafailure::guarded(this, handler));
    };
    on(ui->btnhygl, [this] { btnhyglClick(); });
    on(ui->BTNHYSZ, [this] { BTNHYSZClick(); });
    on(ui->BTNCXXF, [this] { BTNCXXFClick(); });
    on(ui->BTNCXCZ, [this] { BTNCXCZClick(); });
    on(ui->BTNQKHKCX, [this] { BTNQKHKCXClick(); });
    on(ui->BTNFINDHY, [this] { BtnFndhyClick(); });
    on(ui->BTNADDHY, [this] { btnaddhyClick(); });
    on(ui->btnaddxf, [this] { btnaddxfClick(); });
    on(ui->Btnhyth, [this] { BtnhythClick(); });
    on(ui->Btneditxf, [this] { BtneditxfClick(); });
    on(ui->btnczkcz, [this] { btnczkczClick(); });
    on(ui->btnhyhk, [this] { btnhyhkClick(); });
    on(ui->BtnDYYJSZ, [this] { BtnDYYJSZClick(); });
    on(ui->spSkinButton2, [this] { spSkinButton2Click(); });
    on(ui->btnsavememo, [this] { btnsavememoClick(); });
    connect(ui->btnclose, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting a page while the window is hidden runs no handler, since no member has been
    // prepared for it yet.
    connect(ui->pageconxf, &QTabWidget::currentChanged, this, datafailure::guarded(this, [this](int index) {
                if (isVisible())
                    runTabShow(ui->pageconxf->widget(index));
            }));
}

// ---- showing ----------------------------------------------------------------------------

void TFrmhyxfmain::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example on restoring a minimised
    // window. Skipping it keeps the member the cashier is working with; otherwise the panel would
    // fall back to the walk-in card.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

void TFrmhyxfmain::FormShow()
{
    const QVariant fkc = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd LIMIT 1"));
    NoNegativeStock = fkc.isValid() && fkc.toInt() != 0;
    m_ini = std::make_unique<IniFile>();
    loadPicture(ui->Lgif, QStringLiteral("lgif.gif"));
    loadPicture(ui->Rgif, QStringLiteral("rgif.gif"));
    // Every opening starts at the walk-in customer, so a sale needs no card.
    ui->poskh->setText(QString::fromLatin1(salesrecords::WalkInCard));
    // Choosing a member shows the right picture and hides the left one, so the lines after this
    // call must follow it to give the opening state, the reverse.
    poskhEnter();
    ui->Rgif->hide();
    ui->Lgif->setVisible(ui->Lgif->movie() != nullptr);
    ui->poskh->setFocus();
}

void TFrmhyxfmain::loadPicture(QLabel *label, const QString &file)
{
    const QString path = ProgramFolder::file(file);
    // A label that has its movie keeps it over later showings; one whose file was missing or
    // invalid is tried again next time. The label is the movie's parent and deletes it.
    if (label->movie() || !QFile::exists(path))
        return;
    auto *movie = new QMovie(path, QByteArray(), label);
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    label->setMovie(movie);
    movie->start();
}

// ---- keys and tabs ----------------------------------------------------------------------

void TFrmhyxfmain::watchHotKeys(QWidget *widget) { widget->installEventFilter(this); }

bool TFrmhyxfmain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter in the card field is consumed here, so it loads the member and does not go on to
        // the dialog, where it could press a default button.
        if (watched == ui->poskh && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            datafailure::runGuarded(this, [this] { poskhEnter(); });
            return true;
        }
        if (HandleHotKey(key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrmhyxfmain::HandleHotKey(int key)
{
    // The position in this array is the key assignment: F1 is index 0, F8 is index 7 (btnaddxf)
    // and F12 is index 11. Reordering the entries reassigns the keys, and there must be twelve of
    // them for the range check below.
    QAbstractButton *const buttons[] = {ui->btnhygl,   ui->BTNHYSZ,  ui->BTNCXXF, ui->BTNCXCZ,  ui->BTNQKHKCX, ui->BTNFINDHY,
                                        ui->BTNADDHY,  ui->btnaddxf, ui->Btnhyth, ui->btnczkcz, ui->btnhyhk,   ui->BtnDYYJSZ};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        buttons[key - Qt::Key_F1]->click(); // nothing while the button is disabled
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

// A page has one handler; registering again replaces the earlier one.
void TFrmhyxfmain::setTabShowHandler(QWidget *page, std::function<void()> handler) { m_tabShow.insert(page, std::move(handler)); }

void TFrmhyxfmain::runTabShow(QWidget *page)
{
    // A page without a handler yields an empty function and nothing runs. The value is a copy, so
    // a handler may register another one for its page while it runs.
    if (const auto handler = m_tabShow.value(page))
        handler();
}

void TFrmhyxfmain::billsChanged()
{
    runTabShow(ui->spSkinTabSheet1);
    // The second tab needs no run while it is behind, as choosing it runs its handler anyway.
    if (ui->pageconxf->currentWidget() == ui->spSkinTabSheet2)
        runTabShow(ui->spSkinTabSheet2);
}

// ---- the member panel -------------------------------------------------------------------

void TFrmhyxfmain::clearPanel()
{
    // The totals and the debt go with the labels; left behind, they would carry one member's sums
    // over to the next.
    for (QLabel *l : {ui->Lhykh, ui->lhyxm, ui->lhydj, ui->lblhyzk, ui->Lhyjf, ui->Lknje, ui->lhyzt, ui->Ljrrq, ui->lljxf,
                      ui->Lgddh, ui->lyddh, ui->ldzyj, ui->LDWXX, ui->llxdz, ui->lblbz, ui->lhymm})
        l->clear();
    ui->mmo1->clear();
    MemberDebt = 0;
    *m_totals = {};
}

// Fills or empties the panel only: the card field, the pictures and the tabs stay as they are,
// unlike after poskhEnter.
void TFrmhyxfmain::ShowMemberPanel(const QString &card)
{
    if (const std::optional<memberpanel::Member> m = memberpanel::load(card))
        showMember(*m);
    else
        clearPanel();
}

void TFrmhyxfmain::showMember(const memberpanel::Member &member)
{
    const memberpanel::Member *m = &member;
    ui->Lhykh->setText(m->card);
    ui->lhyxm->setText(m->name);
    ui->lhydj->setText(m->level);
    ui->lblhyzk->setText(m->discount);
    ui->Lhyjf->setText(m->points);
    ui->Lknje->setText(m->stored);
    ui->lhyzt->setText(m->status);
    ui->Ljrrq->setText(m->joined);
    *m_totals = m->totals;
    // Needs the totals assigned just above, as it copies them into the spending label and
    // MemberDebt.
    showTotals();
    ui->Lgddh->setText(m->tel);
    ui->lyddh->setText(m->mobile);
    ui->ldzyj->setText(m->email);
    ui->LDWXX->setText(m->company);
    ui->llxdz->setText(m->address);
    ui->lblbz->setText(m->memo);
    ui->lhymm->setText(m->password);
    ui->mmo1->setPlainText(m->memo);
}

void TFrmhyxfmain::poskhEnter()
{
    const QString card = ui->poskh->text().trimmed();
    if (card.isEmpty())
        return;
    if (const std::optional<memberpanel::Member> found = memberpanel::load(card)) {
        showMember(*found);
    } else {
        // Emptied before the question, so a refusal cannot leave the previous member on display
        // under a card that was not found.
        clearPanel();
        // A member added here is in the panel already; otherwise no member is shown.
        if (ui::ask(QStringLiteral("未找到该会员资料，是否需要增加该会员？！"), QString(), this))
            AddMember();
        else
            ui->poskh->selectAll();
    }
    // Must come last: it empties the card field, whose text is still needed while a member is
    // being added.
    memberChosen();
}

void TFrmhyxfmain::memberChosen()
{
    // The field holds the shown card while the page's handler runs and is emptied afterwards,
    // ready for the next card.
    ui->poskh->setText(ui->Lhykh->text());
    // Pages from index 4 on are not run for the new member here, only when their tab is chosen.
    if (ui->pageconxf->currentIndex() < 4)
        runTabShow(ui->pageconxf->currentWidget());
    ui->poskh->clear();
    ui->Rgif->setVisible(ui->Rgif->movie() != nullptr);
    ui->Lgif->hide();
}

void TFrmhyxfmain::showTotals()
{
    ui->lljxf->setText(m_totals->spent);
    MemberDebt = m_totals->debt;
}

void TFrmhyxfmain::readMemberRow()
{
    const QString card = ui->Lhykh->text().trimmed();
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYdj, PeoHYjf, PeoHYczje FROM HYXX WHERE PeoHYcode = ?"), {card});
    // When the card has no row, the labels keep their earlier values. The discount is not read
    // from the row but derived from the level.
    if (q.next()) {
        ui->lhydj->setText(q.value(0).toString());
        ui->Lhyjf->setText(Numbers::plainText(q.value(1).toDouble()));
        ui->Lknje->setText(Numbers::plainText(q.value(2).toDouble()));
        ui->lblhyzk->setText(memberpanel::discountOf(q.value(0).toString()));
    }
}

void TFrmhyxfmain::RefreshMemberTotals(bool checkoutOk)
{
    // Without OK only the totals are taken anew; level, points and stored value stay as shown.
    if (checkoutOk)
        readMemberRow();
    *m_totals = memberpanel::totalsOf(ui->Lhykh->text().trimmed());
    showTotals();
}

void TFrmhyxfmain::setBillsWrittenHandler(std::function<void(const billwatch::BillWatch &)> handler)
{
    // The last handler set wins, and an empty one brings back the plain run of the bill tab.
    m_billsWritten = std::move(handler);
}

void TFrmhyxfmain::billsWritten(const billwatch::BillWatch &watch, bool memberRow)
{
    if (memberRow)
        readMemberRow();
    const QString card = ui->Lhykh->text().trimmed();
    // A bill counts for the member as the database compares cards (letters without regard
    // to case).
    const auto theirs = [&card](const QString &billCard) { return !card.isEmpty() && billCard.compare(card, Qt::CaseInsensitive) == 0; };
    for (const billwatch::Written &w : watch.written()) {
        // Old and new state are weighed separately. A bill of 100 edited to 120 for the shown
        // member takes off 100 and adds 120; moved to another card, it only takes off 100. A new
        // bill has no old state and a deleted one no new state, so one step applies. With no
        // member shown, neither does.
        if (w.existed && theirs(w.card))
            memberpanel::removeBill(*m_totals, w.total, w.debt);
        if (w.exists && theirs(w.newCard))
            memberpanel::addBill(*m_totals, w.newTotal, w.newDebt);
    }
    memberpanel::settle(*m_totals);
    showTotals();
    if (m_billsWritten)
        m_billsWritten(watch);
    else
        runTabShow(ui->spSkinTabSheet1);
}

// ---- the memo tab -----------------------------------------------------------------------

void TFrmhyxfmain::spSkinTabSheet3Show()
{
    if (shownCard().isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择会员，再查看备注！"), QString(), this);
        ui->poskh->setFocus();
        return;
    }
    ui->mmo1->clear();
    // Read from the database at each opening of the tab, so text typed but not saved is replaced.
    const QVariant memo = db::scalar(QStringLiteral("SELECT PeoMemo FROM HYXX WHERE PeoHYcode = ?"), {shownCard().trimmed()});
    ui->mmo1->setPlainText(memo.toString().trimmed());
}

void TFrmhyxfmain::btnsavememoClick()
{
    const QString card = shownCard().trimmed();
    if (card.isEmpty())
        return;
    const QString memo = ui->mmo1->toPlainText().trimmed();
    const int changed = db::exec(QStringLiteral("UPDATE HYXX SET PeoMemo = ? WHERE PeoHYcode = ?"), {memo, card}).numRowsAffected();
    // No matching row means nothing was stored, so neither the message nor the panel's note label
    // may suggest otherwise.
    if (changed <= 0)
        return;
    ui::showMessage(QStringLiteral("保存成功！"), QString(), this);
    ui->lblbz->setText(memo);
}
