// The member debt and repayment records' tab "还款记录": the member repayments, one row per
// repayment number with its rows below, their query, print, export and deletion, and new
// repayments for the current member.
#include "members/Uqkhk.h"

#include "ui_Uqkhk.h"

#include "core/OLEExpExcel.h"
#include "goods/purchasing.h"
#include "members/UHK.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "members/memberrepayment.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/uiservices.h"


namespace {

// The column title under which both queries return the repayment number. The same text finds the
// cell in DBhkjl, hides the column in DBhkjlMX and filters the rows of a clicked repayment, so it
// must match the alias in both statements.
const QString Number = QStringLiteral("还款单号");

// The HDLX value that marks supplier rows in hkjl. Both loads bind it as their first value to keep
// those rows out of the member lists.
QString supplierKind() { return QString::fromUtf8(purchasing::SupplierRepaymentKind); }

// A member's name for a card column of the log.
QString nameOf(const QString &cardColumn)
{
    // The column is pasted into the SQL text, so pass a column name here, never typed text. A card
    // without a row in HYXX gives a NULL name, and its repayment stays listed.
    return QStringLiteral("(SELECT PeoHYname FROM HYXX WHERE HYXX.PeoHYcode = ") + cardColumn + QStringLiteral(" LIMIT 1)");
}

}

