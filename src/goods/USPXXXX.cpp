#include "goods/USPXXXX.h"

#include "goods/goodsrules.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "widgets/controls.h"
#include "widgets/instances.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>

using goodsrules::GoodsKey;

namespace {

const QString Registered = QStringLiteral("商品登记成功！");
const QString Changed = QStringLiteral("商品修改成功！");
const QString SpecListed = QStringLiteral("该规格已在规格列表中");

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    return l;
}

// Only digits and the stop may be typed into a price; the full-width stops count as ".".
bool isPriceText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
}

QString stopsNormalised(QString text)
{
    text.replace(QChar(0x3002), QLatin1Char('.')); // 。
    text.replace(QChar(0xFF0E), QLatin1Char('.')); // ．
    text.replace(QChar(0x00A1), QLatin1Char('.')); // the first byte of a full-width stop
    return text;
}

}

TFrmSPXXXX::TFrmSPXXXX(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSPXXXX"));
    setWindowTitle(QStringLiteral("商品管理"));

    Com_number = named(new QLineEdit(this), "Com_number");
    Com_number->setMaxLength(30);
    Com_number->setToolTip(QStringLiteral("商品编码为自编码，可以用做商品内部编码 "));
    Com_productClass = named(new QComboBox(this), "Com_productClass");
    Com_productClass->setEditable(true);
    Com_productClass->setInsertPolicy(QComboBox::NoInsert);
    Com_productClass->lineEdit()->setMaxLength(goodsrules::CategoryNameLength);
    Com_product = named(new QLineEdit(this), "Com_product");
    Com_product->setMaxLength(30);

    RGGG = named(new QGroupBox(this), "RGGG");
    RGGGOne = named(new QRadioButton(QStringLiteral("该商品编码仅有一种规格"), RGGG), "RGGGOne");
    RGGGMany = named(new QRadioButton(QStringLiteral("该商品编码下有很多规格"), RGGG), "RGGGMany");
    m_specChoice = new QButtonGroup(this);
    m_specChoice->addButton(RGGGOne, 0);
    m_specChoice->addButton(RGGGMany, 1);
    RGGGOne->setChecked(true);
    auto *choiceLayout = new QHBoxLayout(RGGG);
    choiceLayout->addWidget(RGGGOne);
    choiceLayout->addWidget(RGGGMany);

    PLGG = named(new QWidget(this), "PLGG");
    Com_model = named(new QLineEdit(PLGG), "Com_model");
    Com_model->setMaxLength(30);
    auto *oneLayout = new QHBoxLayout(PLGG);
    oneLayout->setContentsMargins(0, 0, 0, 0);
    oneLayout->addWidget(label(QStringLiteral("规格(型号颜色)"), PLGG));
    oneLayout->addWidget(Com_model, 1);

    PLDZGG = named(new QWidget(this), "PLDZGG");
    EDNewGG = named(new QLineEdit(PLDZGG), "EDNewGG");
    EDNewGG->setMaxLength(30);
    LBGG = named(new QListWidget(PLDZGG), "LBGG");
    btnadd = named(new QPushButton(QStringLiteral("增加规格(F2)"), PLDZGG), "btnadd");
    BtnEdit = named(new QPushButton(QStringLiteral("修改规格(F3)"), PLDZGG), "BtnEdit");
    BtnDel = named(new QPushButton(QStringLiteral("删除规格(F4)"), PLDZGG), "BtnDel");
    YYPlgg = named(new QGroupBox(QStringLiteral("已有商品规格列表"), PLDZGG), "YYPlgg");
    YYLbgg = named(new QListWidget(YYPlgg), "YYLbgg");
    (new QVBoxLayout(YYPlgg))->addWidget(YYLbgg);
    // Six specs show at once; more scroll.
    for (QListWidget *list : {LBGG, YYLbgg})
        list->setMaximumHeight(list->fontMetrics().lineSpacing() * 6 + 2 * list->frameWidth() + 4);
    auto *entry = new QVBoxLayout;
    entry->addWidget(label(QStringLiteral("录入新商品规格"), PLDZGG));
    entry->addWidget(EDNewGG);
    entry->addWidget(LBGG);
    auto *specButtons = new QVBoxLayout;
    specButtons->addWidget(btnadd);
    specButtons->addWidget(BtnEdit);
    specButtons->addWidget(BtnDel);
    specButtons->addStretch();
    auto *manyLayout = new QHBoxLayout(PLDZGG);
    manyLayout->setContentsMargins(0, 0, 0, 0);
    manyLayout->addLayout(entry, 1);
    manyLayout->addLayout(specButtons);
    manyLayout->addWidget(YYPlgg, 1);

    Label_cgdj = named(label(QStringLiteral("进货单价"), this), "Label_cgdj");
    Edcgdj = named(new QLineEdit(this), "Edcgdj");
    Edcgdj->setMaxLength(10);
    m_xsdjLabel = label(QStringLiteral("销售单价"), this);
    Edxsdj = named(new QLineEdit(this), "Edxsdj");
    Edxsdj->setMaxLength(10);
    Com_numbernbbm = named(new QLineEdit(this), "Com_numbernbbm");
    Com_numbernbbm->setMaxLength(20);
    Com_Ghs = named(new QComboBox(this), "Com_Ghs");
    Com_Ghs->setEditable(true);
    Com_Ghs->setInsertPolicy(QComboBox::NoInsert);
    Com_Ghs->lineEdit()->setMaxLength(20);
    memo_rk = named(new QPlainTextEdit(this), "memo_rk");
    memo_rk->setTabChangesFocus(true);
    memo_rk->setMaximumHeight(60);
    RBLXBC = named(new QCheckBox(QStringLiteral("连续增加商品（按“增加(F5)”按钮此窗口不关闭，继续增加下一商品）"), this),
                   "RBLXBC");
    SBSAVE = named(new QPushButton(QStringLiteral("增加（F5）"), this), "SBSAVE");
    sbexit = named(new QPushButton(QStringLiteral("退出（ESC）"), this), "sbexit");

    // The upper and lower fields in two grids around the spec panels, so that a hidden
    // panel leaves no gap; every caption has the width of the widest, so that the fields of
    // the grids and of the one-spec panel line up.
    const auto grid = [this](const QList<QPair<QWidget *, QWidget *>> &rows) {
        auto *g = new QGridLayout;
        for (int r = 0; r < rows.size(); ++r) {
            g->addWidget(rows[r].first, r, 0);
            g->addWidget(rows[r].second, r, 1);
        }
        return g;
    };
    QLabel *specLabel = PLGG->findChild<QLabel *>();
    const QList<QLabel *> captions{label(QStringLiteral("商品编码（条形码）"), this), label(QStringLiteral("商品大类（必填）"), this),
                                   label(QStringLiteral("商品名称（必填）"), this),   Label_cgdj,
                                   m_xsdjLabel,
                                   label(QStringLiteral("商品内部编码"), this),       label(QStringLiteral("生产商"), this),
                                   label(QStringLiteral("备注"), this),               specLabel};
    int captionWidth = 0;
    for (QLabel *c : captions)
        captionWidth = std::max(captionWidth, c->sizeHint().width());
    for (QLabel *c : captions)
        c->setFixedWidth(captionWidth);
    QGridLayout *upper = grid({{captions[0], Com_number}, {captions[1], Com_productClass}, {captions[2], Com_product}});
    QGridLayout *lower = grid({{Label_cgdj, Edcgdj},
                               {m_xsdjLabel, Edxsdj},
                               {captions[5], Com_numbernbbm},
                               {captions[6], Com_Ghs},
                               {captions[7], memo_rk}});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SBSAVE);
    buttons->addWidget(sbexit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(RGGG);
    layout->addWidget(PLGG);
    layout->addWidget(PLDZGG);
    layout->addLayout(lower);
    layout->addStretch(); // room gained by hiding a spec panel falls below the fields
    layout->addWidget(RBLXBC);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    for (QPushButton *b : {btnadd, BtnEdit, BtnDel, SBSAVE, sbexit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    BtnEdit->setEnabled(false);
    BtnDel->setEnabled(false);
    YYPlgg->hide();
    PLDZGG->hide();

    const QList<QWidget *> inputs{Com_number, Com_productClass, Com_productClass->lineEdit(), Com_product, RGGGOne,
                                  RGGGMany, Com_model, EDNewGG, LBGG, YYLbgg, btnadd, BtnEdit, BtnDel, Edcgdj, Edxsdj,
                                  Com_numbernbbm, Com_Ghs, Com_Ghs->lineEdit(), memo_rk, RBLXBC, SBSAVE, sbexit};
    for (QWidget *w : inputs)
        w->installEventFilter(this);

    connect(m_specChoice, &QButtonGroup::idClicked, this, guarded([this] { RGGGClick(); }));
    connect(btnadd, &QPushButton::clicked, this, guarded([this] { btnaddClick(); }));
    connect(BtnEdit, &QPushButton::clicked, this, guarded([this] { BtnEditClick(); }));
    connect(BtnDel, &QPushButton::clicked, this, guarded([this] { BtnDelClick(); }));
    connect(SBSAVE, &QPushButton::clicked, this, guarded([this] { SBSAVEClick(); }));
    connect(sbexit, &QPushButton::clicked, this, guarded([this] { sbexitClick(); }));
    connect(LBGG, &QListWidget::itemSelectionChanged, this, guarded([this] { updateSpecButtons(); }));
    connect(LBGG, &QListWidget::itemClicked, this, guarded([this] { updateSpecButtons(); }));
    connect(YYLbgg, &QListWidget::itemClicked, this, guarded([this] { updateSpecButtons(); }));

    // Continuous adding starts unticked with every start of the program; within it the box
    // keeps its state from one showing to the next.
    RBLXBC->setChecked(false);
}

TFrmSPXXXX::~TFrmSPXXXX() = default;

TFrmSPXXXX &TFrmSPXXXX::instance() { return instances::get<TFrmSPXXXX>(); }

void TFrmSPXXXX::resetInstance() { instances::drop<TFrmSPXXXX>(); }

// ---- opening -------------------------------------------------------------------------

void TFrmSPXXXX::prepareAdd()
{
    EditMode = 0;
    PLGG->show();
    RGGG->show();
    PLDZGG->show();
    setSpecChoice(0);
}

void TFrmSPXXXX::prepareEdit()
{
    EditMode = 1;
    setSpecChoice(0);
    PLGG->show();
    RGGG->hide();
    PLDZGG->hide();
}

int TFrmSPXXXX::openForAdd(const QString &category, const QString &nextInnerCode, bool hidePurchasePrice)
{
    prepareAdd();
    NextInnerCode = nextInnerCode;
    HidePurchasePrice = hidePurchasePrice;
    Com_productClass->setEditText(category);
    return ui::runModal(*this);
}

bool TFrmSPXXXX::fillFromRow(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 采购单价, 销售单价, "
                                          "生产商, 备注 FROM spxx WHERE ID = ?"),
                           {id});
    if (!q.next())
        return false;
    EditRowId = id;
    Com_productClass->setEditText(q.value(0).toString());
    Com_product->setText(q.value(1).toString());
    Com_model->setText(q.value(2).toString());
    Com_number->setText(q.value(3).toString());
    Com_numbernbbm->setText(q.value(4).toString());
    Edcgdj->setText(Numbers::floatToText(q.value(5).toDouble()));
    Edxsdj->setText(Numbers::floatToText(q.value(6).toDouble()));
    Com_Ghs->setEditText(q.value(7).toString());
    memo_rk->setPlainText(q.value(8).toString());
    return true;
}

