#include "widgets/storednumber.h"

#include "platform/numbers.h"

#include <QLineEdit>
#include <QVariant>

namespace {

constexpr const char *NumberProperty = "storedNumber";
constexpr const char *TextProperty = "storedNumberText";
constexpr const char *WatchedProperty = "storedNumberWatched";

void watch(QLineEdit *box)
{
    if (!box->property(WatchedProperty).toBool()) {
        box->setProperty(WatchedProperty, true);
        // Once the text is another, the number is no longer what the box shows, even if the
        // same text comes back.
        QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &now) {
            if (box->property(TextProperty).isValid() && now != box->property(TextProperty).toString()) {
                box->setProperty(NumberProperty, QVariant());
                box->setProperty(TextProperty, QVariant());
            }
        });
    }
}

}

void storednumber::show(QLineEdit *box, double value, const QString &text)
{
    if (!box)
        return;
    watch(box);
    box->setProperty(NumberProperty, QVariant());
    box->setProperty(TextProperty, QVariant());
    box->setText(text);
    box->setProperty(NumberProperty, value);
    box->setProperty(TextProperty, box->text());
}

void storednumber::show(QLineEdit *box, double value) { show(box, value, Numbers::plainText(value)); }

std::optional<double> storednumber::unchanged(const QLineEdit *box)
{
    if (!box || !box->property(NumberProperty).isValid() || box->text() != box->property(TextProperty).toString())
        return std::nullopt;
    return box->property(NumberProperty).toDouble();
}

void storednumber::showAmount(QLineEdit *box, const ExactAmount &amount)
{
    if (!box)
        return;
    watch(box);
    // Kept before the text is set, so that the rules the change runs read the amount shown.
    const QString text = amount.toText();
    box->setProperty(NumberProperty, amount.toDouble());
    box->setProperty(TextProperty, text);
    box->setText(text);
    // A box that could not take the text whole shows another number: that one is no proposal.
    if (box->text() != text)
        forget(box);
}

std::optional<ExactAmount> storednumber::shownAmount(const QLineEdit *box)
{
    if (!unchanged(box))
        return std::nullopt;
    return ExactAmount::fromText(box->text());
}

double storednumber::orTyped(const QLineEdit *box, double typed) { return unchanged(box).value_or(typed); }

std::optional<double> storednumber::orRead(const QLineEdit *box, std::optional<double> read)
{
    if (const std::optional<double> stored = unchanged(box))
        return stored;
    return read;
}

void storednumber::forget(QLineEdit *box)
{
    if (!box)
        return;
    box->setProperty(NumberProperty, QVariant());
    box->setProperty(TextProperty, QVariant());
}
