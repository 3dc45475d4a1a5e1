#include "goods/purchasepage.h"

#include "core/OLEExpExcel.h"
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/USPXX.h"
#include "goods/USPXXXX.h"
#include "goods/Uwldw.h"
#include "goods/UCGHK.h"
#include "goods/amountkeys.h"
#include "goods/goodsrules.h"
#include "goods/partners.h"
#include "goods/purchasing.h"
#include "goods/stock.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "widgets/controls.h"
#include "widgets/goodscascade.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString NoRightShort = QStringLiteral("您无此权限。");
const QString Failed = QStringLiteral("数据处理失败！");
const QString Offset = QStringLiteral("抵扣欠款");
const QString NoOffset = QStringLiteral("不抵扣欠款");
const QString ReturnQuantity = QStringLiteral("退货数量");

const QString PurchaseLayout = QStringLiteral("cgjhcolumn.ini");
const QString ReturnLayout = QStringLiteral("cgthcolumn.ini");

const QString PurchaseColumns = QStringLiteral(
    "SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 进货日期, 入库数量 AS 进货数量, 入库单价 AS 进货单价, "
    "合计, 已付金额, 欠款金额, 供货商, 入库人 AS 进货人, 备注 FROM ypRk WHERE (1=1)");
const QString ReturnColumns = QStringLiteral(
    "SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 退货日期, abs(入库数量) AS 退货数量, 入库单价 AS 退货单价, "
    "abs(合计) AS 退货合计, 已付金额, 欠款金额, 供货商, 入库人 AS 退货人, 入库数量, 合计, 单据号, 备注 FROM ypRk WHERE 入库数量 < 0");
const QString ListOrder = QStringLiteral(" ORDER BY ID DESC, 入库日期 DESC");

QToolButton *menuButton(const QString &caption, const char *name, QMenu *menu, QWidget *parent)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QAction *menuItem(QMenu *menu, const QString &caption, const char *name)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QString numberText(const QVariant &v) { return v.isNull() ? QString() : Numbers::floatToText(v.toDouble()); }
QString absText(const QVariant &v) { return v.isNull() ? QString() : Numbers::floatToText(qAbs(v.toDouble())); }
QString debtText(double v) { return Numbers::floatToText(Numbers::roundTo(v, 6)); }

// A number the field needs: typed as the counter staff type it, and never below 0 (returns
// are entered as positive numbers and stored with their signs).
std::optional<double> amountOf(const QLineEdit *edit)
{
    const std::optional<double> v = Numbers::parse(edit->text());
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

// A number still being typed ("" or a lone stop) counts as no number yet, not as a wrong one.
bool stillTyping(const QLineEdit *edit)
{
    const QString t = Numbers::normaliseTyped(edit->text());
    return t.isEmpty() || t == QLatin1String(".");
}

QDate dateOf(const QVariant &v)
{
    const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Clock::today();
}

// The supplier box: opening its list may first bring all suppliers back.
class SupplierBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            guard::run(beforePopup);
        QComboBox::showPopup();
    }
};

void setItemsKeepingText(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}

struct PurchasePage::Entry {
    QString quantityText;
    double price = 0;
    double quantity = 0;
    double total = 0;
    double paid = 0;
    Money debt; // total − paid: the line's debt, or a return's offset
};

PurchasePage *PurchasePage::of(TFrm_shopmanage &main) { return main.findChild<PurchasePage *>(QStringLiteral("PurchasePage")); }