int TFrmSPXXXX::openForEdit(qint64 id, bool hidePurchasePrice)
{
    if (!fillFromRow(id))
        return QDialog::Rejected;
    HidePurchasePrice = hidePurchasePrice;
    prepareEdit();
    return ui::runModal(*this);
}

void TFrmSPXXXX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmSPXXXX::FormShow()
{
    YYPlgg->hide();
    YYLbgg->clear();
    m_lastSaveText.clear();
    EDNewGG->clear();
    if (EditMode == 0) {
        RBLXBC->show();
        SBSAVE->setText(QStringLiteral("增加（F5）"));
        Com_product->clear();
        Com_model->clear();
        Com_number->clear();
        Edcgdj->clear();
        Edxsdj->clear();
        LBGG->clear();
        Com_Ghs->setEditText(QString());
        memo_rk->clear();
        Com_numbernbbm->setText(NextInnerCode);
    } else {
        SBSAVE->setText(QStringLiteral("修改（F5）"));
        RBLXBC->hide();
    }
    Edcgdj->setVisible(!HidePurchasePrice);
    Label_cgdj->setVisible(!HidePurchasePrice);
    updateSpecButtons();
    fillChoices();
    fitHeight();
    Com_number->setFocus();
}

void TFrmSPXXXX::fitHeight()
{
    // The panels shown differ from one use to the next: the window takes the height they need.
    if (QLayout *l = layout())
        l->activate();
    resize(width(), sizeHint().height());
}

