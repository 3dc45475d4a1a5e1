#include "core/Udysz.h"

#include "platform/settings.h"
#include "widgets/controls.h"
#include "widgets/instances.h"
#include "widgets/guard.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString Sys = QStringLiteral("Sys");
const QStringList kStyles = {QStringLiteral("小票打印机（固定样式）"), QStringLiteral("自定义小票样式（可设计）"),
                             QStringLiteral("普通打印机（可设计）")};
const QStringList kDrawerModes = {QStringLiteral("钱箱连接LPT口或COM口"), QStringLiteral("钱箱连接在RS-232接口"),
                                  QStringLiteral("钱箱连接在USB口打印机上")};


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
    return blank < 0 ? item : item.mid(blank + 1);
}

QSpinBox *spin(QWidget *parent, const char *name, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(-999999, 999999);
    s->setValue(value);
    return s;
}

} // namespace

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

QRadioButton *RadioGroup::button(int index) const { return static_cast<QRadioButton *>(m_group->button(index)); }

// ---------------------------------------------------------------- TFrmDysz

TFrmDysz &TFrmDysz::instance() { return instances::get<TFrmDysz>(); }

void TFrmDysz::resetInstance() { instances::drop<TFrmDysz>(); }

TFrmDysz::TFrmDysz(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDysz"));
    setWindowTitle(QStringLiteral("打印设置"));
    pages = named(new QTabWidget(this), "spSkinPageControl1");

    // 打印机设置
    auto *printerPage = new QWidget;
    comdyfs = named(new QComboBox(printerPage), "comdyfs");
    comdyfs->addItems(kStyles);
    comdyfs->setCurrentIndex(-1);
    eddysl = named(new QLineEdit(QStringLiteral("1"), printerPage), "eddysl");
    eddysl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]*")), eddysl));
    RBCHECK = named(new QCheckBox(QStringLiteral("结帐完是否打印"), printerPage), "RBCHECK");
    rbzjdy = named(new QCheckBox(QStringLiteral("结帐完直接打印，不弹出单据预览界面"), printerPage), "rbzjdy");

    PLXPSZ = named(new QWidget(printerPage), "PLXPSZ");
    rbjk = named(new RadioGroup(QString(), {QStringLiteral("并口打印机"), QStringLiteral("串口打印机"), QStringLiteral("USB口打印机")}, PLXPSZ), "rbjk");
    rbjk->setItemIndex(0);
    Com_jk = named(new QComboBox(PLXPSZ), "Com_jk");
    rbkd = named(new RadioGroup(QStringLiteral("选择小票宽度"),
                                {QStringLiteral("小票打印机打印宽度为58MM"), QStringLiteral("小票打印机打印宽度为76MM")}, PLXPSZ),
                 "rbkd");
    rbkd->setItemIndex(0);
    edtop1 = named(new QLineEdit(PLXPSZ), "edtop1");
    edtop2 = named(new QLineEdit(PLXPSZ), "edtop2");
    edtop3 = named(new QLineEdit(PLXPSZ), "edtop3");
    edtop4 = named(new QLineEdit(PLXPSZ), "edtop4");
    RBDYHYJG = named(new QCheckBox(QStringLiteral("当销售价格有折扣或优惠时 打印累计优惠金额"), PLXPSZ), "RBDYHYJG");
    RBgz = named(new QCheckBox(QStringLiteral("是否留空白行盖发票章"), PLXPSZ), "RBgz");
    auto *receipt = new QGridLayout(PLXPSZ);
    receipt->setContentsMargins(0, 0, 0, 0);
    auto *portForm = new QFormLayout;
    portForm->addRow(QStringLiteral("选择打印端口:"), Com_jk);
    portForm->addRow(QStringLiteral("销售单标题１"), edtop1);
    portForm->addRow(QStringLiteral("销售单标题２"), edtop2);
    portForm->addRow(QStringLiteral("销售单脚注１"), edtop3);
    portForm->addRow(QStringLiteral("销售单脚注２"), edtop4);
    receipt->addWidget(rbjk, 0, 0);
    receipt->addWidget(rbkd, 0, 1);
    receipt->addLayout(portForm, 1, 0, 1, 2);
    receipt->addWidget(RBDYHYJG, 2, 0, 1, 2);
    receipt->addWidget(RBgz, 3, 0, 1, 2);

    plptdy = named(new QWidget(printerPage), "plptdy");
    edtopdj1 = named(new QLineEdit(plptdy), "edtopdj1");
    edtopdj2 = named(new QLineEdit(plptdy), "edtopdj2");
    edtopdj3 = named(new QLineEdit(plptdy), "edtopdj3");
    auto *shop = new QFormLayout(plptdy);
    shop->setContentsMargins(0, 0, 0, 0);
    shop->addRow(QStringLiteral("单位名称："), edtopdj1);
    shop->addRow(QStringLiteral("单位电话："), edtopdj2);
    shop->addRow(QStringLiteral("单位地址："), edtopdj3);

    auto *printerForm = new QFormLayout;
    printerForm->addRow(QStringLiteral("选择打印方式"), comdyfs);
    printerForm->addRow(QStringLiteral("打印份数"), eddysl);
    auto *printerLayout = new QVBoxLayout(printerPage);
    printerLayout->addLayout(printerForm);
    printerLayout->addWidget(RBCHECK);
    printerLayout->addWidget(rbzjdy);
    printerLayout->addWidget(PLXPSZ);
    printerLayout->addWidget(plptdy);
    printerLayout->addStretch();
    pages->addTab(printerPage, QStringLiteral("打印机设置"));

    // 钱箱设置
    auto *drawerPage = new QWidget;
    RBqx = named(new QCheckBox(QStringLiteral("结帐完是否开钱箱"), drawerPage), "RBqx");
    CBQXLJFS = named(new QComboBox(drawerPage), "CBQXLJFS");
    CBQXLJFS->addItems(kDrawerModes);
    CBQXLJFS->setCurrentIndex(-1);
    QXJK = named(new QComboBox(drawerPage), "QXJK");
    QXJK->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4"),
                    QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    QXBTL = spin(drawerPage, "QXBTL", 9600);
    auto *drawerMemo = new QLabel(QStringLiteral("钱箱可以接在小票打印机的钱箱口上（由打印机驱动弹开），也可以直接接在电脑的并口或串口上。"
                                                 "接在串口上时请选择对应的连接口和拨特率。"),
                                  drawerPage);
    drawerMemo->setWordWrap(true);
    auto *drawerForm = new QFormLayout(drawerPage);
    drawerForm->addRow(RBqx);
    drawerForm->addRow(QStringLiteral("钱箱连接方式"), CBQXLJFS);
    drawerForm->addRow(QStringLiteral("连接口:"), QXJK);
    drawerForm->addRow(QStringLiteral("拨特率:"), QXBTL);
    drawerForm->addRow(drawerMemo);
    pages->addTab(drawerPage, QStringLiteral("钱箱设置"));

    // 顾客显示屏设置
    auto *displayPage = new QWidget;
    RBGX = named(new QCheckBox(QStringLiteral("开启顾客显示屏"), displayPage), "RBGX");
    GXJK = named(new QComboBox(displayPage), "GXJK");
    GXJK->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    GXJK->setCurrentIndex(-1);
    auto *displayForm = new QFormLayout(displayPage);
    displayForm->addRow(RBGX);
    displayForm->addRow(QStringLiteral("连接口:"), GXJK);
    pages->addTab(displayPage, QStringLiteral("顾客显示屏设置"));

    // 电子称设置
    auto *scalePage = new QWidget;
    RBDZC = named(new QCheckBox(QStringLiteral("启用电子称"), scalePage), "RBDZC");
    DZCBZW = named(new QLineEdit(QStringLiteral("SP"), scalePage), "DZCBZW");
    DZCBZWbeg = spin(scalePage, "DZCBZWbeg", 1);
    DZCBZWend = spin(scalePage, "DZCBZWend", 2);
    DZCspbmbeg = spin(scalePage, "DZCspbmbeg", 3);
    DZCspbmend = spin(scalePage, "DZCspbmend", 8);
    DZCzljebeg = spin(scalePage, "DZCzljebeg", 9);
    DZCzljeend = spin(scalePage, "DZCzljeend", 13);
    DZCzljexsw = spin(scalePage, "DZCzljexsw", 2);
    auto range = [&](const QString &title, QSpinBox *from, QSpinBox *to) {
        auto *box = new QGroupBox(title, scalePage);
        auto *row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QStringLiteral("起始位："), box));
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("终止位："), box));
        row->addWidget(to);
        return box;
    };
    auto *scaleLayout = new QVBoxLayout(scalePage);
    scaleLayout->addWidget(RBDZC);
    auto *mark = new QFormLayout;
    mark->addRow(QStringLiteral("标志："), DZCBZW);
    scaleLayout->addLayout(mark);
    scaleLayout->addWidget(range(QStringLiteral("标志位"), DZCBZWbeg, DZCBZWend));
    scaleLayout->addWidget(range(QStringLiteral("商品编码位"), DZCspbmbeg, DZCspbmend));
    auto *weight = range(QStringLiteral("重量（金额）位"), DZCzljebeg, DZCzljeend);
    weight->layout()->addWidget(new QLabel(QStringLiteral("小数位："), weight));
    weight->layout()->addWidget(DZCzljexsw);
    scaleLayout->addWidget(weight);
    auto *example = new QLabel(QStringLiteral("例：条码 SP01234567890 中，1-2 位“SP”为标志，3-8 位“012345”为商品编码，"
                                              "9-13 位“67890”带 2 位小数即重量 678.90。"),
                               scalePage);
    example->setWordWrap(true);
    scaleLayout->addWidget(example);
    scaleLayout->addStretch();
    pages->addTab(scalePage, QStringLiteral("电子称设置"));

    SBOK = named(new QPushButton(QStringLiteral("保存（Enter）"), this), "SBOK");
    SBCANCEL = named(new QPushButton(QStringLiteral("取消（Esc）"), this), "SBCANCEL");
    SBOK->setAutoDefault(false);
    SBCANCEL->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SBOK);
    buttons->addWidget(SBCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(comdyfs, &QComboBox::activated, this, guarded([this] { comdyfsClick(); }));
    connect(rbjk, &RadioGroup::clicked, this, guarded([this] { rbjkClick(); }));
    connect(SBOK, &QPushButton::clicked, this, guarded([this] { SBOKClick(); }));
    connect(SBCANCEL, &QPushButton::clicked, this, guarded([this] { SBCANCELClick(); }));

    // Enter saves and Esc cancels from every control; the copies take only 1 to 9.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
            (qobject_cast<QAbstractButton *>(w) && !qobject_cast<QPushButton *>(w)))
            w->installEventFilter(this);
    comdyfsClick();
}

