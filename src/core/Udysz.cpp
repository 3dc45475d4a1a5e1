/*
 * Moves the print and device settings between the [Sys] section of the settings file and the
 * dialog's controls. Showing the dialog runs FormShow, which loads the controls; SBOKClick checks
 * the copies, writes the settings back and accepts, and SBCANCELClick rejects without writing. The
 * port list depends on the interface, so fillPorts refills it before a port is selected. Enter and
 * Esc reach the two button handlers through eventFilter. Radio ids and port names go into the
 * file, so their order and wording are part of the stored format.
 */
#include "core/Udysz.h"
#include "ui_Udysz.h"

#include "core/printcopies.h"
#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

const QString Sys = QStringLiteral("Sys");

// Index 1 lists the serial ports and 2 the printer driver; 0 and any other value give the parallel
// ports. The part after the blank is what gets saved and matched again, so a renamed port no
// longer matches stored settings.
QStringList portItems(int interfaceIndex)
{
    if (interfaceIndex == 1)
        return {QStringLiteral("串口1 COM1"), QStringLiteral("串口2 COM2"), QStringLiteral("串口3 COM3"), QStringLiteral("串口4 COM4")};
    if (interfaceIndex == 2)
        return {QStringLiteral("打印机 驱动打印")};
    return {QStringLiteral("并口1 LPT1"), QStringLiteral("并口2 LPT2"), QStringLiteral("并口3 LPT3"), QStringLiteral("并口4 LPT4")};
}

// The port of an item: the part after its blank ("LPT1" of "并口1 LPT1").
QString portOf(const QString &item)
{
    const int blank = int(item.indexOf(QLatin1Char(' ')));
    // Cuts at the first blank only; a text without one comes back whole.
    return blank < 0 ? item : item.mid(blank + 1);
}

// Numbers the radio buttons of a group 0, 1, 2 … in the order given.
void numberItems(QButtonGroup *group, std::initializer_list<QAbstractButton *> items)
{
    // These ids are what topdj9 and topdj10 store, so a new order or an insertion in the middle
    // changes the meaning of files already written.
    int id = 0;
    for (QAbstractButton *b : items)
        group->setId(b, id++);
}

// Checks item `id` of a group without running its click handler.
void checkItem(QButtonGroup *group, int id)
{
    // An id the group does not know leaves the selection alone. setChecked does not emit
    // idClicked, so rbjkClick does not run from here.
    if (QAbstractButton *b = group->button(id))
        b->setChecked(true);
}

} // namespace

TFrmDysz &TFrmDysz::instance() { return instances::get<TFrmDysz>(); }

void TFrmDysz::resetInstance() { instances::drop<TFrmDysz>(); }

TFrmDysz::TFrmDysz(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmDysz>())
{
    ui->setupUi(this);
    numberItems(ui->rbjkItems, {ui->rbjkLpt, ui->rbjkCom, ui->rbjkUsb});
    numberItems(ui->rbkdItems, {ui->rbkd58, ui->rbkd76});
    // The copies take digits only, and at most the two of the largest count: a longer paste is
    // refused with the field's message, and so is a count beyond the bound at the save.
    ui->eddysl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->eddysl));
    textlimit::refuseLongPastes(ui->eddysl, printcopies::refusal(), int(QString::number(printcopies::Max).size()));

    // activated and idClicked fire on the user's choice only, so code that changes these controls
    // has to call comdyfsClick or fillPorts itself, as FormShow does.
    connect(ui->comdyfs, &QComboBox::activated, this, guarded([this] { comdyfsClick(); }));
    connect(ui->rbjkItems, &QButtonGroup::idClicked, this, guarded([this] { rbjkClick(); }));
    connect(ui->SBOK, &QPushButton::clicked, this, guarded([this] { SBOKClick(); }));
    connect(ui->SBCANCEL, &QPushButton::clicked, this, guarded([this] { SBCANCELClick(); }));

    // Enter saves and Esc cancels from every control; the copies take only the keys 1 to 9.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
            (qobject_cast<QAbstractButton *>(w) && !qobject_cast<QPushButton *>(w)))
            w->installEventFilter(this);
    comdyfsClick();
}

