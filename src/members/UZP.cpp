// The gift exchange dialog "积分换赠品".
#include "members/UZP.h"

#include "ui_UZP.h"

#include "goods/amountkeys.h"
#include "members/UZPXX.h"
#include "members/datafailure.h"
#include "members/gifts.h"
#include "platform/clock.h"
#include "platform/numbers.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>

namespace {

const QString NoGift = QStringLiteral("请选择要赠送给客户的赠品！");
// Also the answer when the code is registered but the spec beside it is none of its specs, because
// giftOf looks for the pair.
const QString NotAGift = QStringLiteral("您输入的赠品编码尚未登记为赠品，请重新输入或查找赠品！");

// Finds a gift by code and spec together, since one code can carry several specs. Case is ignored
// in the spec, so "xl" finds a gift registered as "XL". The first match wins; an unknown code or
// spec gives nothing.
std::optional<gifts::Registered> giftOf(const QString &code, const QString &spec)
{
    for (const gifts::Registered &r : gifts::giftsWithCode(code))
        if (r.gift.spec.compare(spec, Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

}

TFrmZP::TFrmZP(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmZP>())
{
    ui->setupUi(this);
    ui->DateZS->setDate(Clock::today());
    ui->DateZS->setMinimumWidth(ui->DateZS->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    ui->Com_model->lineEdit()->setMaxLength(30);
    // An editable combo box completes typed text from its items by default; without a completer a
    // typed spec stays as the cashier entered it.
    ui->Com_model->setCompleter(nullptr);
    ui->jbr->lineEdit()->setMaxLength(20);
    AmountKeys::install(ui->SLZS);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->com_number, ui->Com_model, ui->SLZS, ui->jbr, ui->DateZS, ui->MEMOZS})
        w->installEventFilter(this);

    connect(ui->com_number, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { com_numberChange(); }));
    connect(ui->Com_model, &QComboBox::currentTextChanged, this, datafailure::guarded(this, [this] { Com_modelChange(); }));
    connect(ui->BTNFINDHY, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNFINDHYClick(); }));
    connect(ui->BTNADDHY, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNADDHYClick(); }));
    connect(ui->SBOK, &QPushButton::clicked, this, datafailure::guarded(this, [this] { SBOKClick(); }));
    connect(ui->SBCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmZP::~TFrmZP() = default;

TFrmZP &TFrmZP::instance() { return instances::get<TFrmZP>(); }

// The code goes in before the other values, because its change signal runs com_numberChange, which
// clears the name and rebuilds the specs. Clearing it first makes a repeated code count as a
// change too. A cancelled dialog gives nothing, and so does an accepted one whose gift no longer
// passes the checks when exchange() looks it up again.
std::optional<TFrmZP::Exchange> TFrmZP::open(const Preset &preset)
{
    TFrmZP &d = instance();
    d.OperatorName = preset.operatorName;
    d.CanEditGoods = preset.canEditGoods;
    // Without this reset FormShow would offer the handler of an earlier changed exchange for a new
    // one.
    d.m_handler.reset();
    d.ui->com_number->clear();
    if (const auto &x = preset.existing) {
        d.ui->com_number->setText(x->code);
        d.ui->Com_product->setText(x->name);
        // When this differs from the first spec, the signal runs Com_modelChange, so points and
        // stock become those of the recorded spec.
        d.ui->Com_model->setEditText(x->spec);
        d.ui->SLZS->setText(Numbers::plainText(x->quantity));
        d.ui->DateZS->setDate(x->date);
        d.ui->MEMOZS->setText(x->note);
        d.m_handler = x->handler;
    }
    if (ui::runModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.exchange();
}

void TFrmZP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not reset the handler and the focus in the middle of an entry.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

// Enter in one of the fields watched by the constructor acts as OK. Returning true ends the key
// there, so the dialog's own Enter handling does not run as well.
bool TFrmZP::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            datafailure::runGuarded(this, [this] { SBOKClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmZP::FormShow()
{
    // A recorded handler goes before the operator, even when it was recorded as an empty text.
    ui->jbr->reload(m_handler.value_or(OperatorName), false);
    ui->com_number->setFocus();
    ui->com_number->selectAll();
}

// Runs on each edit of the code, so a half-typed code simply leaves the gift fields empty. Once
// the code is registered, its specs fill the box, the first is selected, and Com_modelChange adds
// that spec's points and stock.
void TFrmZP::com_numberChange()
{
    ui->Com_productClass->clear();
    ui->Com_product->clear();
    ui->Labkc->clear();
    ui->edxfjf->clear();
    const QList<gifts::Registered> found = gifts::giftsWithCode(ui->com_number->text().trimmed());
    // Clearing and filling the box would otherwise run Com_modelChange on half-built lists; it is
    // called once at the end instead.
    const QSignalBlocker block(ui->Com_model);
    ui->Com_model->clear();
    if (found.isEmpty())
        return;
    ui->Com_productClass->setText(found.first().gift.category);
    ui->Com_product->setText(found.first().gift.name);
    ui->edxfjf->setText(Numbers::shownStored(found.first().gift.points));
    for (const gifts::Registered &r : found)
        ui->Com_model->addItem(r.gift.spec);
    ui->Com_model->setCurrentIndex(0);
    Com_modelChange();
}

void TFrmZP::Com_modelChange()
{
    const std::optional<gifts::Registered> gift = giftOf(ui->com_number->text().trimmed(), ui->Com_model->currentText().trimmed());
    // A spec typed by hand may match no gift; the values of the previous spec must not stay beside
    // it.
    if (!gift) {
        ui->edxfjf->clear();
        ui->Labkc->clear();
        return;
    }
    ui->edxfjf->setText(Numbers::shownStored(gift->gift.points));
    const double stock = gifts::stockShown(gift->gift);
    ui->Labkc->setText(Numbers::plainText(stock));
    // A stock of 1 shows black, 0 or less shows red. The colour only informs: refusal does not
    // look at the stock.
    ui->Labkc->setStyleSheet(stock > 0 ? QStringLiteral("color: black") : QStringLiteral("color: red"));
}

// Takes a choice from the gift list into the controls. The code comes first because
// com_numberChange rebuilds the specs; the picked spec is then set over the first one that it
// selected. A list closed without a choice changes nothing here.
void TFrmZP::choose(bool pickMode)
{
    const std::optional<Tfrmzpxx::Pick> pick = Tfrmzpxx::open(pickMode, CanEditGoods);
    if (!pick)
        return;
    ui->edxfjf->setText(Numbers::shownStored(pick->points));
    // Setting an equal text emits no change signal, so the handler has to be called directly.
    if (ui->com_number->text() == pick->code)
        com_numberChange(); // the gift list may have changed its specs and points
    else
        ui->com_number->setText(pick->code);
    QComboBox *specs = ui->Com_model;
    if (pick->spec.isEmpty()) {
        specs->setEditText(QString());
    } else if (specs->count() < 2) {
        // With no spec or one spec listed, the picked one replaces the list. Signals are held back
        // because Com_modelChange follows below for each of the three cases.
        const QSignalBlocker block(specs);
        specs->clear();
        specs->addItem(pick->spec);
        specs->setCurrentIndex(0);
    } else {
        specs->setCurrentIndex(specs->findText(pick->spec, Qt::MatchFixedString));
    }
    Com_modelChange();
    ui->SLZS->setFocus();
    ui->SLZS->selectAll();
}

void TFrmZP::BTNFINDHYClick() { choose(true); }

void TFrmZP::BTNADDHYClick() { choose(false); }

// Checks in the order code, gift, points, quantity and stops at the first failure, with focus set
// to the control to correct. The pointer is written without a check, so callers must pass a real
// one; it is set even when nothing is refused.
QString TFrmZP::refusal(QWidget **focus) const
{
    const QString code = ui->com_number->text().trimmed();
    *focus = ui->com_number;
    if (code.isEmpty())
        return NoGift;
    const std::optional<gifts::Registered> gift = giftOf(code, ui->Com_model->currentText().trimmed());
    if (!gift)
        return NotAGift;
    // Points below 0 would pay the member for taking a gift.
    if (const std::optional<double> points = Numbers::parseStored(gift->gift.points); !points || *points < 0) {
        *focus = ui->Com_model;
        return gifts::wrongPointsText();
    }
    // A paste or a scanned bar code gets past the key filter: above 0, at most 99,999.
    if (!Numbers::parseQuantity(ui->SLZS->text())) {
        *focus = ui->SLZS;
        return gifts::wrongQuantityText();
    }
    return QString();
}

std::optional<TFrmZP::Exchange> TFrmZP::exchange() const
{
    QWidget *focus = nullptr;
    // The checks must pass before the values are read: the lookups and conversions below are
    // dereferenced without tests of their own.
    if (!refusal(&focus).isEmpty())
        return std::nullopt;
    const gifts::Gift gift = giftOf(ui->com_number->text().trimmed(), ui->Com_model->currentText().trimmed())->gift;
    Exchange x;
    x.code = gift.code;
    x.category = gift.category;
    x.name = gift.name;
    // The spec is taken as registered, not as typed, so "xl" in the box is returned as "XL" when
    // the gift is stored that way.
    x.spec = gift.spec;
    x.quantity = *Numbers::parseQuantity(ui->SLZS->text());
    // Points for one piece: 3 pieces of a gift at 200 points give quantity 3 and points 200, and
    // the opener multiplies.
    x.points = *Numbers::parseStored(gift.points);
    x.date = ui->DateZS->date();
    x.handler = ui->jbr->currentText().trimmed();
    x.note = ui->MEMOZS->text().trimmed();
    return x;
}

// A refusal keeps the dialog open and moves the focus to the control at fault, after the message
// is closed. Acceptance stores nothing; open() reads the controls afterwards.
void TFrmZP::SBOKClick()
{
    QWidget *focus = nullptr;
    const QString refused = refusal(&focus);
    if (!refused.isEmpty()) {
        ui::showMessage(refused, QString(), this);
        focus->setFocus();
        return;
    }
    accept();
}
