/*
 * Edits the quantity of a checkout line, or multiplies a price by a discount rate. prepare starts
 * from the old quantity in edfkje and chooseMode shows or hides the rate panel. Edits to the rate
 * or the price put their product into Edzlje, the field that SBSureClick then checks against the
 * quantity range and, if asked to, the stock. Nothing is stored here; an opener reads the fields
 * after the dialog is accepted.
 */
#include "checkout/Uxiugaipos.h"
#include "ui_Uxiugaipos.h"

#include "checkout/Ufukuan.h"
#include "platform/numbers.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QEvent>

namespace {

const QString BadPrice = QStringLiteral("商品单价输入有误,应为合法的数字值");
const QString BadRate = QStringLiteral("折扣率输入有误,应为合法的数字值");
const QString RateRange = QStringLiteral("折扣率请输入0至1之间的小数 如0.6，0.85等");

}

Tfrmxiugaipos::Tfrmxiugaipos(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmxiugaipos>())
{
    ui->setupUi(this);
    new FukuanNumberKeys(ui->Edzlje, [this] { SBSureClick(); }, [this] { reject(); });
    new FukuanNumberKeys(ui->Edzkl, [this] { SBSureClick(); }, [this] { reject(); });
    new FukuanNumberKeys(ui->Edspdj, [this] { SBSureClick(); });
    // These two fields carry two filters that don't collide: FukuanNumberKeys handles key presses,
    // the dialog's own filter handles loss of focus.
    ui->Edzkl->installEventFilter(this);
    ui->Edspdj->installEventFilter(this);
    connect(ui->RBXGDKFS0, &QRadioButton::clicked, this, [this] { chooseMode(0); });
    connect(ui->RBXGDKFS1, &QRadioButton::clicked, this, [this] { chooseMode(1); });
    connect(ui->Edzkl, &QLineEdit::textEdited, this, guarded([this] { rateOrPriceChanged(); }));
    connect(ui->Edspdj, &QLineEdit::textEdited, this, guarded([this] { rateOrPriceChanged(); }));
    connect(ui->SBSure, &QPushButton::clicked, this, guarded([this] { SBSureClick(); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmxiugaipos::~Tfrmxiugaipos() = default;

void Tfrmxiugaipos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepare();
}

bool Tfrmxiugaipos::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the rate or the price checks it; a bad one takes the focus back.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        bool ok = true;
        guard::run([&] { ok = watched == ui->Edzkl ? rateLeft() : priceLeft(); });
        Q_UNUSED(ok);
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmxiugaipos::prepare()
{
    ui->Edzlje->setText(ui->edfkje->text());
    // Mode 0 hides the rate panel and leaves the focus alone; the next lines put it on the
    // quantity, selected so that typing replaces it.
    chooseMode(0);
    ui->Edzlje->setFocus();
    ui->Edzlje->selectAll();
}

void Tfrmxiugaipos::chooseMode(int mode)
{
    (mode == 1 ? ui->RBXGDKFS1 : ui->RBXGDKFS0)->setChecked(true);
    ui->pzkl->setVisible(mode == 1);
    // In mode 1 the price is fixed and only the rate is typed, so the focus goes there.
    if (mode == 1) {
        ui->Edspdj->setEnabled(false);
        ui->Edzkl->setFocus();
    }
}

void Tfrmxiugaipos::rateOrPriceChanged()
{
    const auto price = Numbers::parse(ui->Edspdj->text());
    const auto rate = Numbers::parse(ui->Edzkl->text());
    if (!price) {
        ui::showMessage(BadPrice, QString(), this);
        return;
    }
    // A price of 20 and a rate of 0.85 give 17. An unreadable rate is passed over silently, as it
    // may be half typed; rateLeft reports it when the field is left.
    if (rate)
        ui->Edzlje->setText(Numbers::plainText(*price * *rate));
}

bool Tfrmxiugaipos::rateLeft()
{
    const auto rate = Numbers::parse(ui->Edzkl->text());
    if (!rate) {
        ui::showMessage(BadRate, QString(), this);
        ui->Edzkl->setFocus();
        return false;
    }
    // The rate is a fraction of the price: 0.6 and 1 pass, while 0 and 6 are refused before
    // anything is recalculated.
    if (*rate <= 0 || *rate > 1) {
        ui::showMessage(RateRange, QString(), this);
        return false;
    }
    rateOrPriceChanged();
    return true;
}

bool Tfrmxiugaipos::priceLeft()
{
    if (!Numbers::parse(ui->Edspdj->text())) {
        ui::showMessage(BadPrice, QString(), this);
        ui->Edspdj->setFocus();
        return false;
    }
    rateOrPriceChanged();
    return true;
}

void Tfrmxiugaipos::SBSureClick()
{
    // The quantity is checked here too: a paste gets past the key filter.
    const auto quantity = Numbers::parseQuantity(ui->Edzlje->text());
    if (!quantity) {
        ui::showMessage(QStringLiteral("新数量输入有误,应为0至99999之间的数字"), QString(), this);
        ui->Edzlje->setFocus();
        return;
    }
    if (NoNegativeStock) {
        // An empty stock text counts as 0, and so does one that can't be parsed.
        const QString limit = StockLimitText.trimmed().isEmpty() ? QStringLiteral("0") : StockLimitText;
        const double stock = Numbers::parse(limit).value_or(0);
        const double old = Numbers::parse(ui->edfkje->text()).value_or(0);
        // The line's old quantity is added to the stock, as the new one replaces it. With a stock
        // of 5 and an old quantity of 2, 7 passes and 8 is refused; the small term allows for
        // rounding.
        if (*quantity > stock + old + 0.000001) {
            ui::showMessage(QStringLiteral("修改后该商品的库存数将为负数,此次修改不成功"), QString(), this);
            return;
        }
    }
    accept();
}