void TFrmqkhk::connectRecords()
{
    connect(ui->BTNXFALL, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNXFALLClick(); }));
    connect(ui->BtnCZALLCX, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNXFALLClick(); }));
    connect(ui->BTNDQHYHKJL, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNDQHYHKJLClick(); }));
    connect(ui->spSkinButton3, &QPushButton::clicked, this, datafailure::guarded(this, [this] { spSkinButton3Click(); }));
    connect(ui->EDHYKH, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { EDHYKHChange(); }));
    connect(ui->btnfindhy2, &QPushButton::clicked, this, datafailure::guarded(this, [this] {
                // Setting the text fires textChanged, so EDHYKHChange fills in the name of the
                // picked member too.
                if (const auto card = TFrmfindhy::pickMember())
                    ui->EDHYKH->setText(*card);
            }));
    connect(ui->btnczcx, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnczcxClick(); }));
    // Hides the query panel only; what was typed into it stays for the next query.
    connect(ui->blhkcxqx, &QPushButton::clicked, ui->plhkjl, &QWidget::hide);
    connect(ui->DBhkjl, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { dbhkjlCellClick(row); }));
    connect(ui->btxfprint, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btxfprintClick(); }));
    connect(ui->btxfexcel, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btxfexcelClick(); }));
    connect(ui->BTNSCHKJL, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNSCHKJLClick(); }));
    connect(ui->cButton_in, &QPushButton::clicked, this, datafailure::guarded(this, [this] { cButton_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmqkhk::loadRepayments(const SqlCondition &condition, const QString &billNo)
{
    // A plain HDLX <> ? is NULL for a NULL kind and would drop the row; IFNULL keeps it. The bill
    // number is tested here, before grouping, because the grouped result has no djh column. The
    // sum then covers the matching rows only: with 100 paid on one bill and 50 on another, a query
    // for the first shows 100.
    SqlCondition inner{QStringLiteral("IFNULL(HDLX, '') <> ?"), {supplierKind()}};
    inner &= SqlCondition::containsIfGiven(QStringLiteral("djh"), billNo);
    ListGrid *grid = ui->DBhkjl;
    // Rows are grouped by number, card, date, kind, handler and remark together, so a number whose
    // rows differ in one of these appears more than once. The outer SELECT lets `condition` name
    // the columns by their displayed titles. The values are bound in the order of the
    // placeholders, inner ones first.
    grid->load(QStringLiteral("SELECT * FROM (SELECT a.HKRQ AS 还款日期, a.PeoHYcode AS 会员卡号, ") + nameOf(QStringLiteral("a.PeoHYcode")) +
                   QStringLiteral(" AS 会员姓名, a.hkje AS 累计还款金额, a.HDLX AS 活动类型, a.HKDH AS 还款单号, a.JSR AS 经手人, a.bz AS 备注 "
                                  "FROM (SELECT HKDH, PeoHYcode, HKRQ, HDLX, JSR, bz, exactsum(HKJE) AS hkje FROM hkjl WHERE ") +
                   inner.sql +
                   QStringLiteral(" GROUP BY HKDH, PeoHYcode, HKRQ, HDLX, JSR, bz) AS a) WHERE (1=1)") + condition.andClause() +
                   QStringLiteral(" ORDER BY 还款日期 DESC, 还款单号 DESC"),
               inner.values + condition.values);
    grid->setDefaultWidths({{0, 90}, {1, 100}, {2, 90}, {3, 100}, {4, 90}, {5, 120}, {6, 80}, {7, 160}});
    grid->applyDefaultWidths();
    grid->setFooterText(grid->column(QStringLiteral("会员卡号")), QStringLiteral("合计"));
    grid->setFooterSum(grid->column(QStringLiteral("累计还款金额")));
}

void TFrmqkhk::loadRows(const SqlCondition &condition)
{
    ListGrid *grid = ui->DBhkjlMX;
    // Built like the statement of loadRepayments but ungrouped, so here the bill number is a
    // column that the outer condition can test. The supplier kind is bound first because its
    // placeholder stands in the inner SELECT.
    grid->load(QStringLiteral("SELECT * FROM (SELECT h.ID AS ID, h.HKDH AS 还款单号, h.HKRQ AS 还款日期, h.PeoHYcode AS 会员卡号, ") +
                   nameOf(QStringLiteral("h.PeoHYcode")) +
                   QStringLiteral(" AS 会员姓名, h.HKJE AS 还款金额, h.HDLX AS 活动类型, h.djh AS 单据号, h.JSR AS 经手人, "
                                  "h.bz AS 备注 FROM hkjl h WHERE IFNULL(h.HDLX, '') <> ?) WHERE (1=1)") +
                   condition.andClause() + QStringLiteral(" ORDER BY 还款日期 DESC, 还款单号 DESC, ID"),
               QVariantList{supplierKind()} + condition.values);
    // Hidden columns stay in the result: ID is the last sort key and keeps rows of one repayment
    // in a fixed order. They also keep their positions, which is why the widths below begin at 2.
    grid->setColumnHidden(QStringLiteral("ID"), true);
    grid->setColumnHidden(Number, true);
    grid->setDefaultWidths({{2, 90}, {3, 100}, {4, 90}, {5, 90}, {6, 90}, {7, 150}, {8, 80}, {9, 160}});
    grid->applyDefaultWidths();
    grid->setFooterText(grid->column(QStringLiteral("还款日期")), QStringLiteral("合计"));
    grid->setFooterSum(grid->column(QStringLiteral("还款金额")));
}

void TFrmqkhk::afterRecordsLoad()
{
    // The clicked number belonged to the old list, so deleting needs a new click after each full
    // load. dbhkjlCellClick reloads only the rows and does not come here, as that would drop the
    // number it has just noted.
    ClickedRepaymentNo.clear();
    ui->BTNSCHKJL->setEnabled(false);
    ui->plhkjl->hide();
}

void TFrmqkhk::spSkinTabSheet2Show() { BTNXFALLClick(); }

void TFrmqkhk::BTNXFALLClick()
{
    // Remembers which list is shown, so that BTNSCHKJLClick can load the same kind again after a
    // deletion.
    MemberListMode = false;
    loadRepayments({});
    loadRows({});
    afterRecordsLoad();
}

void TFrmqkhk::BTNDQHYHKJLClick()
{
    // Without a current card the condition is empty and the repayments of all members are listed.
    const SqlCondition member =
        MemberCard.isEmpty() ? SqlCondition() : SqlCondition::equals(QStringLiteral("会员卡号"), MemberCard);
    MemberListMode = true;
    loadRepayments(member);
    loadRows(member);
    afterRecordsLoad();
}

void TFrmqkhk::spSkinButton3Click()
{
    ui->plhkjl->show();
    ui->EDHYKH->setFocus();
}

void TFrmqkhk::EDHYKHChange()
{
    ui->EDHYXM->setText(nameLabel(ui->EDHYKH->text().trimmed()));
}

void TFrmqkhk::btnczcxClick()
{
    SqlCondition condition = RB_SeltimeType->condition(QStringLiteral("还款日期"));
    const QString card = ui->EDHYKH->text().trimmed();
    // An empty card field adds no condition and leaves MemberListMode and MemberCard as they were.
    if (!card.isEmpty()) {
        condition &= SqlCondition::contains(QStringLiteral("会员卡号"), card);
        MemberListMode = true;
        MemberCard = card;
    }
    condition &= SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->EDBZ->text());
    const QString billNo = ui->EDDJH->text().trimmed();
    // The bill number goes separately to the grouped list, which must filter before it sums, and
    // as an ordinary column condition to the rows.
    loadRepayments(condition, billNo);
    loadRows(condition & SqlCondition::containsIfGiven(QStringLiteral("单据号"), billNo));
    afterRecordsLoad();
}

void TFrmqkhk::dbhkjlCellClick(int row)
{
    if (row < 0 || row >= ui->DBhkjl->rowCount())
        return;
    ClickedRepaymentNo = ui->DBhkjl->value(row, Number).toString();
    if (ClickedRepaymentNo.isEmpty())
        return;
    ui->BTNSCHKJL->setEnabled(true);
    // Only the lower grid is loaded again, so the clicked row stays in DBhkjl.
    loadRows(SqlCondition::equals(Number, ClickedRepaymentNo));
}

void TFrmqkhk::btxfprintClick() { ui->DBhkjl->printPreview(QStringLiteral("会员还款记录")); }

void TFrmqkhk::btxfexcelClick() { TOLEExcel::exportDataSource(*ui->DBhkjl->listModel(), QStringLiteral("还款记录")); }

void TFrmqkhk::BTNSCHKJLClick()
{
    // The right is checked on use, since a row click enables the button without looking at
    // NoEditDelete.
    if (NoEditDelete) {
        ui->BTNSCHKJL->setEnabled(false);
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), this);
        return;
    }
    if (ClickedRepaymentNo.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    ListGrid *grid = ui->DBhkjl;
    if (!grid->confirmDelete())
        return;
    // Deletion goes by repayment number, not by grid row. Grouping can show one number on several
    // rows, so repeats are dropped and blank numbers skipped: A, A, blank, B gives A, B.
    QStringList numbers;
    for (int row : grid->rowsToDelete()) {
        const QString number = grid->value(row, Number).toString();
        if (!number.isEmpty() && !numbers.contains(number))
            numbers << number;
    }
    // On a database error the message has been shown already; the lists and the clicked number
    // stay, so the operator can try again.
    if (!datafailure::run([&] { memberrepayment::deleteRepayments(numbers); }, this))
        return;
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
    if (MemberListMode)
        BTNDQHYHKJLClick();
    else
        BTNXFALLClick();
}

void TFrmqkhk::cButton_inClick()
{
    if (TFrmHK::open(MemberCard, OperatorName, LockHandler) != QDialog::Accepted)
        return;
    // The card is read back from the dialog because it need not be the one it was opened with; the
    // list then shows that member.
    MemberCard = TFrmHK::instance().card();
    BTNDQHYHKJLClick();
}