void TFrmSPXXXX::fillChoices()
{
    const QString category = Com_productClass->currentText();
    Com_productClass->clear();
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类 FROM spdlxx WHERE 商品大类 <> ? GROUP BY 商品大类"),
                           {QString::fromUtf8(goodsrules::RootCategoryName)});
    while (q.next())
        Com_productClass->addItem(q.value(0).toString());
    Com_productClass->setEditText(category);

    const QString maker = Com_Ghs->currentText();
    Com_Ghs->clear();
    QSqlQuery m = db::exec(QStringLiteral("SELECT 生产商 FROM spxx WHERE IFNULL(生产商, '') <> '' GROUP BY 生产商"));
    while (m.next())
        Com_Ghs->addItem(m.value(0).toString());
    Com_Ghs->setEditText(maker);
}

// ---- the spec choice --------------------------------------------------------

int TFrmSPXXXX::specChoice() const { return RGGGMany->isChecked() ? 1 : 0; }

void TFrmSPXXXX::setSpecChoice(int choice)
{
    (choice == 1 ? RGGGMany : RGGGOne)->setChecked(true);
    RGGGClick();
}

void TFrmSPXXXX::RGGGClick()
{
    if (specChoice() == 0) {
        PLGG->show();
        PLDZGG->hide();
    } else {
        PLDZGG->show();
        PLGG->hide();
        EDNewGG->setFocus();
    }
    if (isVisible())
        fitHeight();
}