// Defined here because unique_ptr needs the full Ui type to delete it, and the header only
// declares that type.
TFrmDysz::~TFrmDysz() = default;

void TFrmDysz::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Returning true ends the key here, so neither the control nor the dialog's default button handles
// it a second time. Push buttons carry no filter and keep their own Enter.
bool TFrmDysz::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            guard::run([this] { SBOKClick(); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            guard::run([this] { SBCANCELClick(); });
            return true;
        }
        if (watched == ui->eddysl) {
            if (key->key() == Qt::Key_Backspace)
                return true;
            // A shortcut (a paste) types nothing: what it puts in is checked by the box.
            const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            const QString t = key->text();
            // A printable key is dropped unless it is one digit from 1 to 9: "5" goes on to the
            // box, "0" and "a" do not. Tab and the arrow keys give no printable text and pass.
            if (!shortcut && !t.isEmpty() && t.at(0).isPrint() &&
                !(t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('9')))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmDysz::comdyfsClick()
{
    const bool receipt = ui->comdyfs->currentIndex() == 0;
    ui->PLXPSZ->setVisible(receipt);
    ui->plptdy->setVisible(!receipt);
}

void TFrmDysz::fillPorts(int interfaceIndex)
{
    ui->Com_jk->clear();
    ui->Com_jk->addItems(portItems(interfaceIndex));
    ui->Com_jk->setCurrentIndex(0);
}

// checkedId is -1 when no button is checked; qMax turns that into 0, the parallel ports.
void TFrmDysz::rbjkClick() { fillPorts(qMax(0, ui->rbjkItems->checkedId())); }

void TFrmDysz::FormShow()
{
    const IniFile ini;
    // The default handed in is mostly the control's present value, so a missing key leaves that
    // control as it is.
    auto text = [&](const QString &key, const QString &def) { return ini.readString(Sys, key, def); };

    // The style is matched by words, not by its exact text: without 小票 it is item 2, with 小票 but
    // no 自定义 item 0, with both item 1.
    const QString style = text(QStringLiteral("topdyfs"), ui->comdyfs->currentText());
    if (!style.contains(QStringLiteral("小票")))
        ui->comdyfs->setCurrentIndex(2);
    else if (!style.contains(QStringLiteral("自定义")))
        ui->comdyfs->setCurrentIndex(0);
    else
        ui->comdyfs->setCurrentIndex(1);
    comdyfsClick();

    // Blanks around the number are allowed; text that is no whole number leaves the box unchanged,
    // and setValue clamps to the box's range.
    auto setSpin = [&](QSpinBox *s, const QString &key) {
        bool ok = false;
        const int v = text(key, QString::number(s->value())).trimmed().toInt(&ok);
        if (ok)
            s->setValue(v);
    };
    auto setCombo = [&](QComboBox *c, const QString &key) { c->setCurrentIndex(c->findText(text(key, c->currentText()))); };
    ui->RBDZC->setChecked(ini.readBool(Sys, QStringLiteral("RBDZC"), ui->RBDZC->isChecked()));
    ui->DZCBZW->setText(text(QStringLiteral("DZCBZW"), ui->DZCBZW->text()));
    setSpin(ui->DZCBZWbeg, QStringLiteral("DZCBZWbeg"));
    setSpin(ui->DZCBZWend, QStringLiteral("DZCBZWend"));
    setSpin(ui->DZCspbmbeg, QStringLiteral("DZCspbmbeg"));
    setSpin(ui->DZCspbmend, QStringLiteral("DZCspbmend"));
    setSpin(ui->DZCzljebeg, QStringLiteral("DZCzljebeg"));
    setSpin(ui->DZCzljeend, QStringLiteral("DZCzljeend"));
    setSpin(ui->DZCzljexsw, QStringLiteral("DZCzljexsw"));
    setCombo(ui->GXJK, QStringLiteral("GXJK"));
    setCombo(ui->QXJK, QStringLiteral("QXJK"));
    setSpin(ui->QXBTL, QStringLiteral("QXBTL"));
    // Keys and controls cross: top1 to top3 belong to edtopdj1 to edtopdj3, while topdj1 to topdj4
    // belong to edtop1 to edtop4. SBOKClick uses the same pairs, so both places must change
    // together.
    ui->edtopdj1->setText(text(QStringLiteral("top1"), ui->edtopdj1->text()));
    ui->edtopdj2->setText(text(QStringLiteral("top2"), ui->edtopdj2->text()));
    ui->edtopdj3->setText(text(QStringLiteral("top3"), ui->edtopdj3->text()));
    ui->edtop1->setText(text(QStringLiteral("topdj1"), ui->edtop1->text()));
    ui->edtop2->setText(text(QStringLiteral("topdj2"), ui->edtop2->text()));
    ui->edtop3->setText(text(QStringLiteral("topdj3"), ui->edtop3->text()));
    ui->edtop4->setText(text(QStringLiteral("topdj4"), ui->edtop4->text()));

    // LPT is looked for first, then USB gives item 2, and other text falls to item 1.
    const QString drawer = text(QStringLiteral("QXLJFS"), ui->CBQXLJFS->currentText());
    if (drawer.contains(QStringLiteral("LPT")))
        ui->CBQXLJFS->setCurrentIndex(0);
    else if (!drawer.contains(QStringLiteral("USB")))
        ui->CBQXLJFS->setCurrentIndex(1);
    else
        ui->CBQXLJFS->setCurrentIndex(2);

    ui->eddysl->setText(text(QStringLiteral("topdysl"), QStringLiteral("1")));
    ui->RBCHECK->setChecked(ini.readBool(Sys, QStringLiteral("topdj5"), ui->RBCHECK->isChecked()));
    ui->RBgz->setChecked(ini.readBool(Sys, QStringLiteral("topdj6"), ui->RBgz->isChecked()));
    ui->RBqx->setChecked(ini.readBool(Sys, QStringLiteral("topdj7"), ui->RBqx->isChecked()));
    ui->RBGX->setChecked(ini.readBool(Sys, QStringLiteral("topdj8"), ui->RBGX->isChecked()));
    ui->RBDYHYJG->setChecked(ini.readBool(Sys, QStringLiteral("topdj12"), ui->RBDYHYJG->isChecked()));
    ui->rbzjdy->setChecked(ini.readBool(Sys, QStringLiteral("topzjdy"), ui->rbzjdy->isChecked()));
    // A stored number outside the group is pulled to the nearest id: 7 checks item 1 here and item
    // 2 in the interface group below.
    checkItem(ui->rbkdItems, qBound(0, ini.readInteger(Sys, QStringLiteral("topdj9"), 0), 1));
    checkItem(ui->rbjkItems, qBound(0, ini.readInteger(Sys, QStringLiteral("topdj10"), 0), 2));

    const QString port = text(QStringLiteral("topdj11"), ui->Com_jk->currentText());
    // The list to show follows the stored port text, not topdj10: "COM2" gives kind 1. Text naming
    // none of the three stays at the parallel ports.
    int kind = 0;
    if (port.contains(QStringLiteral("LPT")))
        kind = 0;
    else if (port.contains(QStringLiteral("COM")))
        kind = 1;
    else if (port.contains(QStringLiteral("驱动打印")))
        kind = 2;
    fillPorts(kind);
    // Both the short form SBOKClick writes and a full item text are accepted: "COM2" matches the
    // item "串口2 COM2". Without a match the first port, selected by fillPorts, stays.
    for (int i = 0; i < ui->Com_jk->count(); ++i)
        if (portOf(ui->Com_jk->itemText(i)) == port.trimmed() || ui->Com_jk->itemText(i) == port) {
            ui->Com_jk->setCurrentIndex(i);
            break;
        }

    ui->spSkinPageControl1->setCurrentIndex(0);
    ui->SBOK->setFocus();
}

void TFrmDysz::SBOKClick()
{
    // Checked before anything is written, so a refused count leaves the file untouched and the
    // dialog open on the copies.
    if (!printcopies::parse(ui->eddysl->text())) {
        ui::showMessage(printcopies::refusal(), QString(), this);
        ui->spSkinPageControl1->setCurrentIndex(0);
        ui->eddysl->setFocus();
        ui->eddysl->selectAll();
        return;
    }
    IniFile ini;
    const bool all = !ini.existedAtOpen();
    // A key is written when its control differs from the stored value (a missing key
    // counts as the value given), or always when the file is new.
    auto text = [&](const QString &key, const QString &value, const QString &missing = QString()) {
        if (all || ini.readString(Sys, key, missing) != value)
            ini.writeString(Sys, key, value);
    };
    auto flag = [&](const QString &key, bool value) {
        if (all || ini.readBool(Sys, key, false) != value)
            ini.writeBool(Sys, key, value);
    };
    auto number = [&](const QString &key, const QSpinBox *s) { text(key, QString::number(s->value())); };

    flag(QStringLiteral("RBDZC"), ui->RBDZC->isChecked());
    text(QStringLiteral("DZCBZW"), ui->DZCBZW->text());
    number(QStringLiteral("DZCBZWbeg"), ui->DZCBZWbeg);
    number(QStringLiteral("DZCBZWend"), ui->DZCBZWend);
    number(QStringLiteral("DZCspbmbeg"), ui->DZCspbmbeg);
    number(QStringLiteral("DZCspbmend"), ui->DZCspbmend);
    number(QStringLiteral("DZCzljebeg"), ui->DZCzljebeg);
    number(QStringLiteral("DZCzljeend"), ui->DZCzljeend);
    number(QStringLiteral("DZCzljexsw"), ui->DZCzljexsw);
    text(QStringLiteral("GXJK"), ui->GXJK->currentText());
    text(QStringLiteral("QXLJFS"), ui->CBQXLJFS->currentText());
    text(QStringLiteral("QXJK"), ui->QXJK->currentText());
    number(QStringLiteral("QXBTL"), ui->QXBTL);
    // The value for a missing key is "1", the same default FormShow shows, so an untouched count
    // adds no key to an existing file.
    text(QStringLiteral("topdysl"), ui->eddysl->text(), QStringLiteral("1"));
    flag(QStringLiteral("topzjdy"), ui->rbzjdy->isChecked());
    text(QStringLiteral("topdyfs"), ui->comdyfs->currentText());
    text(QStringLiteral("topdj1"), ui->edtop1->text());
    text(QStringLiteral("topdj2"), ui->edtop2->text());
    text(QStringLiteral("topdj3"), ui->edtop3->text());
    text(QStringLiteral("topdj4"), ui->edtop4->text());
    flag(QStringLiteral("topdj5"), ui->RBCHECK->isChecked());
    flag(QStringLiteral("topdj6"), ui->RBgz->isChecked());
    flag(QStringLiteral("topdj7"), ui->RBqx->isChecked());
    flag(QStringLiteral("topdj8"), ui->RBGX->isChecked());
    flag(QStringLiteral("topdj12"), ui->RBDYHYJG->isChecked());
    if (all || ini.readInteger(Sys, QStringLiteral("topdj9"), 0) != ui->rbkdItems->checkedId())
        ini.writeInteger(Sys, QStringLiteral("topdj9"), qMax(0, ui->rbkdItems->checkedId()));
    // Interface and port are written at every save without comparing, the port in its short form:
    // "串口2 COM2" is stored as "COM2", which FormShow looks up again.
    ini.writeInteger(Sys, QStringLiteral("topdj10"), qMax(0, ui->rbjkItems->checkedId()));
    ini.writeString(Sys, QStringLiteral("topdj11"), portOf(ui->Com_jk->currentText()));
    text(QStringLiteral("top1"), ui->edtopdj1->text());
    text(QStringLiteral("top2"), ui->edtopdj2->text());
    text(QStringLiteral("top3"), ui->edtopdj3->text());
    ini.sync();
    accept();
}

void TFrmDysz::SBCANCELClick() { reject(); }
