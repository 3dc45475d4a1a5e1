/*
 * Sets up the profit report grouped by customer on top of the shared ProfitReportPage. The
 * constructor builds the form, lays it into the given page and hands its widgets to attach(); four
 * buttons pass on to handlers of the main window by name. The period filter is a PeriodFilter
 * given its own names and year source.
 */
#include "sales/customerprofitpage.h"

#include "ui_customerprofitpage.h"

#include "core/tillwick.h"

#include <QVBoxLayout>

namespace {

PeriodFilter::Names customerNames()
{
    PeriodFilter::Names n;
    n.kind = QStringLiteral("RB_SeltimeTypeKHLR");
    n.prompt = QStringLiteral("LABQXZKHLR");
    n.day = QStringLiteral("com_SeldayKHLR");
    n.monthOrYear = QStringLiteral("com_seltimeKHLR");
    n.yearPanel = QStringLiteral("xspankhlr");
    n.year = QStringLiteral("cbbcomyearKHLR");
    n.rangePanel = QStringLiteral("PnlAsjdkhlr");
    n.from = QStringLiteral("DateEditFromKHLR");
    n.to = QStringLiteral("DateEditToKHLR");
    n.promptText = QStringLiteral("请选择");
    return n;
}

}

CustomerProfitPeriodFilter::CustomerProfitPeriodFilter(QWidget *parent) : PeriodFilter(customerNames(), period::Kind::Day, parent)
{
    // The year source draws on both sales and purchase dates, not on sales alone.
    setYearSource([] {
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
}

CustomerProfitPage *CustomerProfitPage::of(TFrm_shopmanage &main)
{
    // Looked up by object name, so the result is null when the main window has no such child.
    return main.findChild<CustomerProfitPage *>(QStringLiteral("CustomerProfitPage"));
}

CustomerProfitPage::CustomerProfitPage(TFrm_shopmanage &main, QWidget &page)
    : ProfitReportPage(main, profitreport::GroupBy::Customer, &page), ui(std::make_unique<Ui::CustomerProfitPage>())
{
    ui->setupUi(this);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    // Needs setupUi() to have run, as that creates these widgets. They are passed by position, so
    // swapping two of the same type still compiles.
    attach({ui->PaneLfindKHLR, ui->BTFindKHLR, ui->BTQBKHLR, ui->BTBykhlr, ui->EXCkhlr, ui->BTPrintKHLR, ui->btnCXKHLR,
            ui->btnallkhlr, ui->btnbykhlr, ui->Btnkhlrcancel, ui->timeFilter, ui->Com_productClassKHLR, ui->Com_productKHLR,
            ui->Com_modelKHLR, ui->Com_numberKHLR, ui->Com_khKHLR, ui->COM_KHKHLRxm, ui->btnfinxfhy, ui->Com_CHRKHLR, ui->LabKHLR,
            ui->DGkhlr, ui->DGkhlrmx, ui->detailPanel});
    const std::pair<QPushButton *, const char *> reports[] = {
        {ui->btSPLR, "SBKCLRClick"}, {ui->BTKHKHLR, "MenuKHLRClick"}, {ui->spSkinButton45, "MenuYGLRClick"}, {ui->btKHygTC, "BTYGTCClick"}};
    // The handler is text, so a misspelt name still compiles. With this page as context, the
    // connections end when it is destroyed.
    for (const auto &[button, handler] : reports)
        connect(button, &QPushButton::clicked, this, [&main, h = QString::fromUtf8(handler)] { main.trigger(h); });
}

CustomerProfitPage::~CustomerProfitPage() = default;
