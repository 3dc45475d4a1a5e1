/*
 * Takes the amount due and the amount paid, works out the change and closes once the payment is
 * confirmed. An opener calls setDue and setMethod before showing the dialog, as prepare copies the
 * due amount into the paid field and places the focus by method. Typing updates the change through
 * amountChanged. SBSureClick either hands the amount to the scan dialog or checks both amounts
 * itself. FukuanNumberKeys filters the keys of the number fields and turns Enter and Esc into
 * callbacks.
 */
#include "checkout/Ufukuan.h"
#include "ui_Ufukuan.h"

#include "checkout/cashdrawer.h"
#include "payment/UWxZfbSK.h"
#include "platform/numbers.h"
#include "widgets/guard.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>

// The edit becomes the parent and deletes this filter with itself, so callers create it with new
// and keep no pointer.
FukuanNumberKeys::FukuanNumberKeys(QLineEdit *edit, std::function<void()> confirm, std::function<void()> cancel)
    : QObject(edit), m_edit(edit), m_confirm(std::move(confirm)), m_cancel(std::move(cancel))
{
    edit->installEventFilter(this);
}

bool FukuanNumberKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // This call comes from an event filter and not from a guarded connection, so it brings its
        // own guard.
        guard::run([this] { m_confirm(); });
        return true;
    case Qt::Key_Escape:
        // Without a cancel callback Esc is passed on and keeps its usual effect.
        if (m_cancel) {
            m_cancel();
            return true;
        }
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if (key->matches(QKeySequence::Paste))
        return false; // a paste goes in past the key filter: the amount is checked where it is used
    const QString text = key->text();
    if (text == QStringLiteral("。") || text == QStringLiteral("．")) {
        // The typed character is replaced, so the original key event must be consumed; insert also
        // overwrites a selection, as normal typing does.
        m_edit->insert(QStringLiteral("."));
        return true;
    }
    // isDigit also accepts digits of other scripts, such as the full-width ５, so the limit of 128
    // keeps only ASCII ones.
    if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.')) && text[0].unicode() < 128)
        return false;
    return true; // any other key is dropped
}

namespace {

const QString NotNumberDue = QStringLiteral("实付金额有误,应为数字！");
const QString NotNumberPaid = QStringLiteral("付款金额有误,应为数字！");

}