QStringList TFrmSPXXXX::specList() const
{
    QStringList out;
    for (int i = 0; i < LBGG->count(); ++i)
        out << LBGG->item(i)->text();
    return out;
}

bool TFrmSPXXXX::specListed(const QString &spec) const
{
    // As the goods table compares them: without regard to case.
    return specList().contains(spec, Qt::CaseInsensitive);
}

bool TFrmSPXXXX::severalSpecs() const { return !RGGG->isHidden() && specChoice() == 1; }

void TFrmSPXXXX::updateSpecButtons()
{
    const bool selected = LBGG->currentItem() && LBGG->currentItem()->isSelected();
    BtnEdit->setEnabled(selected);
    BtnDel->setEnabled(selected);
}

void TFrmSPXXXX::btnaddClick()
{
    const QString spec = EDNewGG->text().trimmed();
    if (specListed(spec)) {
        refuse(SpecListed);
        return;
    }
    LBGG->addItem(spec);
    EDNewGG->clear();
    EDNewGG->setFocus();
}

void TFrmSPXXXX::BtnEditClick()
{
    QListWidgetItem *item = LBGG->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString spec = EDNewGG->text().trimmed();
    if (specListed(spec)) {
        refuse(SpecListed);
        return;
    }
    item->setText(spec);
}

void TFrmSPXXXX::BtnDelClick()
{
    QListWidgetItem *item = LBGG->currentItem();
    if (!item || !item->isSelected())
        return;
    delete LBGG->takeItem(LBGG->row(item));
    LBGG->clearSelection();
    updateSpecButtons();
}

// ---- code entry ----------------------------------------------------------------------

void TFrmSPXXXX::Com_numberEnter()
{
    const QString code = Com_number->text().trimmed();
    if (code.isEmpty())
        return;
    if (EditMode == 1) {
        Com_productClass->setFocus();
        return;
    }
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 采购单价, 销售单价, 生产商, 备注 "
                                          "FROM spxx WHERE 商品编码 = ? ORDER BY ID"),
                           {code});
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < 7; ++i)
            r << q.value(i);
        rows << r;
    }
    YYLbgg->clear();
    LBGG->clear();
    if (rows.isEmpty()) {
        YYPlgg->hide();
        setSpecChoice(0);
        Com_product->clear();
        Com_model->clear();
        Edcgdj->clear();
        Edxsdj->clear();
        Com_Ghs->setEditText(QString());
        memo_rk->clear();
        Com_productClass->setFocus();
        updateSpecButtons();
        return;
    }
    Com_productClass->setEditText(rows.first()[0].toString());
    Com_product->setText(rows.first()[1].toString());
    if (rows.size() == 1) {
        YYPlgg->hide();
        setSpecChoice(0);
        Com_model->setText(rows.first()[2].toString());
        Com_model->setFocus();
    } else {
        YYPlgg->show();
        setSpecChoice(1);
        Com_model->clear();
        for (const QVariantList &r : rows)
            YYLbgg->addItem(r[2].toString());
    }
    const QVariantList &last = rows.last();
    Edcgdj->setText(Numbers::floatToText(last[3].toDouble()));
    Edxsdj->setText(Numbers::floatToText(last[4].toDouble()));
    Com_Ghs->setEditText(last[5].toString());
    memo_rk->setPlainText(last[6].toString());
    updateSpecButtons();
}

