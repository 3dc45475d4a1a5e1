/*
 * Builds a column of statistics buttons from one table and ties them to the main window in a
 * second step. The constructor creates a button per entry, and attach finds each one again by the
 * same name before connecting it.
 */
#include "sales/statisticsbuttons.h"

#include "core/tillwick.h"
#include "widgets/controls.h"
#include "widgets/guard.h"

#include <QVBoxLayout>

namespace {

struct Entry {
    const char *name;
    const char *caption;
    const char *handler;
};
const Entry Entries[] = {
    {"BTYXSTJ", "月销售统计", "N1Click"},          {"BTRXSTJ", "日销售统计", "NRXSTJClick"},
    {"BTYGXSTJ", "员工销售统计", "N2Click"},       {"BTHYXSTJ", "会员销售统计", "NKHXSTJClick"},
    {"BTHYQKTJ", "会员欠款统计", "KHQKTJClick"},   {"BTGHSQKTJ", "供货商欠款统计", "GHSQKTJClick"},
};

}

StatisticsButtons::StatisticsButtons(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    for (const Entry &e : Entries) {
        QPushButton *b = commandButton(e.name, QString::fromUtf8(e.caption), this);
        b->setMinimumHeight(32);
        layout->addWidget(b);
    }
    layout->addStretch();
}

void StatisticsButtons::attach(TFrm_shopmanage &main)
{
    for (const Entry &e : Entries) {
        auto *b = findChild<QPushButton *>(QString::fromUtf8(e.name));
        const QString handler = QString::fromUtf8(e.handler);
        // Availability is read once here, so a later change does not reach the button.
        b->setEnabled(main.available(handler));
        // Call attach once: a second call would connect again and run the entry twice per click.
        connect(b, &QPushButton::clicked, this, guarded([&main, handler] { main.trigger(handler); }));
    }
}