TFrmfukuan::TFrmfukuan(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmfukuan>())
{
    ui->setupUi(this);
    for (QLineEdit *e : {ui->Edsfje, ui->edfkje, ui->Edzlje})
        new FukuanNumberKeys(e, [this] { SBSureClick(); }, [this] { reject(); });
    // A text pasted longer than its box is refused with the box's message, never cut.
    textlimit::refuseLongPastes(ui->Edsfje, NotNumberDue);
    textlimit::refuseLongPastes(ui->edfkje, NotNumberPaid);
    // textEdited fires for the user's edits but not for setText, so amountChanged can rewrite the
    // fields without calling itself again.
    connect(ui->edfkje, &QLineEdit::textEdited, this, guarded([this] { amountChanged(); }));
    for (QRadioButton *r : {ui->rgfkfs0, ui->rgfkfs1, ui->rgfkfs2, ui->rgfkfs3, ui->rgfkfs4})
        connect(r, &QRadioButton::clicked, this, [this] { focusForMethod(); });
    connect(ui->SBSure, &QPushButton::clicked, this, guarded([this] { SBSureClick(); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmfukuan::~TFrmfukuan() = default;

void TFrmfukuan::setDue(const QString &due) { ui->Edsfje->setText(due); }

void TFrmfukuan::setMethod(int m)
{
    const QList<QRadioButton *> methods{ui->rgfkfs0, ui->rgfkfs1, ui->rgfkfs2, ui->rgfkfs3, ui->rgfkfs4};
    // A number outside 0 to 4, such as -1 or 7, selects the first method.
    methods.value(m, ui->rgfkfs0)->setChecked(true);
}

// The list must keep the order used in setMethod, since SBSureClick and focusForMethod test for
// the numbers 3 and 0.
int TFrmfukuan::method() const
{
    const QList<QRadioButton *> methods{ui->rgfkfs0, ui->rgfkfs1, ui->rgfkfs2, ui->rgfkfs3, ui->rgfkfs4};
    for (int i = 0; i < methods.size(); ++i)
        if (methods[i]->isChecked())
            return i;
    return 0;
}

void TFrmfukuan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guard::run([this] { prepare(); });
}

void TFrmfukuan::focusForMethod()
{
    // For method 0 the paid amount is selected, so the first digit typed replaces it; for the
    // others the amount stands and Enter can confirm at once.
    if (method() == 0) {
        ui->edfkje->setFocus();
        ui->edfkje->selectAll();
    } else {
        ui->SBSure->setFocus();
    }
}

void TFrmfukuan::prepare()
{
    ui->edfkje->setText(ui->Edsfje->text());
    focusForMethod();
    // The display goes on failing quietly after its message: the dialog carries on.
    customerdisplay::ShowOnDisplay(QString::fromLatin1(customerdisplay::TotalLamp), ui->Edsfje->text().trimmed(), this);
}

void TFrmfukuan::amountChanged()
{
    // An emptied field becomes 0 instead of raising the not-a-number message while the operator is
    // still typing.
    if (ui->Edsfje->text().trimmed().isEmpty())
        ui->Edsfje->setText(QStringLiteral("0"));
    if (ui->edfkje->text().trimmed().isEmpty())
        ui->edfkje->setText(QStringLiteral("0"));
    const auto due = Numbers::parse(ui->Edsfje->text());
    if (!due) {
        ui::showMessage(NotNumberDue, QString(), this);
        return;
    }
    const auto paid = Numbers::parse(ui->edfkje->text());
    if (!paid) {
        ui::showMessage(NotNumberPaid, QString(), this);
        return;
    }
    // The change may be negative during typing: with 35 due, the first digit 5 gives -30, and 50
    // gives 15.
    ui->Edzlje->setText(Numbers::plainText(*paid - *due));
}

void TFrmfukuan::SBSureClick()
{
    // Here, unlike in prepare, a failed display stops the confirmation and the dialog stays open.
    if (!customerdisplay::ShowOnDisplay(QString::fromLatin1(customerdisplay::ChangeLamp), ui->Edzlje->text().trimmed(), this))
        return;
    // The scan dialog settles the amount for this method, so the due and paid checks below are
    // skipped. Cancelling it returns to this dialog with the wallet and the amount unchanged.
    if (method() == 3) {
        TFrmsk &scan = TFrmsk::instance();
        scan.setWindowTitle(TFrmsk::payCaption());
        scan.setAmount(ui->edfkje->text());
        if (ui::runModal(scan) != QDialog::Accepted)
            return;
        ScanWallet = scan.PayWallet;
        ui->edfkje->setText(scan.amount());
        accept();
        return;
    }
    if (ui->edfkje->text().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("请输入付款金额 ！"), QString(), this);
        return;
    }
    // Both amounts are checked here too: a paste gets past the key filter.
    const auto due = Numbers::parseMoney(ui->Edsfje->text());
    if (!due) {
        ui::showMessage(Numbers::moneyRefusal(ui->Edsfje->text(), NotNumberDue), QString(), this);
        return;
    }
    const auto paid = Numbers::parseMoney(ui->edfkje->text());
    if (!paid) {
        ui::showMessage(Numbers::moneyRefusal(ui->edfkje->text(), NotNumberPaid), QString(), this);
        return;
    }
    // The millionth of slack absorbs rounding in the doubles. With 35 due, 34.99 asks about a
    // debt; answering yes accepts the payment with a change of 0 instead of -0.01.
    if (*paid < *due - 0.000001) {
        if (!ui::ask(QStringLiteral("提示：您输入的付款金额小于应付金额，此单是否有欠款？"), QString(), this))
            return;
        ui->Edzlje->setText(QStringLiteral("0"));
    } else {
        ui->Edzlje->setText(Numbers::plainText(*paid - *due));
    }
    accept();
}
