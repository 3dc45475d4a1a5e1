/*
 * Checks and converts what the operator enters for one stock line, and remembers enough of a
 * copied-in line to write untouched fields back as they were. The page attaches the main window
 * and the entry registers its goods boxes first, since the goods picker uses both. A failed check
 * tells the operator and yields an empty result or false, on which the caller stops. The stored
 * date and the last refused texts stay between calls.
 */
#include "goods/lineentry.h"

#include "core/tillwick.h"
#include "goods/USPXX.h"
#include "platform/clock.h"
#include "platform/numbers.h"
#include "widgets/storednumber.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

LineEntry::LineEntry(QWidget *parent) : QWidget(parent) {}

void LineEntry::attach(TFrm_shopmanage &main) { m_main = &main; }

TFrm_shopmanage &LineEntry::main() const
{
    Q_ASSERT(m_main);
    return *m_main;
}

void LineEntry::setGoodsBoxes(const GoodsBoxes &boxes) { m_goods = boxes; }

stock::GoodsKey LineEntry::enteredGoods() const
{
    // The braces fill the key by position, so category, name, spec and code must keep this order.
    return {m_goods.category->text().trimmed(), m_goods.name->text().trimmed(), m_goods.spec->currentText().trimmed(),
            m_goods.code->currentText().trimmed()};
}

void LineEntry::pickGoods(bool salesSide)
{
    const TFrm_shopmanage &m = main();
    TFrmSPXX::Options o;
    o.salesSide = salesSide;
    o.canEditGoods = m.CanEditGoods;
    o.hidePurchasePrice = m.HidePurchasePrice;
    o.noExcelImport = m.NoExcelImport;
    o.noExcelExport = m.NoExcelExport;
    const std::optional<TFrmSPXX::Pick> pick = TFrmSPXX::pickGoods(o);
    // A cancelled pick, or one without a code, leaves the entry as it was.
    if (!pick || pick->code.isEmpty())
        return;
    m_goods.code->setEditText(pick->code);
    if (pick->spec.isEmpty()) {
        // Clears the spec of the goods chosen before, which would otherwise stay beside the new
        // code.
        m_goods.spec->setCurrentIndex(-1);
        return;
    }
    selectSpec(pick->spec);
}

void LineEntry::goodsItemChosen(int item, bool salesSide, const std::function<void()> &addGoods)
{
    {
        // Emptying the box must not run its change handlers. The block ends before the action
        // below, so a code set by the picker signals normally.
        const QSignalBlocker block(m_goods.code);
        m_goods.code->setCurrentIndex(-1);
        m_goods.code->setEditText(QString());
    }
    if (item == 0)
        addGoods();
    else if (item == 1)
        pickGoods(salesSide);
}

bool LineEntry::plainEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

void LineEntry::onOperatorFocus(const QEvent *event, const std::function<void()> &handler)
{
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_inFocusHandler)
        return;
    m_inFocusHandler = true;
    guard::run(handler);
    m_inFocusHandler = false;
}

std::nullopt_t LineEntry::refuse(const QString &text, QWidget *focus)
{
    ui::showMessage(text);
    if (focus)
        focus->setFocus();
    return std::nullopt;
}

QString LineEntry::quantityRangeText(const QString &caption)
{
    return caption + QStringLiteral("输入有误,应为大于0且不超过") + Numbers::floatToText(Numbers::LargestQuantity) + QStringLiteral("的数字！");
}

QString LineEntry::quantityRefusal(const QString &typed, const QString &caption)
{
    const std::optional<double> value = Numbers::parse(typed);
    // "abc" ends here, while "0" parses and gets the range message below.
    if (!value)
        return caption + QStringLiteral("输入有误,应为数字！");
    if (!Numbers::isQuantity(*value))
        return quantityRangeText(caption);
    return QString();
}

// A line stored as -5 and left untouched comes back as -5, though a typed -5 is refused.
std::optional<double> LineEntry::checkedQuantity(QLineEdit *box, const QString &caption)
{
    // A stored quantity left as shown goes back as stored, whatever a typed one may be.
    if (const std::optional<double> stored = storednumber::unchanged(box))
        return stored;
    if (const QString refusal = quantityRefusal(box->text(), caption); !refusal.isEmpty())
        return refuse(refusal, box);
    return Numbers::parse(box->text());
}

void LineEntry::showStoredDate(QDateEdit *box, const QVariant &stored)
{
    const QString text = stored.toString();
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    box->setDate(day.isValid() ? day : Clock::today());
    // Text is kept only for a readable day; otherwise the box shows today and an edit writes the
    // day shown.
    m_storedDate = day.isValid() ? text : QString();
    m_storedDay = day;
}

QString LineEntry::storedDateFor(const QDate &day) const
{
    // With "2024-03-05 14:20:00" stored, 5 March returns the whole text and so keeps the time,
    // while 6 March returns empty.
    return !m_storedDate.isEmpty() && day == m_storedDay ? m_storedDate : QString();
}

void LineEntry::forgetStoredDate()
{
    m_storedDate.clear();
    m_storedDay = QDate();
}

bool LineEntry::checkTyped(QLineEdit *box, const std::function<bool(const QString &)> &read, const QString &message)
{
    const QString text = box->text();
    if (read(text)) {
        // Accepted text clears the memory, so the same mistake made later is told again.
        m_toldText.remove(box);
        return true;
    }
    // The contains test matters for an empty text: value() also gives an empty string for a box
    // never refused.
    if (!m_toldText.contains(box) || m_toldText.value(box) != text) {
        // Recorded before the message, because losing the focus to it can start this check again.
        m_toldText.insert(box, text);
        ui::showMessage(message);
        box->setFocus();
    }
    return false;
}