// ---- save ----------------------------------------------------------------------------

void TFrmSPXXXX::refuse(const QString &text, QWidget *focus)
{
    ui::showMessage(text, QString(), this);
    if (focus)
        focus->setFocus();
}

void TFrmSPXXXX::SBSAVEClick()
{
    IniFile ini;
    ini.writeIfChanged(QStringLiteral("Sys"), QStringLiteral("lxbc"), RBLXBC->isChecked());
    ini.sync();

    const QString typedSpec = EDNewGG->text();
    if (!typedSpec.isEmpty() && !specListed(typedSpec.trimmed())) {
        refuse(QStringLiteral("录入的新商品规格:") + typedSpec +
               QStringLiteral("尚未增加到左边的规格列表中，请先按\"增加规格\"按钮！"));
        return;
    }
    const bool several = severalSpecs();
    if (several && LBGG->count() == 0) {
        refuse(QStringLiteral("规格列表中还没有规格，请先录入新商品规格并按\"增加规格\"按钮！"), EDNewGG);
        return;
    }
    const QString category = Com_productClass->currentText().trimmed();
    const QString name = Com_product->text().trimmed();
    const QString code = Com_number->text().trimmed();
    if (category.isEmpty()) {
        refuse(QStringLiteral("商品大类不能为空！"));
        return;
    }
    if (name.isEmpty()) {
        refuse(QStringLiteral("商品名称不能为空！"));
        return;
    }
    if (code.isEmpty()) {
        refuse(QStringLiteral("商品编码不能为空！"));
        return;
    }
    if (Edcgdj->text().trimmed().isEmpty())
        Edcgdj->setText(QStringLiteral("0"));
    if (Edxsdj->text().trimmed().isEmpty())
        Edxsdj->setText(QStringLiteral("0"));
    const std::optional<double> purchasePrice = Numbers::parse(Edcgdj->text());
    if (!purchasePrice) {
        refuse(QStringLiteral("采购单价输入有误,应为合法的数字值"), Edcgdj);
        return;
    }
    const std::optional<double> salePrice = Numbers::parse(Edxsdj->text());
    if (!salePrice) {
        refuse(QStringLiteral("销售单价输入有误,应为合法的数字值"), Edxsdj);
        return;
    }
    if (Com_numbernbbm->text().trimmed().isEmpty())
        Com_numbernbbm->setText(Com_number->text());
    const QString internalCode = Com_numbernbbm->text().trimmed();

    // The row being edited never counts against itself, so one other row is one too many.
    const std::optional<qint64> edited = EditMode == 1 ? std::optional<qint64>(EditRowId) : std::nullopt;
    QStringList specs;
    if (several) {
        for (const QString &s : specList())
            specs << s.trimmed();
    } else {
        specs << Com_model->text().trimmed();
    }
    for (const QString &spec : specs) {
        if (goodsrules::countSameKey({category, name, spec, code}, edited) > 0) {
            refuse(QStringLiteral("该商品(名称:") + name + QStringLiteral(" 规格:") + spec + QStringLiteral(")已登记存在！"));
            return;
        }
    }
    if (goodsrules::countCodeHeldElsewhere(code, category, name, edited) > 0) {
        refuse(QStringLiteral("该商品编码已存在！"));
        Com_number->clear();
        return;
    }
    if (goodsrules::countInternalCodeHeldElsewhere(internalCode, category, name, edited) > 0) {
        refuse(QStringLiteral("该商品内部编码已存在！"));
        Com_numbernbbm->clear();
        return;
    }

    const QString maker = Com_Ghs->currentText().trimmed();
    const QString note = memo_rk->toPlainText();
    try {
        db::Transaction tx;
        goodsrules::ensureCategory(category);
        if (EditMode == 1) {
            QSqlQuery old = db::exec(QStringLiteral("SELECT IFNULL(商品大类, ''), IFNULL(商品名称, ''), IFNULL(商品规格, ''), "
                                                    "IFNULL(商品编码, '') FROM spxx WHERE ID = ?"),
                                     {EditRowId});
            if (!old.next())
                throw DbError(QStringLiteral("商品记录已不存在"));
            const GoodsKey from{old.value(0).toString(), old.value(1).toString(), old.value(2).toString(),
                                old.value(3).toString()};
            const GoodsKey to{category, name, specs.first(), code};
            db::exec(QStringLiteral("UPDATE spxx SET 商品大类 = ?, pid = '1', 商品名称 = ?, 商品规格 = ?, 商品编码 = ?, "
                                    "商品内部编码 = ?, 采购单价 = ?, 销售单价 = ?, 生产商 = ?, 备注 = ? WHERE ID = ?"),
                     {category, name, to.spec, code, internalCode, *purchasePrice, *salePrice, maker, note, EditRowId});
            goodsrules::carryGoodsKey(from, to, EditRowId);
        } else {
            for (const QString &spec : specs)
                db::exec(QStringLiteral("INSERT INTO spxx (商品大类, pid, 商品名称, 商品规格, 商品编码, 商品内部编码, "
                                        "采购单价, 销售单价, 生产商, 备注) VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {category, name, spec, code, internalCode, *purchasePrice, *salePrice, maker, note});
        }
        tx.commit();
    } catch (const DbError &) {
        refuse(QStringLiteral("数据处理失败！"));
        return;
    }
    m_lastSaveText = EditMode == 1 ? Changed : Registered;
    Q_EMIT goodsSaved();

    if (EditMode == 0) {
        SavedCode = code;
        SavedCategory = category;
        SavedSpec = specs.first();
    }
    if (EditMode == 0 && RBLXBC->isChecked()) {
        Com_product->clear();
        Com_model->clear();
        Edcgdj->clear();
        Edxsdj->clear();
        LBGG->clear();
        Com_Ghs->setEditText(QString());
        memo_rk->clear();
        YYPlgg->hide();
        YYLbgg->clear();
        Com_number->clear();
        Com_numbernbbm->setText(goodsrules::NextInternalCode(5));
        fillChoices(); // a category or maker just added is offered for the next item
        updateSpecButtons();
        Com_number->setFocus();
    } else {
        accept();
    }
    ui::showMessage(m_lastSaveText, QString(), this);
    EDNewGG->clear();
}

void TFrmSPXXXX::sbexitClick()
{
    if (m_lastSaveText != Registered) {
        SavedCode.clear();
        SavedCategory.clear();
        SavedSpec.clear();
    }
    QDialog::reject();
}

void TFrmSPXXXX::reject() { sbexitClick(); }

// ---- keys ----------------------------------------------------------------------------

void TFrmSPXXXX::focusNextAfter(QWidget *current)
{
    const QList<QWidget *> order{Com_productClass, Com_product, Com_model, Edcgdj, Edxsdj,
                                 Com_numbernbbm,   Com_Ghs,     memo_rk,   Com_number};
    const int at = order.indexOf(current);
    if (at < 0)
        return;
    for (int step = 1; step <= order.size(); ++step) {
        QWidget *next = order[(at + step) % order.size()];
        if (next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus();
            return;
        }
    }
}

bool TFrmSPXXXX::filterPriceKey(QLineEdit *edit, QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (im->commitString().isEmpty())
            return false;
        const QString text = stopsNormalised(im->commitString());
        if (isPriceText(text))
            edit->insert(text);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Backspace, Delete, arrows and the other editing keys
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString typed = stopsNormalised(text);
    if (typed != text && isPriceText(typed)) {
        edit->insert(typed);
        return true;
    }
    return !isPriceText(typed);
}

bool TFrmSPXXXX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edcgdj || watched == Edxsdj) {
        if (filterPriceKey(static_cast<QLineEdit *>(watched), event))
            return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    auto clickIfOffered = [this](QPushButton *b) {
        if (b->isVisibleTo(this) && b->isEnabled())
            b->click();
    };
    switch (key->key()) {
    case Qt::Key_F2:
        clickIfOffered(btnadd);
        return true;
    case Qt::Key_F3:
        clickIfOffered(BtnEdit);
        return true;
    case Qt::Key_F4:
        clickIfOffered(BtnDel);
        return true;
    case Qt::Key_F5:
        clickIfOffered(SBSAVE);
        return true;
    case Qt::Key_Escape:
        sbexit->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget *w = qobject_cast<QWidget *>(watched);
        if (w == Com_productClass->lineEdit())
            w = Com_productClass;
        else if (w == Com_Ghs->lineEdit())
            w = Com_Ghs;
        if (w == Com_number) {
            guard::run([this] { Com_numberEnter(); });
            return true;
        }
        if (w == Com_productClass || w == Com_product || w == Com_model || w == Edcgdj || w == Edxsdj ||
            w == Com_numbernbbm || w == Com_Ghs || w == memo_rk) {
            focusNextAfter(w);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