PurchasePage::PurchasePage(TFrm_shopmanage &main, QWidget &page) : QWidget(&page), m_main(main)
{
    setObjectName(QStringLiteral("PurchasePage"));
    auto *pageLayout = new QVBoxLayout(&page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    // ---- entry ---------------------------------------------------------------------------
    spSkinGroupBox12 = named(new QGroupBox(QStringLiteral("采购进货"), this), "spSkinGroupBox12");
    QWidget *g = spSkinGroupBox12;
    Com_number = named(new QComboBox(g), "Com_number");
    Com_number->setEditable(true);
    Com_number->setInsertPolicy(QComboBox::NoInsert);
    Com_number->setCompleter(nullptr);
    Com_number->addItems({QStringLiteral("-----新添商品----"), QStringLiteral("---选择已登记商品--")});
    Com_number->setCurrentIndex(-1);
    Com_number->setEditText(QString());
    Com_number->lineEdit()->setMaxLength(30);
    Com_number->setMinimumContentsLength(14);
    Com_productClass = named(new QLabel(g), "Com_productClass");
    Com_product = named(new QLabel(g), "Com_product");
    for (QLabel *l : {Com_productClass, Com_product}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(120);
    }
    Com_model = named(new QComboBox(g), "Com_model");
    BTNCGFINDCODE = commandButton("BTNCGFINDCODE", QStringLiteral("选择商品(F2)"), g);
    Btnaddxsp = commandButton("Btnaddxsp", QStringLiteral("新添商品(F3)"), g);
    labkccg = named(new QLabel(g), "labkccg");
    Edit_productcount = named(new QLineEdit(QStringLiteral("1"), g), "Edit_productcount");
    Edit_productcount->setMaxLength(10);
    Edit_productmoney = named(new QLineEdit(g), "Edit_productmoney");
    Edit_productmoney->setMaxLength(10);
    Edit_sum = named(new QLineEdit(g), "Edit_sum");
    Edit_sumYF = named(new QLineEdit(g), "Edit_sumYF");
    Edit_sumYF->setMaxLength(20);
    cgqkje = named(new QLabel(QStringLiteral("0"), g), "cgqkje");
    cgdkqk = commandButton("cgdkqk", Offset, g);
    cgdkqk->hide();
    Labghsqkje = named(new QLabel(g), "Labghsqkje");
    Labghsqkje->setStyleSheet(QStringLiteral("color: red"));
    Edit_Date = named(new QDateEdit(Clock::today(), g), "Edit_Date");
    Edit_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit_Date->setCalendarPopup(true);
    auto *supplierBox = named(new SupplierBox(g), "Com_Ghs");
    Com_Ghs = supplierBox;
    Com_Ghs->setEditable(true);
    Com_Ghs->setInsertPolicy(QComboBox::NoInsert);
    Com_Ghs->lineEdit()->setMaxLength(20);
    Com_Ghs->setMinimumContentsLength(14);
    m_matches = new QStringListModel(this);
    m_completer = new QCompleter(m_matches, this);
    m_completer->setObjectName(QStringLiteral("Com_GhsMatches"));
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The page opens and closes the list of matches itself: a completer owned by the line
    // edit would open it again after every key, even on a full match.
    Com_Ghs->setCompleter(nullptr);
    m_completer->setWidget(Com_Ghs->lineEdit());
    spSkinButton15 = commandButton("spSkinButton15", QStringLiteral("新添供货商"), g);
    BTGHSGL = commandButton("BTGHSGL", QStringLiteral("供货商管理"), g);
    Com_jhr = named(new StaffCombo(g), "Com_jhr");
    memo_rk = named(new QPlainTextEdit(g), "memo_rk");
    memo_rk->setMaximumHeight(44);
    memo_rk->setTabChangesFocus(true);

    spSkinLabel5 = named(new QLabel(QStringLiteral("进货数量"), g), "spSkinLabel5");
    spSkinLabel4 = named(new QLabel(QStringLiteral("进货单价"), g), "spSkinLabel4");
    spSkinLabel6 = named(new QLabel(QStringLiteral("合计"), g), "spSkinLabel6");
    lcgyf = named(new QLabel(QStringLiteral("已付金额"), g), "lcgyf");
    lcgqk = named(new QLabel(QStringLiteral("欠款金额"), g), "lcgqk");
    spSkinLabel3 = named(new QLabel(QStringLiteral("进货日期"), g), "spSkinLabel3");
    spSkinLabel34 = named(new QLabel(QStringLiteral("供货商"), g), "spSkinLabel34");
    spSkinLabel50 = named(new QLabel(QStringLiteral("进货人"), g), "spSkinLabel50");
    spSkinLabel7 = named(new QLabel(QStringLiteral("备注"), g), "spSkinLabel7");

    {
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(2);
        int c = 0;
        grid->addWidget(new QLabel(QStringLiteral("商品编码（必填）"), g), 0, c);
        grid->addWidget(Com_number, 1, c++);
        grid->addWidget(new QLabel(QStringLiteral("商品大类"), g), 0, c);
        grid->addWidget(Com_productClass, 1, c++);
        grid->addWidget(new QLabel(QStringLiteral("商品名称"), g), 0, c);
        grid->addWidget(Com_product, 1, c++);
        grid->addWidget(new QLabel(QStringLiteral("规格(型号颜色)"), g), 0, c);
        grid->addWidget(Com_model, 1, c++);
        grid->addWidget(BTNCGFINDCODE, 0, c);
        grid->addWidget(Btnaddxsp, 1, c++);
        grid->addWidget(labkccg, 0, c, 2, 1);
        c = 0;
        grid->addWidget(spSkinLabel5, 2, c);
        grid->addWidget(Edit_productcount, 3, c++);
        grid->addWidget(spSkinLabel4, 2, c);
        grid->addWidget(Edit_productmoney, 3, c++);
        grid->addWidget(spSkinLabel6, 2, c);
        grid->addWidget(Edit_sum, 3, c++);
        grid->addWidget(lcgyf, 2, c);
        grid->addWidget(Edit_sumYF, 3, c++);
        grid->addWidget(lcgqk, 2, c);
        auto *debt = new QHBoxLayout;
        debt->addWidget(cgqkje, 1);
        debt->addWidget(cgdkqk);
        grid->addLayout(debt, 3, c++);
        grid->addWidget(Labghsqkje, 2, c, 2, 1);
        c = 0;
        grid->addWidget(spSkinLabel34, 4, c);
        grid->addWidget(Com_Ghs, 5, c++);
        grid->addWidget(spSkinButton15, 4, c);
        grid->addWidget(BTGHSGL, 5, c++);
        grid->addWidget(spSkinLabel3, 4, c);
        grid->addWidget(Edit_Date, 5, c++);
        grid->addWidget(spSkinLabel50, 4, c);
        grid->addWidget(Com_jhr, 5, c++);
        grid->addWidget(spSkinLabel7, 4, c);
        grid->addWidget(memo_rk, 5, c, 1, 2);
        // The fields share the width; the stock and debt texts keep a column of their own,
        // so the fields do not move when those texts come and go.
        for (int column = 0; column < 5; ++column)
            grid->setColumnStretch(column, 1);
        const int owed = fontMetrics().horizontalAdvance(QStringLiteral("该供货商累计欠款：0000000.00")) + 8;
        grid->setColumnMinimumWidth(5, owed);
        Labghsqkje->setWordWrap(true);
    }

    // ---- commands ------------------------------------------------------------------------
    spSkinPanel16 = named(new QWidget(this), "spSkinPanel16");
    QWidget *p = spSkinPanel16;
    Button_in = commandButton("Button_in", QStringLiteral("增加(F5)"), p);
    BtnEditRK = commandButton("BtnEditRK", QStringLiteral("修改(F6)"), p);
    Button_del = commandButton("Button_del", QStringLiteral("删除(F4)"), p);
    BtnEditRK->setEnabled(false);
    Button_del->setEnabled(false);
    Button_find = commandButton("Button_find", QStringLiteral("查询(F8)"), p);

    POPCGJL = named(new QMenu(p), "POPCGJL");
    qbcgjl = menuItem(POPCGJL, QStringLiteral("全部记录"), "qbcgjl");
    jrcgjl = menuItem(POPCGJL, QStringLiteral("今日记录"), "jrcgjl");
    bycgjl = menuItem(POPCGJL, QStringLiteral("本月记录"), "bycgjl");
    bncgjk = menuItem(POPCGJL, QStringLiteral("本年记录"), "bncgjk");
    sycgjl = menuItem(POPCGJL, QStringLiteral("上月记录"), "sycgjl");
    qncgjl = menuItem(POPCGJL, QStringLiteral("去年记录"), "qncgjl");
    POPCGJL->addSeparator();
    cgmrfw = menuItem(POPCGJL, QStringLiteral("设置采购界面默认显示记录范围"), "cgmrfw");
    periodItems = new QActionGroup(this);
    const QList<QAction *> periods{qbcgjl, jrcgjl, bycgjl, bncgjk, sycgjl, qncgjl};
    for (int i = 0; i < periods.size(); ++i) {
        periods[i]->setCheckable(true);
        periodItems->addAction(periods[i]);
        connect(periods[i], &QAction::triggered, this, guarded([this, i] { loadPeriod(i); }));
    }
    But_findall1 = menuButton(QStringLiteral("全部记录(F7)"), "But_findall1", POPCGJL, p);

    SPSAVECOLUMN = named(new QMenu(p), "SPSAVECOLUMN");
    MenuItem26 = menuItem(SPSAVECOLUMN, QStringLiteral("保存列宽"), "MenuItem26");
    INITCOLUMN = menuItem(SPSAVECOLUMN, QStringLiteral("恢复初始列宽"), "INITCOLUMN");
    btnsavecgcolumn = menuButton(QStringLiteral("保存列宽"), "btnsavecgcolumn", SPSAVECOLUMN, p);

    BCGPL = commandButton("BCGPL", QStringLiteral("批量增加/修改"), p);
    cgprint = commandButton("cgprint", QStringLiteral("打印(F11)"), p);
    spSkinButton16 = commandButton("spSkinButton16", QStringLiteral("设计报表(F12)"), p);

    POPGHSHK = named(new QMenu(p), "POPGHSHK");
    MenuItem18 = menuItem(POPGHSHK, QStringLiteral("还供货商款"), "MenuItem18");
    MenuItem22 = menuItem(POPGHSHK, QStringLiteral("供货商欠款还款统计"), "MenuItem22");
    btncghk = menuButton(QStringLiteral("还供货商款(F9)"), "btncghk", POPGHSHK, p);

    PopEXCEL = named(new QMenu(p), "PopEXCEL");
    MenuDREXECEL = menuItem(PopEXCEL, QStringLiteral("导入EXCEL"), "MenuDREXECEL");
    MenuItem23 = menuItem(PopEXCEL, QStringLiteral("导出EXCEL"), "MenuItem23");
    Btn_ExcelRK = menuButton(QStringLiteral("导入/出 EXCEL(F8)"), "Btn_ExcelRK", PopEXCEL, p);
    Btn_ExcelRK->setPopupMode(QToolButton::InstantPopup);
    {
        auto *row = new QHBoxLayout(p);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2); // eleven commands in one row, within a 1024 pixel wide window
        for (QWidget *w : std::initializer_list<QWidget *>{Button_in, BtnEditRK, Button_del, Button_find, But_findall1,
                                                           btnsavecgcolumn, BCGPL, cgprint, spSkinButton16, btncghk,
                                                           Btn_ExcelRK})
            row->addWidget(w);
        row->addStretch();
    }

    // ---- search panel --------------------------------------------------------------------
    Panel_find1 = named(new QFrame(this), "Panel_find1");
    Panel_find1->setFrameShape(QFrame::StyledPanel);
    goodsFilter = new GoodsFilterGroup(Panel_find1);
    Com_Ghs1 = named(new QComboBox(Panel_find1), "Com_Ghs1");
    Com_Ghs1->setEditable(true);
    Com_Ghs1->setInsertPolicy(QComboBox::NoInsert);
    Com_jhr1 = named(new StaffCombo(Panel_find1), "Com_jhr1");
    spSkinLabel51 = named(new QLabel(QStringLiteral("进货人"), Panel_find1), "spSkinLabel51");
    BZCG = named(new QPlainTextEdit(Panel_find1), "BZCG");
    BZCG->setMaximumHeight(40);
    BZCG->setTabChangesFocus(true);
    RBCGQK = named(new QCheckBox(QStringLiteral("查询尚未付清货款的欠款记录"), Panel_find1), "RBCGQK");
    PeriodFilter::Names names;
    names.kind = QStringLiteral("RB_SeltimeType1");
    names.prompt = QStringLiteral("spSkinLabel29");
    names.day = QStringLiteral("com_selday1");
    names.monthOrYear = QStringLiteral("com_seltime1");
    names.yearPanel = QStringLiteral("cgpansely");
    names.year = QStringLiteral("cgcbbcomyear");
    names.rangePanel = QStringLiteral("PnlAsjdCxJH");
    names.from = QStringLiteral("DateEditFromJH");
    names.to = QStringLiteral("DateEditToJH");
    RB_SeltimeType1 = new PeriodFilter(names, period::Kind::All, Panel_find1);
    // A month is offered in the years with sales or purchases, a whole year in the years
    // with purchases.
    RB_SeltimeType1->setYearSource([this] {
        if (RB_SeltimeType1->kind() == period::Kind::Year)
            return period::yearsIn({{QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
    PLJHandTH = named(new QWidget(Panel_find1), "PLJHandTH");
    RGJJH = named(new QRadioButton(QStringLiteral("仅显示采购进货记录"), PLJHandTH), "RGJJH");
    RGJHandTH = named(new QRadioButton(QStringLiteral("将采购进货记录和采购退货记录一起显示"), PLJHandTH), "RGJHandTH");
    RGJJH->setChecked(true);
    {
        auto *l = new QHBoxLayout(PLJHandTH);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(RGJJH);
        l->addWidget(RGJHandTH);
        l->addStretch();
    }
    But_find1 = commandButton("But_find1", QStringLiteral("查询"), Panel_find1);
    spSkinButton7 = commandButton("spSkinButton7", QStringLiteral("全部记录"), Panel_find1);
    spSkinButton1 = commandButton("spSkinButton1", QStringLiteral("取消"), Panel_find1);
    for (QComboBox *box : {goodsFilter->categoryBox(), goodsFilter->nameBox(), goodsFilter->specBox(), goodsFilter->codeBox(),
                           static_cast<QComboBox *>(Com_Ghs1), static_cast<QComboBox *>(Com_jhr1)})
        box->setMinimumContentsLength(10);
    {
        // The goods, the people and remark, and the period side by side, the choices and
        // commands under them: the panel stays low and leaves the list its rows.
        auto *l = new QGridLayout(Panel_find1);
        l->setContentsMargins(6, 4, 6, 4);
        l->setVerticalSpacing(2);
        l->addWidget(goodsFilter, 0, 0, 3, 1);
        l->addWidget(new QLabel(QStringLiteral("供货商"), Panel_find1), 0, 1);
        l->addWidget(Com_Ghs1, 0, 2);
        l->addWidget(spSkinLabel51, 1, 1);
        l->addWidget(Com_jhr1, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("备注"), Panel_find1), 2, 1, Qt::AlignTop);
        l->addWidget(BZCG, 2, 2);
        l->addWidget(RB_SeltimeType1, 0, 3, 3, 1);
        l->setColumnStretch(3, 1);
        auto *last = new QHBoxLayout;
        last->addWidget(RBCGQK);
        last->addWidget(PLJHandTH);
        last->addStretch();
        last->addWidget(But_find1);
        last->addWidget(spSkinButton7);
        last->addWidget(spSkinButton1);
        l->addLayout(last, 3, 0, 1, 4);
    }
    Panel_find1->hide();

    // ---- list ----------------------------------------------------------------------------
    GPCG = named(new QGroupBox(this), "GPCG");
    DBGridEh1 = named(new ListGrid(GPCG), "DBGridEh1");
    // The code and date columns are wide enough for a whole bar code and date in the font
    // in use.
    const int codeWidth = qMax(94, fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 12);
    const int dateWidth = qMax(75, fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    DBGridEh1->setDefaultWidths({{1, 120}, {2, 120}, {3, 110}, {4, codeWidth}, {5, dateWidth}, {6, 50}, {7, 50}, {8, 68},
                                 {9, 65}, {10, 50}, {11, 60}, {12, 80}, {13, 60}, {14, 120}});
    auto *listLayout = new QVBoxLayout(GPCG);
    listLayout->setContentsMargins(4, 4, 4, 4);
    listLayout->addWidget(DBGridEh1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(spSkinGroupBox12);
    layout->addWidget(spSkinPanel16);
    layout->addWidget(Panel_find1);
    layout->addWidget(GPCG, 1);

    // ---- wiring --------------------------------------------------------------------------
    for (QLineEdit *e : {Edit_productcount, Edit_productmoney, Edit_sum, Edit_sumYF})
        AmountKeys::install(e);

    connect(Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(BtnEditRK, &QPushButton::clicked, this, guarded([this] { BtnEditRKClick(); }));
    connect(Button_del, &QPushButton::clicked, this, guarded([this] { Button_delClick(); }));
    connect(Button_find, &QPushButton::clicked, this, guarded([this] { Button_findClick(); }));
    connect(But_findall1, &QToolButton::clicked, this, guarded([this] { LoadPurchaseList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(cgmrfw, &QAction::triggered, this, guarded([this] { cgmrfwClick(); }));
    connect(btnsavecgcolumn, &QToolButton::clicked, this, guarded([this] { btnsavecgcolumnClick(); }));
    connect(MenuItem26, &QAction::triggered, this, guarded([this] {
                if (m_main.PurchaseMode == 1 || m_main.PurchaseMode == 2)
                    btnsavecgcolumnClick();
            }));
    connect(INITCOLUMN, &QAction::triggered, this, guarded([this] { INITCOLUMNClick(); }));
    connect(BCGPL, &QPushButton::clicked, this, guarded([this] { runHook(QStringLiteral("BCGPLClick")); }));
    connect(cgprint, &QPushButton::clicked, this, guarded([this] { runHook(QStringLiteral("cgprintClick")); }));
    connect(spSkinButton16, &QPushButton::clicked, this, guarded([this] { runHook(QStringLiteral("N27Click")); }));
    connect(MenuDREXECEL, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("MenuDREXECELClick")); }));
    connect(MenuItem23, &QAction::triggered, this, guarded([this] { MenuItem23Click(); }));
    connect(btncghk, &QToolButton::clicked, this, guarded([this] { btncghkClick(); }));
    connect(MenuItem18, &QAction::triggered, this, guarded([this] { btncghkClick(); }));
    connect(MenuItem22, &QAction::triggered, this, guarded([this] { m_main.trigger(QStringLiteral("MenuItem22Click")); }));
    BCGPL->setEnabled(mainhooks::hasAction(QStringLiteral("BCGPLClick")));
    cgprint->setEnabled(mainhooks::hasAction(QStringLiteral("cgprintClick")));
    spSkinButton16->setEnabled(mainhooks::hasAction(QStringLiteral("N27Click")));
    MenuDREXECEL->setEnabled(mainhooks::hasAction(QStringLiteral("MenuDREXECELClick")));
    BTGHSGL->setEnabled(m_main.available(QStringLiteral("BTGHSGLClick")));

    connect(But_find1, &QPushButton::clicked, this, guarded([this] { But_find1Click(); }));
    connect(spSkinButton7, &QPushButton::clicked, this, guarded([this] { LoadPurchaseList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(spSkinButton1, &QPushButton::clicked, Panel_find1, &QWidget::hide);

    connect(DBGridEh1, &ListGrid::rowClicked, this, guarded([this](int row) { DBGridEh1CellClick(row); }));

    connect(Com_number, &QComboBox::editTextChanged, this, guarded([this] { Com_numberChange(); }));
    connect(Com_number, &QComboBox::activated, this, guarded([this](int item) { Com_numberClick(item); }));
    connect(Com_model, &QComboBox::currentIndexChanged, this, guarded([this] { Com_modelChange(); }));
    connect(BTNCGFINDCODE, &QPushButton::clicked, this, guarded([this] { BTNCGFINDCODEClick(); }));
    connect(Btnaddxsp, &QPushButton::clicked, this, guarded([this] { BtnaddxspClick(); }));
    connect(Edit_productmoney, &QLineEdit::textChanged, this, guarded([this] { Edit_productmoneyChange(); }));
    connect(Edit_productcount, &QLineEdit::textChanged, this, guarded([this] { Edit_productcountChange(); }));
    connect(Edit_sum, &QLineEdit::textChanged, this, guarded([this] { Edit_sumChange(); }));
    connect(Edit_sumYF, &QLineEdit::textChanged, this, guarded([this] { Edit_sumYFChange(); }));
    connect(cgdkqk, &QPushButton::clicked, this, guarded([this] { cgdkqkClick(); }));
    connect(Com_Ghs, &QComboBox::editTextChanged, this, guarded([this] { Com_GhsChange(); }));
    connect(Com_Ghs, &QComboBox::activated, this, [this] { ReloadSupplierList = true; });
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this, guarded([this](const QString &name) {
                Com_Ghs->setEditText(name);
                ReloadSupplierList = true;
            }));
    supplierBox->beforePopup = [this] { Com_GhsDropDown(); };
    connect(spSkinButton15, &QPushButton::clicked, this, guarded([this] { spSkinButton15Click(); }));
    connect(BTGHSGL, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("BTGHSGLClick")); }));

    watchKeys();
}

// ---- small helpers ---------------------------------------------------------------------

bool PurchasePage::returnMode() const { return m_main.PurchaseMode == 2; }

void PurchasePage::runHook(const QString &handler)
{
    if (mainhooks::hasAction(handler))
        mainhooks::runAction(handler, m_main);
}

void PurchasePage::setCaptions(Captions captions)
{
    const bool purchase = captions == Captions::Purchase;
    if (captions != Captions::ReturnRow)
        spSkinGroupBox12->setTitle(purchase ? QStringLiteral("采购进货") : QStringLiteral("采购退货"));
    spSkinLabel4->setText(purchase ? QStringLiteral("进货单价") : QStringLiteral("退货单价"));
    spSkinLabel5->setText(purchase ? QStringLiteral("进货数量") : ReturnQuantity);
    spSkinLabel3->setText(purchase ? QStringLiteral("进货日期") : QStringLiteral("退货日期"));
    spSkinLabel50->setText(purchase ? QStringLiteral("进货人") : QStringLiteral("退货人"));
    switch (captions) {
    case Captions::Purchase:
        lcgyf->setText(QStringLiteral("已付金额"));
        lcgqk->setText(QStringLiteral("欠款金额"));
        break;
    case Captions::Return:
        lcgyf->setText(QStringLiteral("供货商退还金额"));
        lcgqk->setText(Offset);
        break;
    case Captions::ReturnRow:
        lcgyf->setText(QStringLiteral("实际退还金额"));
        lcgqk->setText(QStringLiteral("退货抵消欠款"));
        break;
    }
    if (captions != Captions::ReturnRow) {
        spSkinLabel51->setText(spSkinLabel50->text());
        PLJHandTH->setVisible(purchase);
        RBCGQK->setVisible(purchase);
    }
    if (purchase)
        setOffsetButtonVisible(false);
}

void PurchasePage::setOffsetButtonVisible(bool on)
{
    // An operator who may not see purchase prices sees no amounts to offset either.
    cgdkqk->setVisible(on && !m_main.HidePurchasePrice);
}

void PurchasePage::setSupplierColour(bool red)
{
    QPalette p = Com_Ghs->lineEdit()->palette();
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
    Com_Ghs->lineEdit()->setPalette(p);
}

void PurchasePage::resetEntry()
{
    Edit_Date->setDate(Clock::today());
    Com_product->clear();
    Com_number->setEditText(QString());
    {
        const QSignalBlocker block(Com_model);
        Com_model->clear();
    }
    for (QComboBox *box : {goodsFilter->categoryBox(), goodsFilter->nameBox(), goodsFilter->specBox()})
        box->setEditText(QString());
    SupplierSearchActive = true;
    Com_productClass->clear();
    Edit_productmoney->clear();
    Edit_sum->clear();
    Edit_sumYF->clear();
    cgqkje->clear();
    memo_rk->clear();
    Edit_productcount->setText(QStringLiteral("1"));
    Button_del->setEnabled(false);
    BtnEditRK->setEnabled(false);
    EntryRowId = 0;
    Panel_find1->hide();
    if (isEnabled())
        Com_number->setFocus();
    Labghsqkje->clear();
}

// ---- page show, initialisation and modes -----------------------------------------------

void PurchasePage::spSkinTabSheet1Show()
{
    m_main.PurchaseMode = 1;
    m_main.SalesMode = 0;
    setCaptions(Captions::Purchase);
    cgsheetinit();
}

void PurchasePage::cgsheetinit()
{
    IniFile &ini = m_main.iniFile();
    m_main.AutoOffsetDebt = ini.readBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), false);
    m_main.NoNegativeStock = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd LIMIT 1")).toBool();
    setItemsKeepingText(Com_Ghs, purchasing::supplierNames());
    if (m_main.NoEditDelete)
        Edit_productmoney->setReadOnly(true);
    Com_jhr->reload(m_main.OperatorName, m_main.LockHandler);
    Edit_Date->setDate(Clock::today());
    Com_productClass->clear();
    Com_product->clear();
    Com_number->setEditText(QString());
    for (QComboBox *box : {goodsFilter->categoryBox(), goodsFilter->nameBox(), goodsFilter->specBox()})
        box->setEditText(QString());
    Edit_productmoney->clear();
    Edit_sum->clear();
    memo_rk->clear();
    Edit_productcount->setText(QStringLiteral("1"));
    for (QWidget *w : std::initializer_list<QWidget *>{spSkinLabel4, Edit_productmoney, spSkinLabel6, Edit_sum, lcgyf, Edit_sumYF,
                                                       lcgqk, cgqkje})
        w->setVisible(!m_main.HidePurchasePrice);
    if (m_main.HidePurchasePrice)
        cgdkqk->hide();
    int item = ini.readInteger(QStringLiteral("Sys"), QStringLiteral("CGJHJL"), 0);
    if (item < 0 || item > 5)
        item = 0;
    const QList<QAction *> periods = periodItems->actions();
    periods[item]->setChecked(true);
    loadPeriod(item);
    labkccg->clear();
}

void PurchasePage::SBCgjhClick()
{
    m_main.setNavigationCaption(
        QStringLiteral("界面导航--操作提示：依次录入商品大类，商品名称，商品规格，商品编码，进货数量(初次登记为此商品的库存数量)，"
                       "进货单价等，最后按\"增加\"按钮，即完成商品的采购登记"));
    PLJHandTH->show();
    RBCGQK->show();
    m_main.PurchaseMode = 1;
    const bool active = m_main.activePage() == m_main.spSkinTabSheet1;
    if (active && spSkinGroupBox12->title() == QStringLiteral("采购退货"))
        cgsheetinit();
    setCaptions(Captions::Purchase);
    if (!m_main.CanPurchase) {
        ui::showMessage(NoRight);
        return;
    }
    m_main.setActivePage(m_main.spSkinTabSheet1);
}

void PurchasePage::MenuItem1Click()
{
    PLJHandTH->show();
    RBCGQK->show();
    SBCgjhClick();
}

void PurchasePage::MenuItem2Click()
{
    if (!m_main.CanPurchase) {
        ui::showMessage(NoRight);
        return;
    }
    RBCGQK->hide();
    PLJHandTH->hide();
    m_main.setActivePage(m_main.spSkinTabSheet1);
    m_main.PurchaseMode = 2;
    setCaptions(Captions::Return);
    cgsheetinit();
}

// ---- the entry's checks ----------------------------------------------------------------

std::optional<PurchasePage::Entry> PurchasePage::checkEntry()
{
    const bool ret = returnMode();
    auto refuse = [](const QString &text, QWidget *focus = nullptr) {
        ui::showMessage(text);
        if (focus)
            focus->setFocus();
        return std::optional<Entry>();
    };
    const QString kind = ret ? QStringLiteral("退货") : QStringLiteral("进货");
    if (Com_productClass->text().trimmed().isEmpty())
        return refuse(QStringLiteral("商品大类不能为空！"));
    if (Com_product->text().trimmed().isEmpty())
        return refuse(QStringLiteral("商品名称不能为空！"));
    if (Com_number->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码不能为空！"), Com_number);
    if (!Edit_Date->date().isValid())
        return refuse(kind + QStringLiteral("日期不能为空！"), Edit_Date);
    if (Edit_productcount->text().trimmed().isEmpty())
        return refuse(kind + QStringLiteral("数量不能为空！"), Edit_productcount);
    if (Edit_productmoney->text().trimmed().isEmpty())
        return refuse(kind + QStringLiteral("单价不能为空！"), Edit_productmoney);

    Entry e;
    const std::optional<double> price = amountOf(Edit_productmoney);
    if (!price)
        return refuse(kind + QStringLiteral("单价输入有误,应为数字！"), Edit_productmoney);
    const std::optional<double> quantity = amountOf(Edit_productcount);
    if (!quantity)
        return refuse(kind + QStringLiteral("数量输入有误,应为数字！"), Edit_productcount);
    e.price = *price;
    e.quantity = *quantity;
    e.quantityText = Edit_productcount->text().trimmed();

    if (Edit_sum->text().trimmed().isEmpty())
        Edit_sum->setText(Numbers::floatToText(e.price * e.quantity));
    const QString paidCaption = ret ? QStringLiteral("供货商退还金额") : QStringLiteral("已付金额");
    if (Edit_sumYF->text().trimmed().isEmpty()) {
        const QString debt = cgqkje->text().trimmed();
        if (debt == QLatin1String("0") || (ret && debt.isEmpty()))
            Edit_sumYF->setText(Edit_sum->text().trimmed()); // paid (refunded) in full
        else
            return refuse(paidCaption + QStringLiteral("不能为空！"), Edit_sumYF);
    }
    const std::optional<double> total = amountOf(Edit_sum);
    if (!total)
        return refuse(QStringLiteral("合计输入有误,应为数字！"), Edit_sum);
    const std::optional<double> paid = amountOf(Edit_sumYF);
    if (!paid)
        return refuse(paidCaption + QStringLiteral("输入有误,应为数字！"), Edit_sumYF);
    e.total = *total;
    e.paid = *paid;
    e.debt = Money::fromDouble(e.total) - Money::fromDouble(e.paid);
    if (e.debt < Money())
        return refuse(QStringLiteral("已付金额大于合计，请重新输入"), Edit_sumYF);
    // The debt (or offset) shown is the one that is stored: total minus paid.
    cgqkje->setText(e.debt.toText());
    return e;
}

void PurchasePage::refreshStock(const QString &code, const QString &spec)
{
    const std::optional<double> s = stock::PurchasePageStock(code, spec);
    CurrentStock = s ? Numbers::floatToText(*s) : QString();
}

void PurchasePage::showStock()
{
    refreshStock(Com_number->currentText().trimmed(), Com_model->currentText().trimmed());
    if (CurrentStock.isEmpty()) {
        labkccg->clear();
        return;
    }
    labkccg->setText(QStringLiteral("库存数:   ") + CurrentStock);
    QPalette p = labkccg->palette();
    p.setColor(QPalette::WindowText, CurrentStock.toDouble() > 0 ? QColor(Qt::black) : QColor(Qt::red));
    labkccg->setPalette(p);
}

// ---- add, edit, delete -----------------------------------------------------------------

void PurchasePage::Button_inClick()
{
    const bool ret = returnMode();
    if (!ret && spSkinLabel5->text() == ReturnQuantity) {
        if (ui::ask(QStringLiteral("增加采购退货记录需在\"采购退货\"界面操作,是否进入\"采购退货\"界面？！"))) {
            MenuItem2Click();
        } else {
            Edit_Date->setDate(Clock::today());
            Com_productClass->clear();
            Com_product->clear();
            {
                const QSignalBlocker block(Com_model);
                Com_model->clear();
            }
            Com_number->setEditText(QString());
            for (QComboBox *box : {goodsFilter->categoryBox(), goodsFilter->nameBox(), goodsFilter->specBox()})
                box->setEditText(QString());
            Com_Ghs->setEditText(QString());
            Edit_productmoney->clear();
            Edit_sum->clear();
            cgqkje->clear();
            Edit_sumYF->clear();
            memo_rk->clear();
            Edit_productcount->setText(QStringLiteral("1"));
            labkccg->setText(QStringLiteral("0"));
            setCaptions(Captions::Purchase);
        }
        return;
    }
    const std::optional<Entry> e = checkEntry();
    if (!e)
        return;
    const QString supplier = Com_Ghs->currentText().trimmed();
    if (ret) {
        SupplierDebt = purchasing::supplierDebt(supplier);
        if (qAbs(e->debt.toDouble()) > qAbs(SupplierDebt)) {
            ui::showMessage(QStringLiteral("此记录的欠款金额(抵扣欠款)") + cgqkje->text().trimmed() +
                            QStringLiteral("大于该供货商的累计欠款金额") + debtText(SupplierDebt) +
                            QStringLiteral("，系统将自动产生正确的欠款金额"));
            const Money owed = SupplierDebt > 0 ? Money::fromDouble(SupplierDebt) : Money();
            Edit_sumYF->setText((Money::fromDouble(e->total) - owed).toText());
            return;
        }
        if (m_main.NoNegativeStock) {
            refreshStock(Com_number->currentText().trimmed(), Com_model->currentText().trimmed());
            const std::optional<double> onHand = Numbers::parse(CurrentStock);
            if (onHand && *onHand > 0) {
                if (e->quantity > *onHand) {
                    ui::showMessage(QStringLiteral("您录入的采购退货数量") + e->quantityText + QStringLiteral("大于该商品现有库存数") +
                                    CurrentStock + QStringLiteral("，不能采购退货"));
                    return;
                }
            } else {
                ui::showMessage(QStringLiteral("该商品库存数为") + CurrentStock + QStringLiteral(",不能采购退货"));
                return;
            }
        }
    }
    if (m_main.LockHandler && Com_jhr->handler() != m_main.OperatorName) {
        ui::showMessage(QStringLiteral("您已设置了\"不允许更改进货人的名称\"的权限，仅允许增加进货人为:") + m_main.OperatorName +
                        QStringLiteral("的记录"));
        return;
    }

    purchasing::Line line;
    line.category = Com_productClass->text().trimmed();
    line.name = Com_product->text().trimmed();
    line.spec = Com_model->currentText().trimmed();
    line.code = Com_number->currentText().trimmed();
    line.unitPrice = e->price;
    const double sign = ret ? -1 : 1;
    line.quantity = sign * e->quantity;
    line.total = sign * e->total;
    line.paid = sign * e->paid;
    line.debt = sign * e->debt.toDouble();
    line.supplier = supplier;
    line.purchaser = Com_jhr->handler();
    line.date = Edit_Date->date();
    line.note = memo_rk->toPlainText();
    if (!supplier.isEmpty())
        m_main.PartyType = 2;
    try {
        purchasing::addLine(line);
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return;
    }
    ui::showMessage(ret ? QStringLiteral("退货登记成功！") : QStringLiteral("进货登记成功！"));
    // The supplier's debt now holds this line.
    DebtBase = SupplierDebt = purchasing::supplierDebt(supplier);
    reloadList();
    resetEntry();
}

void PurchasePage::BtnEditRKClick()
{
    if (m_main.NoEditDelete) {
        BtnEditRK->setEnabled(false);
        ui::showMessage(NoRightShort);
        return;
    }
    if (EntryRowId == 0) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return;
    }
    const bool ret = returnMode();
    const std::optional<Entry> e = checkEntry();
    if (!e)
        return;
    // The line as it is stored now: the one that was clicked into the entry.
    const std::optional<purchasing::Stored> stored = purchasing::storedLine(EntryRowId);
    if (!stored) {
        ui::showMessage(Failed);
        return;
    }
    const QString supplier = Com_Ghs->currentText().trimmed();
    if (ret) {
        SupplierDebt = purchasing::supplierDebt(supplier);
        // The line's earlier offset is back in the debt of its own supplier only.
        const double earlier = stored->supplier.compare(supplier, Qt::CaseInsensitive) == 0 ? qAbs(stored->debt) : 0.0;
        const double base = Numbers::roundTo(earlier + SupplierDebt, 6);
        if (qAbs(e->debt.toDouble()) > qAbs(base)) {
            ui::showMessage(QStringLiteral("此记录的欠款金额(抵扣欠款)") + cgqkje->text().trimmed() +
                            QStringLiteral("大于该供货商的累计欠款金额") + debtText(base) +
                            QStringLiteral("，系统将自动产生正确的欠款金额"));
            const Money owed = base > 0 ? Money::fromDouble(base) : Money();
            Edit_sumYF->setText((Money::fromDouble(e->total) - owed).toText());
            return;
        }
    }
    if (!ret && spSkinLabel5->text() == ReturnQuantity) {
        if (ui::ask(QStringLiteral("修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！")))
            MenuItem2Click();
        return;
    }
    const QString code = Com_number->currentText().trimmed();
    const QString spec = Com_model->currentText().trimmed();
    if (ret && m_main.NoNegativeStock) {
        refreshStock(code, spec);
        if (CurrentStock.isEmpty())
            CurrentStock = QStringLiteral("0");
        // What the line returned before is back in stock while it is rewritten.
        const double before = stored->code.compare(code, Qt::CaseInsensitive) == 0 && stored->spec.compare(spec, Qt::CaseInsensitive) == 0
                                  ? qAbs(stored->quantity)
                                  : 0.0;
        if (e->quantity > Numbers::parse(CurrentStock).value_or(0) + before) {
            ui::showMessage(QStringLiteral("修改后该商品的库存数将为负数,此次修改不成功"));
            return;
        }
    }

    purchasing::Line line;
    line.category = Com_productClass->text().trimmed();
    line.name = Com_product->text().trimmed();
    line.spec = spec;
    line.code = code;
    line.unitPrice = e->price;
    const double sign = ret ? -1 : 1;
    line.quantity = sign * e->quantity;
    line.total = sign * e->total;
    line.paid = sign * e->paid;
    line.debt = sign * e->debt.toDouble();
    line.supplier = supplier;
    line.purchaser = Com_jhr->handler();
    line.date = Edit_Date->date();
    line.note = memo_rk->toPlainText();
    if (!supplier.isEmpty())
        m_main.PartyType = 2;
    const qint64 edited = EntryRowId;
    try {
        purchasing::updateLine(edited, line);
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return;
    }
    if (ret)
        cgsheetinit();
    else
        reloadList();
    selectRowById(edited);
    ui::showMessage(QStringLiteral("修改成功！"));
    const bool del = Button_del->isEnabled(), edit = BtnEditRK->isEnabled();
    const bool panel = Panel_find1->isVisible();
    resetEntry();
    Com_Ghs->setEditText(QString());
    Button_del->setEnabled(del);
    BtnEditRK->setEnabled(edit);
    Panel_find1->setVisible(panel);
    if (edit)
        EntryRowId = edited;
}

void PurchasePage::Button_delClick()
{
    if (m_main.NoEditDelete) {
        Button_del->setEnabled(false);
        ui::showMessage(NoRightShort);
        return;
    }
    if (m_main.CurrentRowId.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return;
    }
    // The rows the operator selected; without a selection, the line clicked last.
    QList<int> rows = DBGridEh1->selectedRowNumbers();
    if (rows.isEmpty())
        for (int r = 0; r < DBGridEh1->rowCount(); ++r)
            if (DBGridEh1->value(r, QStringLiteral("id")).toString() == m_main.CurrentRowId)
                rows << r;
    if (rows.isEmpty()) {
        // The line clicked last is gone already: nothing to delete, nothing to report.
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return;
    }
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return;
    QList<qint64> ids;
    for (int r : rows)
        ids << DBGridEh1->value(r, QStringLiteral("id")).toLongLong();
    try {
        purchasing::deleteLines(ids);
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return;
    }
    DBGridEh1->listModel()->removeRowNumbers(rows);
    if (ids.contains(EntryRowId))
        EntryRowId = 0; // a deleted line cannot be edited
    ui::showMessage(QStringLiteral("删除入库记录成功！"));
}

// ---- amounts ---------------------------------------------------------------------------

bool PurchasePage::checkPrice()
{
    if (stillTyping(Edit_productmoney) || amountOf(Edit_productmoney))
        return true;
    ui::showMessage(returnMode() ? QStringLiteral("退货单价输入有误,应为合法的数字值") : QStringLiteral("进货单价输入有误,应为合法的数字值"));
    Edit_productmoney->setFocus();
    return false;
}

bool PurchasePage::checkQuantity()
{
    if (stillTyping(Edit_productcount) || amountOf(Edit_productcount))
        return true;
    ui::showMessage(returnMode() ? QStringLiteral("退货数量输入有误,应为合法的数字值") : QStringLiteral("进货数量输入有误,应为合法的数字值"));
    Edit_productcount->setFocus();
    return false;
}

void PurchasePage::priceTimesQuantity()
{
    const std::optional<double> price = amountOf(Edit_productmoney);
    const std::optional<double> quantity = amountOf(Edit_productcount);
    if (price && quantity)
        Edit_sum->setText(Numbers::floatToText(*price * *quantity));
}

void PurchasePage::Edit_productmoneyExit()
{
    if (checkPrice())
        priceTimesQuantity();
}

void PurchasePage::Edit_productcountExit()
{
    if (checkQuantity())
        priceTimesQuantity();
}

void PurchasePage::Edit_productmoneyChange()
{
    if (!RowLoading)
        priceOrQuantityTyped(checkPrice());
}

void PurchasePage::Edit_productcountChange()
{
    if (!RowLoading)
        priceOrQuantityTyped(checkQuantity());
}

void PurchasePage::priceOrQuantityTyped(bool valid)
{
    if (!valid)
        return;
    priceTimesQuantity();
    if (!returnMode())
        Edit_sumYF->setText(Edit_sum->text());
}

void PurchasePage::Edit_sumChange()
{
    if (RowLoading)
        return;
    const bool supplier = !Com_Ghs->currentText().trimmed().isEmpty();
    if (returnMode() && m_main.AutoOffsetDebt && supplier) {
        ApplyReturnOffset(DebtBase);
        cgdkqk->setText(NoOffset);
        ShowEntryDebt();
        return;
    }
    Edit_sumYF->setText(Edit_sum->text());
    cgqkje->setText(QStringLiteral("0"));
    if (supplier)
        ShowEntryDebt();
    else
        Labghsqkje->clear();
}

void PurchasePage::Edit_sumYFChange()
{
    if (RowLoading)
        return;
    if (!Edit_sum->text().isEmpty() && !Edit_sumYF->text().isEmpty()) {
        const std::optional<double> total = Numbers::parse(Edit_sum->text());
        const std::optional<double> paid = Numbers::parse(Edit_sumYF->text());
        if (!total || !paid)
            return; // the add names the field that is wrong
        const Money d = Money::fromDouble(*total) - Money::fromDouble(*paid);
        cgqkje->setText(d > Money() ? d.toText() : QStringLiteral("0"));
    }
    if (!Com_Ghs->currentText().trimmed().isEmpty())
        ShowEntryDebt();
    else
        Labghsqkje->clear();
}

void PurchasePage::ApplyReturnOffset(double debt)
{
    if (Edit_sum->text().trimmed().isEmpty())
        Edit_sum->setText(QStringLiteral("0"));
    const std::optional<double> total = Numbers::parse(Edit_sum->text());
    if (!total)
        return;
    const Money t = Money::fromDouble(*total);
    const Money x = Money::fromDouble(debt);
    if (debt > 0)
        Edit_sumYF->setText(t > x ? (t - x).toText() : QStringLiteral("0"));
    else
        Edit_sumYF->setText(Edit_sum->text());
    const std::optional<double> refund = Numbers::parse(Edit_sumYF->text());
    if (refund)
        cgqkje->setText((t - Money::fromDouble(*refund)).toText());
}

void PurchasePage::ShowEntryDebt()
{
    setSupplierColour(true);
    DebtBase = Numbers::roundTo(DebtBase, 6);
    const QString line = cgqkje->text().trimmed();
    const QString owed = debtText(SupplierDebt);
    if (returnMode()) {
        const QString before = QStringLiteral("该供货商原有欠款：") + owed;
        Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单退货抵扣欠款:") + line + QLatin1Char('\n') + before : before);
        // A supplier who is owed nothing has no debt to offset a return against.
        setOffsetButtonVisible(Numbers::roundTo(SupplierDebt, 6) != 0);
    } else {
        const QString before = QStringLiteral("该供货商原有欠款:") + owed;
        Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单欠款:") + line + QLatin1Char('\n') + before : before);
        setOffsetButtonVisible(false);
    }
}

void PurchasePage::ShowRowDebt()
{
    setSupplierColour(true);
    if (cgqkje->text().trimmed().isEmpty())
        cgqkje->setText(QStringLiteral("0"));
    DebtBase = Numbers::roundTo(DebtBase, 6);
    const QString line = cgqkje->text().trimmed();
    const Money x = Money::fromDouble(Numbers::parse(line).value_or(0));
    const Money base = Money::fromDouble(DebtBase);
    if (returnMode()) {
        SupplierDebt = (base - x).toDouble();
        const QString total = QStringLiteral("该供货商累计欠款：") + debtText(SupplierDebt);
        Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单退货抵扣欠款:") + line + QLatin1Char('\n') + total : total);
        setOffsetButtonVisible(true);
    } else {
        SupplierDebt = (x + base).toDouble();
        const QString total = QStringLiteral("该供货商累计欠款:") + debtText(SupplierDebt);
        Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单欠款:") + line + QLatin1Char('\n') + total : total);
        setOffsetButtonVisible(false);
    }
}

void PurchasePage::cgdkqkClick()
{
    if (cgdkqk->text() != Offset) {
        Edit_sumYF->setText(Edit_sum->text());
        cgqkje->setText(QStringLiteral("0"));
        cgdkqk->setText(Offset);
    } else {
        ApplyReturnOffset(DebtBase);
        cgdkqk->setText(NoOffset);
    }
}

// ---- goods lookups -----------------------------------------------------------------------

void PurchasePage::BTNCGFINDCODEClick()
{
    TFrmSPXX::Options o;
    o.salesSide = false;
    o.canEditGoods = m_main.CanEditGoods;
    o.hidePurchasePrice = m_main.HidePurchasePrice;
    o.noExcelImport = m_main.NoExcelImport;
    o.noExcelExport = m_main.NoExcelExport;
    const std::optional<TFrmSPXX::Pick> pick = TFrmSPXX::pickGoods(o);
    if (!pick || pick->code.isEmpty())
        return;
    Com_number->setEditText(pick->code);
    if (pick->spec.isEmpty()) {
        Com_model->setCurrentIndex(-1);
        return;
    }
    selectSpec(pick->spec);
}

void PurchasePage::openGoodsEditor(int digits)
{
    if (!m_main.CanEditGoods) {
        ui::showMessage(NoRight);
        return;
    }
    TFrmSPXXXX &editor = TFrmSPXXXX::instance();
    editor.SavedCode.clear();
    editor.SavedSpec.clear();
    // The editor starts adding with one spec chosen and both choices offered.
    const int result = editor.openForAdd(QString(), goodsrules::NextInternalCode(digits), m_main.HidePurchasePrice);
    // Goods saved during the showing count even when the editor was left another way
    // (continuous adding ends with the exit button).
    QString code = editor.SavedCode;
    if (code.isEmpty() && result == QDialog::Accepted)
        code = editor.Com_number->text().trimmed();
    if (code.isEmpty())
        return;
    const QString spec = editor.SavedSpec;
    Com_number->setEditText(QString());
    Com_number->setEditText(code);
    selectSpec(spec);
}

void PurchasePage::Com_numberClick(int item)
{
    {
        const QSignalBlocker block(Com_number);
        Com_number->setCurrentIndex(-1);
        Com_number->setEditText(QString());
    }
    if (item == 0)
        openGoodsEditor(4);
    else if (item == 1)
        BTNCGFINDCODEClick();
}

void PurchasePage::BtnaddxspClick() { openGoodsEditor(5); }

void PurchasePage::selectSpec(const QString &spec)
{
    if (Com_model->count() < 2) {
        const QSignalBlocker block(Com_model);
        Com_model->clear();
        Com_model->addItem(spec);
        Com_model->setCurrentIndex(-1);
    }
    const int at = Com_model->findText(spec, Qt::MatchFixedString);
    if (at >= 0 && at != Com_model->currentIndex())
        Com_model->setCurrentIndex(at); // the spec change fills price and stock
    else if (at >= 0)
        Com_modelChange();
}

void PurchasePage::Com_numberChange()
{
    Com_productClass->clear();
    Com_product->clear();
    {
        const QSignalBlocker block(Com_model);
        Com_model->clear();
    }
    Edit_productmoney->clear();
    Edit_sum->clear();
    Edit_sumYF->clear();
    cgqkje->clear();
    labkccg->clear();
    CurrentStock.clear();
    const QString text = Com_number->currentText().trimmed();
    if (text.isEmpty())
        return;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, IFNULL(商品规格, '') FROM spxx WHERE 商品编码 = ? "
                                          "ORDER BY 商品规格, ID"),
                           {text});
    QStringList specs;
    QString category, name;
    while (q.next()) {
        if (specs.isEmpty()) {
            category = q.value(0).toString();
            name = q.value(1).toString();
        }
        specs << q.value(2).toString();
    }
    if (specs.isEmpty()) {
        // Typed as an internal code: the box takes the goods code, which looks it up again.
        const QVariant code = db::scalar(QStringLiteral("SELECT 商品编码 FROM spxx WHERE 商品内部编码 = ? ORDER BY ID LIMIT 1"), {text});
        const QString found = code.toString().trimmed();
        if (!found.isEmpty() && found.compare(text, Qt::CaseInsensitive) != 0)
            Com_number->setEditText(found);
        return;
    }
    Com_productClass->setText(category);
    Com_product->setText(name);
    {
        const QSignalBlocker block(Com_model);
        Com_model->addItems(specs);
        Com_model->setCurrentIndex(0);
    }
    Com_modelChange();
}

void PurchasePage::Com_modelChange()
{
    const QString code = Com_number->currentText().trimmed();
    const QString spec = Com_model->currentText();
    const QVariant price = db::scalar(QStringLiteral("SELECT 采购单价 FROM spxx WHERE 商品编码 = ? AND IFNULL(商品规格, '') = ? "
                                                     "ORDER BY ID LIMIT 1"),
                                      {code, spec});
    Edit_productmoney->setText(numberText(price));
    if (!Com_product->text().isEmpty())
        showStock();
}

// ---- supplier ------------------------------------------------------------------------------

QStringList PurchasePage::supplierMatches() const { return m_matches->stringList(); }

void PurchasePage::Com_GhsDropDown()
{
    if (ReloadSupplierList)
        setItemsKeepingText(Com_Ghs, purchasing::supplierNames());
    else
        setItemsKeepingText(Com_Ghs, m_matches->stringList());
}

void PurchasePage::lastPurchasePrice()
{
    const std::optional<double> price = purchasing::lastPurchasePrice(Com_number->currentText().trimmed(),
                                                                      Com_model->currentText(), Com_Ghs->currentText().trimmed());
    if (price)
        Edit_productmoney->setText(Numbers::floatToText(*price));
}

void PurchasePage::Com_GhsChange()
{
    if (RowLoading)
        return;
    ReloadSupplierList = false;
    const QString text = Com_Ghs->currentText().trimmed();
    bool known = true;
    if (SupplierSearchActive) {
        const QStringList matches = purchasing::supplierNamesContaining(text);
        m_matches->setStringList(matches);
        if (matches.isEmpty()) {
            m_completer->popup()->hide();
            ReloadSupplierList = true;
            known = false;
        } else if (matches.contains(text, Qt::CaseInsensitive)) {
            m_completer->popup()->hide();
            ReloadSupplierList = true;
        } else {
            if (Com_Ghs->isVisible() && Com_Ghs->hasFocus())
                m_completer->complete();
            ReloadSupplierList = true;
            if (text.isEmpty()) {
                ReloadSupplierList = false;
                m_completer->popup()->hide();
            }
        }
    }
    // A name no supplier has keeps the price, but the debt shown is always that of the name
    // in the box.
    if (known)
        lastPurchasePrice();
    setSupplierColour(false);
    DebtBase = 0;
    Labghsqkje->clear();
    if (text.isEmpty())
        return;
    DebtBase = SupplierDebt = purchasing::supplierDebt(text);
    if (DebtBase != 0) {
        Labghsqkje->setText(QStringLiteral("该供货商欠款:") + debtText(DebtBase));
        if (returnMode()) {
            setOffsetButtonVisible(true);
            if (m_main.AutoOffsetDebt) {
                ApplyReturnOffset(DebtBase);
                cgdkqk->setText(NoOffset);
            }
        }
    } else {
        Labghsqkje->clear();
        if (returnMode()) {
            setOffsetButtonVisible(false);
            Edit_sumYF->setText(Edit_sum->text());
        }
    }
}

void PurchasePage::spSkinButton15Click()
{
    m_main.PartyType = partners::Supplier;
    m_main.PartyTypeName = partners::typeWord(partners::Supplier);
    const std::optional<QString> name = TFrmWLDW::addPartner(partners::Supplier, m_main.OperatorName);
    if (!name)
        return;
    Com_Ghs->setEditText(name->trimmed());
    setItemsKeepingText(Com_Ghs, purchasing::supplierNames());
}

// ---- a clicked row -----------------------------------------------------------------------

void PurchasePage::DBGridEh1CellClick(int row)
{
    if (row < 0 || row >= DBGridEh1->rowCount())
        return;
    struct Loading {
        bool &flag;
        explicit Loading(bool &f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(RowLoading);

    auto value = [&](const char *field) { return DBGridEh1->value(row, QString::fromUtf8(field)); };
    const QString code = value("商品编码").toString();
    if (code.isEmpty())
        return;
    const bool ret = returnMode();
    Com_number->setEditText(code);
    Com_productClass->setText(value("商品大类").toString());
    Com_product->setText(value("商品名称").toString());
    const QString spec = value("商品规格").toString();
    const int at = spec.isEmpty() ? 0 : Com_model->findText(spec, Qt::MatchFixedString);
    if (at >= 0 && at < Com_model->count()) {
        if (at != Com_model->currentIndex())
            Com_model->setCurrentIndex(at);
    }
    Com_Ghs->setEditText(value("供货商").toString());
    ReloadSupplierList = true;
    if (ret) {
        Edit_productmoney->setText(numberText(value("退货单价")));
        Edit_productcount->setText(numberText(value("退货数量")));
        Edit_sum->setText(absText(value("合计")));
        Edit_sumYF->setText(absText(value("已付金额")));
        cgqkje->setText(absText(value("欠款金额")));
        Com_jhr->setEditText(value("退货人").toString());
        Edit_Date->setDate(dateOf(value("退货日期")));
    } else {
        const bool purchaseRow = value("进货数量").toDouble() >= 0;
        setCaptions(purchaseRow ? Captions::Purchase : Captions::ReturnRow);
        auto shown = purchaseRow ? numberText : absText;
        Edit_productmoney->setText(shown(value("进货单价")));
        Edit_productcount->setText(shown(value("进货数量")));
        Edit_sum->setText(shown(value("合计")));
        Edit_sumYF->setText(shown(value("已付金额")));
        cgqkje->setText(shown(value("欠款金额")));
        Com_jhr->setEditText(value("进货人").toString());
        Edit_Date->setDate(dateOf(value("进货日期")));
    }
    memo_rk->setPlainText(value("备注").toString());
    const qint64 id = value("id").toLongLong();
    m_main.CurrentRowId = QString::number(id);
    EntryRowId = id;
    Labghsqkje->clear();
    const QString supplier = Com_Ghs->currentText().trimmed();
    if (!supplier.isEmpty()) {
        DebtBase = purchasing::supplierDebtWithout(supplier, id);
        ShowRowDebt();
    }
    if (ret)
        cgdkqk->setText(cgqkje->text() != QLatin1String("0") ? NoOffset : Offset);
    Button_del->setEnabled(true);
    BtnEditRK->setEnabled(true);
}

// ---- repayment ---------------------------------------------------------------------------

void PurchasePage::btncghkClick()
{
    if (m_main.NoRepayment) {
        ui::showMessage(NoRightShort);
        return;
    }
    TFrmcgHK &dialog = instances::get<TFrmcgHK>();
    dialog.SupplierMode = true;
    dialog.OperatorName = m_main.OperatorName;
    dialog.LockHandler = m_main.LockHandler;
    if (!purchasing::anySupplierOwed()) {
        ui::showMessage(QStringLiteral("没有需要还款的供货商"));
        return;
    }
    if (ui::runModal(dialog) == QDialog::Accepted)
        cgsheetinit();
}

// ---- keys --------------------------------------------------------------------------------

bool PurchasePage::HandlePurchaseHotKey(int key)
{
    // A key stands for its button and does nothing while the button is disabled.
    auto press = [](QAbstractButton *b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    switch (key) {
    case Qt::Key_F2:
        return press(BTNCGFINDCODE);
    case Qt::Key_F3:
        return press(Btnaddxsp);
    case Qt::Key_F4:
        return press(Button_del);
    case Qt::Key_F5:
        return press(Button_in);
    case Qt::Key_F6:
        return press(BtnEditRK);
    case Qt::Key_F7:
        return press(But_findall1);
    case Qt::Key_F8:
        return press(Button_find);
    case Qt::Key_F9:
        return press(btncghk);
    case Qt::Key_F10:
        if (Btn_ExcelRK->isEnabled())
            Btn_ExcelRK->showMenu();
        return true;
    case Qt::Key_F11:
        return press(cgprint);
    case Qt::Key_F12:
        if (spSkinButton16->isEnabled())
            runHook(QStringLiteral("N27Click"));
        return true;
    default:
        return false;
    }
}

void PurchasePage::watchKeys()
{
    QList<QWidget *> watched{DBGridEh1,
                             Com_number,
                             Com_model,
                             Edit_productcount,
                             Edit_productmoney,
                             Edit_sum,
                             Edit_sumYF,
                             Edit_Date,
                             Com_Ghs,
                             Com_jhr,
                             memo_rk,
                             goodsFilter->categoryBox(),
                             goodsFilter->nameBox(),
                             goodsFilter->specBox(),
                             goodsFilter->codeBox(),
                             Com_Ghs1,
                             Com_jhr1,
                             BZCG,
                             RB_SeltimeType1->fromEdit(),
                             RB_SeltimeType1->toEdit(),
                             RB_SeltimeType1->dayEdit(),
                             RB_SeltimeType1->monthOrYearBox(),
                             RB_SeltimeType1->yearBox()};
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        watched << b;
    for (QWidget *w : watched)
        w->installEventFilter(this);
}

bool PurchasePage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            break;
        if (key->key() >= Qt::Key_F2 && key->key() <= Qt::Key_F12) {
            guard::run([&] { HandlePurchaseHotKey(key->key()); });
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on along the entry, past the fields the operator does not see.
            const QList<QWidget *> chain{Com_number, Com_model, Edit_productcount, Edit_productmoney, Edit_sum, Com_Ghs,
                                         Edit_Date, Com_jhr, memo_rk};
            QWidget *from = qobject_cast<QWidget *>(watched);
            if (from == Edit_sumYF)
                from = Edit_sum;
            const int at = chain.indexOf(from);
            if (at >= 0 && from != memo_rk) {
                for (int i = at + 1; i < chain.size(); ++i) {
                    if (chain[i]->isVisibleTo(this) && chain[i]->isEnabled()) {
                        chain[i]->setFocus();
                        break;
                    }
                }
            }
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_checkingAmount)
            break;
        m_checkingAmount = true;
        if (watched == Edit_productmoney)
            guard::run([this] { Edit_productmoneyExit(); });
        else if (watched == Edit_productcount)
            guard::run([this] { Edit_productcountExit(); });
        else if (watched == Com_Ghs)
            SupplierSearchActive = false;
        m_checkingAmount = false;
        break;
    }
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_checkingAmount)
            break;
        m_checkingAmount = true;
        if (watched == Edit_sum)
            guard::run([this] { Edit_productmoneyExit(); });
        else if (watched == Com_Ghs)
            SupplierSearchActive = true;
        m_checkingAmount = false;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the list ----------------------------------------------------------------------------

QString PurchasePage::layoutFile() const { return returnMode() ? ReturnLayout : PurchaseLayout; }

void PurchasePage::layOutList(bool withRows)
{
    DBGridEh1->useLayout(layoutFile());
    DBGridEh1->setColumnHidden(0, true);
    for (int c = 7; c <= 10; ++c)
        DBGridEh1->setColumnHidden(c, m_main.HidePurchasePrice);
    GPCG->setTitle(PurchaseListCaption);
    DBGridEh1->clearFooter();
    DBGridEh1->setFooterText(1, PurchaseListCaption);
    if (!withRows)
        return;
    if (returnMode()) {
        for (const char *field : {"退货数量", "退货合计"})
            DBGridEh1->setFooterSum(DBGridEh1->column(QString::fromUtf8(field)));
        DBGridEh1->setColumnHidden(QStringLiteral("入库数量"), true);
        DBGridEh1->setColumnHidden(QStringLiteral("合计"), true);
    } else {
        for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
            DBGridEh1->setFooterSum(DBGridEh1->column(QString::fromUtf8(field)));
    }
    DBGridEh1->setSortMarker(5, Qt::DescendingOrder);
}

void PurchasePage::loadList(const QString &sql, const QVariantList &values, const QString &caption)
{
    DBGridEh1->load(sql, values);
    PurchaseListSql = sql;
    PurchaseListValues = values;
    PurchaseListCaption = caption;
    layOutList(DBGridEh1->rowCount() > 0);
}

void PurchasePage::reloadList()
{
    if (PurchaseListSql.isEmpty())
        return;
    DBGridEh1->load(PurchaseListSql, PurchaseListValues);
    layOutList(DBGridEh1->rowCount() > 0);
}

void PurchasePage::selectRowById(qint64 id)
{
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("id")).toLongLong() == id) {
            DBGridEh1->selectRow(r, false);
            DBGridEh1->scrollTo(DBGridEh1->model()->index(r, 1));
            return;
        }
}

void PurchasePage::LoadPurchaseList(const QString &year, const QString &month)
{
    m_main.CurrentRowId.clear();
    SqlCondition filter;
    if (m_main.OwnRecordsOnly)
        filter = SqlCondition::equals(QStringLiteral("入库人"), m_main.OperatorName);
    period::DateRange range;
    QString caption, footer;
    QString kindWord;
    SqlCondition kind;
    if (returnMode()) {
        kindWord = QStringLiteral("采购退货记录");
    } else if (RGJJH->isChecked()) {
        kind = {QStringLiteral("入库数量 >= 0"), {}};
        kindWord = QStringLiteral("采购进货记录");
    } else {
        kindWord = QStringLiteral("采购进货和退货记录");
    }
    if (year == QLatin1String("0")) {
        caption = QStringLiteral("全部") + kindWord + QStringLiteral("合计");
    } else {
        const int y = year.toInt();
        if (month == QLatin1String("0")) {
            range = period::DateRange::year(y);
            caption = year + QStringLiteral("年") + kindWord + QStringLiteral("合计");
        } else if (month.contains(QLatin1Char('-'))) {
            const int m = month.section(QLatin1Char('-'), 0, 0).toInt();
            const int d = month.section(QLatin1Char('-'), 1, 1).toInt();
            range = period::DateRange::day(QDate(y, m, d));
            caption = year + QStringLiteral("年") + QString::number(m) + QStringLiteral("月") + QString::number(d) + QStringLiteral("日") +
                      kindWord + QStringLiteral("合计");
        } else {
            range = period::DateRange::month(y, month.toInt());
            caption = year + QStringLiteral("年") + month + QStringLiteral("月") + kindWord + QStringLiteral("合计");
        }
    }
    filter &= range.condition(QStringLiteral("入库日期"));
    const SqlCondition where = kind & filter;
    const QString sql = (returnMode() ? ReturnColumns : PurchaseColumns) + where.andClause() + ListOrder;
    loadList(sql, where.values, caption);
    // A year without rows says so under its first column.
    if (DBGridEh1->rowCount() == 0 && year != QLatin1String("0") && month == QLatin1String("0"))
        DBGridEh1->setFooterText(1, year + QStringLiteral("年合计"));
    Button_del->setEnabled(false);
    BtnEditRK->setEnabled(false);
    EntryRowId = 0;
    Panel_find1->hide();
    if (isEnabled() && isVisible())
        Com_number->setFocus();
}

void PurchasePage::loadPeriod(int item)
{
    const QDate today = Clock::today();
    const QString y = QString::number(today.year());
    const QString lastYear = QString::number(today.year() - 1);
    switch (item) {
    case 1:
        LoadPurchaseList(y, QString::number(today.month()) + QLatin1Char('-') + QString::number(today.day()));
        break;
    case 2:
        LoadPurchaseList(y, QString::number(today.month()));
        break;
    case 3:
        LoadPurchaseList(y, QStringLiteral("0"));
        break;
    case 4:
        if (today.month() == 1)
            LoadPurchaseList(lastYear, QStringLiteral("12"));
        else
            LoadPurchaseList(y, QString::number(today.month() - 1));
        break;
    case 5:
        LoadPurchaseList(lastYear, QStringLiteral("0"));
        break;
    default:
        LoadPurchaseList(QStringLiteral("0"), QStringLiteral("0"));
        break;
    }
}

void PurchasePage::Button_findClick()
{
    if (Panel_find1->isVisible())
        return;
    goodsFilter->cascade()->fillCategories(QStringLiteral("spxx"));
    QStringList suppliers;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 供货商 FROM (SELECT Peocode AS 供货商 FROM KhGHS WHERE Peotype = '2' "
                                          "UNION SELECT 供货商 FROM ypRk GROUP BY 供货商) WHERE 供货商 IS NOT NULL ORDER BY 供货商"));
    while (q.next())
        suppliers << q.value(0).toString();
    setItemsKeepingText(Com_Ghs1, suppliers);
    Com_jhr1->reload();
    if (m_main.OwnRecordsOnly) {
        Com_jhr1->setEditText(m_main.OperatorName);
        Com_jhr1->setEnabled(false);
    }
    Panel_find1->show();
}