void TFrmDysz::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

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
        if (watched == eddysl) {
            const QString t = key->text();
            if (key->key() == Qt::Key_Backspace)
                return true;
            if (!t.isEmpty() && t.at(0).isPrint() && !(t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('9')))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmDysz::comdyfsClick()
{
    const bool receipt = comdyfs->currentIndex() == 0;
    PLXPSZ->setVisible(receipt);
    plptdy->setVisible(!receipt);
}

void TFrmDysz::fillPorts(int interfaceIndex)
{
    Com_jk->clear();
    Com_jk->addItems(portItems(interfaceIndex));
    Com_jk->setCurrentIndex(0);
}

void TFrmDysz::rbjkClick() { fillPorts(qMax(0, rbjk->itemIndex())); }

void TFrmDysz::FormShow()
{
    const IniFile ini;
    auto text = [&](const QString &key, const QString &def) { return ini.readString(Sys, key, def); };

    const QString style = text(QStringLiteral("topdyfs"), comdyfs->currentText());
    if (!style.contains(QStringLiteral("小票")))
        comdyfs->setCurrentIndex(2);
    else if (!style.contains(QStringLiteral("自定义")))
        comdyfs->setCurrentIndex(0);
    else
        comdyfs->setCurrentIndex(1);
    comdyfsClick();

    auto setSpin = [&](QSpinBox *s, const QString &key) {
        bool ok = false;
        const int v = text(key, QString::number(s->value())).trimmed().toInt(&ok);
        if (ok)
            s->setValue(v);
    };
    auto setCombo = [&](QComboBox *c, const QString &key) { c->setCurrentIndex(c->findText(text(key, c->currentText()))); };
    RBDZC->setChecked(ini.readBool(Sys, QStringLiteral("RBDZC"), RBDZC->isChecked()));
    DZCBZW->setText(text(QStringLiteral("DZCBZW"), DZCBZW->text()));
    setSpin(DZCBZWbeg, QStringLiteral("DZCBZWbeg"));
    setSpin(DZCBZWend, QStringLiteral("DZCBZWend"));
    setSpin(DZCspbmbeg, QStringLiteral("DZCspbmbeg"));
    setSpin(DZCspbmend, QStringLiteral("DZCspbmend"));
    setSpin(DZCzljebeg, QStringLiteral("DZCzljebeg"));
    setSpin(DZCzljeend, QStringLiteral("DZCzljeend"));
    setSpin(DZCzljexsw, QStringLiteral("DZCzljexsw"));
    setCombo(GXJK, QStringLiteral("GXJK"));
    setCombo(QXJK, QStringLiteral("QXJK"));
    setSpin(QXBTL, QStringLiteral("QXBTL"));
    edtopdj1->setText(text(QStringLiteral("top1"), edtopdj1->text()));
    edtopdj2->setText(text(QStringLiteral("top2"), edtopdj2->text()));
    edtopdj3->setText(text(QStringLiteral("top3"), edtopdj3->text()));
    edtop1->setText(text(QStringLiteral("topdj1"), edtop1->text()));
    edtop2->setText(text(QStringLiteral("topdj2"), edtop2->text()));
    edtop3->setText(text(QStringLiteral("topdj3"), edtop3->text()));
    edtop4->setText(text(QStringLiteral("topdj4"), edtop4->text()));

    const QString drawer = text(QStringLiteral("QXLJFS"), CBQXLJFS->currentText());
    if (drawer.contains(QStringLiteral("LPT")))
        CBQXLJFS->setCurrentIndex(0);
    else if (!drawer.contains(QStringLiteral("USB")))
        CBQXLJFS->setCurrentIndex(1);
    else
        CBQXLJFS->setCurrentIndex(2);

    eddysl->setText(text(QStringLiteral("topdysl"), QStringLiteral("1")));
    RBCHECK->setChecked(ini.readBool(Sys, QStringLiteral("topdj5"), RBCHECK->isChecked()));
    RBgz->setChecked(ini.readBool(Sys, QStringLiteral("topdj6"), RBgz->isChecked()));
    RBqx->setChecked(ini.readBool(Sys, QStringLiteral("topdj7"), RBqx->isChecked()));
    RBGX->setChecked(ini.readBool(Sys, QStringLiteral("topdj8"), RBGX->isChecked()));
    RBDYHYJG->setChecked(ini.readBool(Sys, QStringLiteral("topdj12"), RBDYHYJG->isChecked()));
    rbzjdy->setChecked(ini.readBool(Sys, QStringLiteral("topzjdy"), rbzjdy->isChecked()));
    rbkd->setItemIndex(qBound(0, ini.readInteger(Sys, QStringLiteral("topdj9"), 0), 1));
    rbjk->setItemIndex(qBound(0, ini.readInteger(Sys, QStringLiteral("topdj10"), 0), 2));

    const QString port = text(QStringLiteral("topdj11"), Com_jk->currentText());
    int kind = 0;
    if (port.contains(QStringLiteral("LPT")))
        kind = 0;
    else if (port.contains(QStringLiteral("COM")))
        kind = 1;
    else if (port.contains(QStringLiteral("驱动打印")))
        kind = 2;
    fillPorts(kind);
    for (int i = 0; i < Com_jk->count(); ++i)
        if (portOf(Com_jk->itemText(i)) == port.trimmed() || Com_jk->itemText(i) == port) {
            Com_jk->setCurrentIndex(i);
            break;
        }

    pages->setCurrentIndex(0);
    SBOK->setFocus();
}

void TFrmDysz::SBOKClick()
{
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

    flag(QStringLiteral("RBDZC"), RBDZC->isChecked());
    text(QStringLiteral("DZCBZW"), DZCBZW->text());
    number(QStringLiteral("DZCBZWbeg"), DZCBZWbeg);
    number(QStringLiteral("DZCBZWend"), DZCBZWend);
    number(QStringLiteral("DZCspbmbeg"), DZCspbmbeg);
    number(QStringLiteral("DZCspbmend"), DZCspbmend);
    number(QStringLiteral("DZCzljebeg"), DZCzljebeg);
    number(QStringLiteral("DZCzljeend"), DZCzljeend);
    number(QStringLiteral("DZCzljexsw"), DZCzljexsw);
    text(QStringLiteral("GXJK"), GXJK->currentText());
    text(QStringLiteral("QXLJFS"), CBQXLJFS->currentText());
    text(QStringLiteral("QXJK"), QXJK->currentText());
    number(QStringLiteral("QXBTL"), QXBTL);
    text(QStringLiteral("topdysl"), eddysl->text(), QStringLiteral("1"));
    flag(QStringLiteral("topzjdy"), rbzjdy->isChecked());
    text(QStringLiteral("topdyfs"), comdyfs->currentText());
    text(QStringLiteral("topdj1"), edtop1->text());
    text(QStringLiteral("topdj2"), edtop2->text());
    text(QStringLiteral("topdj3"), edtop3->text());
    text(QStringLiteral("topdj4"), edtop4->text());
    flag(QStringLiteral("topdj5"), RBCHECK->isChecked());
    flag(QStringLiteral("topdj6"), RBgz->isChecked());
    flag(QStringLiteral("topdj7"), RBqx->isChecked());
    flag(QStringLiteral("topdj8"), RBGX->isChecked());
    flag(QStringLiteral("topdj12"), RBDYHYJG->isChecked());
    if (all || ini.readInteger(Sys, QStringLiteral("topdj9"), 0) != rbkd->itemIndex())
        ini.writeInteger(Sys, QStringLiteral("topdj9"), qMax(0, rbkd->itemIndex()));
    ini.writeInteger(Sys, QStringLiteral("topdj10"), qMax(0, rbjk->itemIndex()));
    ini.writeString(Sys, QStringLiteral("topdj11"), portOf(Com_jk->currentText()));
    text(QStringLiteral("top1"), edtopdj1->text());
    text(QStringLiteral("top2"), edtopdj2->text());
    text(QStringLiteral("top3"), edtopdj3->text());
    ini.sync();
    accept();
}

void TFrmDysz::SBCANCELClick() { reject(); }
