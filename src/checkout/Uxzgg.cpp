// The spec chooser of the checkout.
#include "checkout/Uxzgg.h"

#include "ui_Uxzgg.h"

#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>

// Lets the operator pick one entry from a list in a modal dialog that is reused from call to call.
// chooseSpec refills the list, runs the dialog and reads the current row once it closes. The list
// and both buttons pass their key presses through eventFilter, and keys, double clicks and button
// clicks alike end in btggenterClick or btggescClick, which accept or reject.
TFrmXZGG::TFrmXZGG(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), ui(std::make_unique<Ui::TFrmXZGG>())
{
    ui->setupUi(this);
    for (QWidget *w : {static_cast<QWidget *>(ui->LBGG), static_cast<QWidget *>(ui->btggenter), static_cast<QWidget *>(ui->btggesc)})
        w->installEventFilter(this);
    connect(ui->btggenter, &QPushButton::clicked, this, [this] { btggenterClick(); });
    connect(ui->btggesc, &QPushButton::clicked, this, [this] { btggescClick(); });
    connect(ui->LBGG, &QListWidget::itemDoubleClicked, this, [this] { ui->btggenter->click(); });
}

TFrmXZGG::~TFrmXZGG() = default;

TFrmXZGG &TFrmXZGG::instance() { return instances::get<TFrmXZGG>(); }

std::optional<QString> TFrmXZGG::chooseSpec(const QStringList &specs, QWidget *parent)
{
    TFrmXZGG &d = instance();
    d.ui->LBGG->clear();
    d.ui->LBGG->addItems(specs);
    d.ui->LBGG->setCurrentRow(specs.isEmpty() ? -1 : 0);
    if (ui::runModal(d) != QDialog::Accepted)
        return std::nullopt;
    // Accepting with an empty list gives an optional that holds an empty string, not nullopt, so
    // callers have two cases to tell apart.
    return d.chosenSpec();
}

QString TFrmXZGG::chosenSpec() const
{
    const QListWidgetItem *item = ui->LBGG->currentItem();
    return item ? item->text() : QString();
}

void TFrmXZGG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimized, and must
    // not move the window again.
    if (!event->spontaneous()) {
        if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
            move(main->geometry().center() - rect().center());
        ui->LBGG->setFocus();
    }
}

bool TFrmXZGG::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() does nothing while the button is disabled; returning true keeps the focused
            // widget from handling the key too.
            ui->btggenter->click();
            return true;
        case Qt::Key_Escape:
            ui->btggesc->click();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmXZGG::btggenterClick() { accept(); }

void TFrmXZGG::btggescClick() { reject(); }