void PurchasePage::But_find1Click()
{
    SqlCondition where = goodsFilter->cascade()->condition();
    if (returnMode())
        where &= SqlCondition{QStringLiteral("入库数量 < 0"), {}};
    else if (RGJJH->isChecked())
        where &= SqlCondition{QStringLiteral("入库数量 >= 0"), {}};
    if (m_main.OwnRecordsOnly)
        where &= SqlCondition::equals(QStringLiteral("入库人"), m_main.OperatorName);
    where &= RB_SeltimeType1->condition(QStringLiteral("入库日期"));
    where &= SqlCondition::containsIfGiven(QStringLiteral("供货商"), Com_Ghs1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("入库人"), Com_jhr1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("备注"), BZCG->toPlainText());
    if (!returnMode() && RBCGQK->isChecked())
        where &= SqlCondition{QStringLiteral("欠款金额 <> 0"), {}};
    const QString sql = (returnMode() ? ReturnColumns : PurchaseColumns) + where.andClause() + ListOrder;
    loadList(sql, where.values, QStringLiteral("查询结果合计"));
    Panel_find1->hide();
    Button_del->setEnabled(false);
    BtnEditRK->setEnabled(false);
    EntryRowId = 0;
    DBGridEh1->setFocus();
}

void PurchasePage::btnsavecgcolumnClick()
{
    DBGridEh1->saveLayout(layoutFile());
}

void PurchasePage::INITCOLUMNClick()
{
    if (m_main.PurchaseMode != 1 && m_main.PurchaseMode != 2)
        return;
    DBGridEh1->applyDefaultWidths();
    DBGridEh1->saveLayout(layoutFile());
}

void PurchasePage::cgmrfwClick()
{
    // The period the page opens on: the one chosen in the menu now.
    const QList<QAction *> periods = periodItems->actions();
    QAction *checked = periodItems->checkedAction();
    const int item = checked ? int(periods.indexOf(checked)) : 0;
    m_main.iniFile().writeInteger(QStringLiteral("Sys"), QStringLiteral("CGJHJL"), item);
    m_main.iniFile().sync();
    ui::showMessage(QStringLiteral("采购界面将默认显示“") + periods[item]->text() + QStringLiteral("”。"));
}

void PurchasePage::MenuItem23Click()
{
    if (m_main.NoExcelExport) {
        ui::showMessage(NoRight);
        return;
    }
    TOLEExcel::exportGrid(*DBGridEh1, PurchaseListCaption);
}
