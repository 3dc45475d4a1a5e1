/*
 * Resolves the page shown in the main window to a Source and prints from it: a list report, a
 * slip, or the template designer opened on that slip. Each command puts its rows into the one
 * preview host that fpreview() returns, loads the template, and then fills debts, hidden prices
 * and header into the loaded report. That order matters, because the fills work on the report
 * LoadReport has just filled. The purchase page's source is built here; other pages are looked up
 * in a registry by object name, so setSource must have run before their commands can print.
 */
#include "goods/listprints.h"

#include "core/Udjdy.h"
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/purchasepage.h"
#include "goods/purchaselist.h"
#include "goods/purchaseslip.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/report.h"
#include "widgets/listgrid.h"

#include <QHash>
#include <QSqlQuery>
#include <cstdio>

namespace {

// A local static is built on the first call, so setSource does not depend on the order in which
// globals of other files are initialised. It is returned by reference because an insert into a
// copy would be lost.
QHash<QString, std::function<listprints::Source(TFrm_shopmanage &)>> &sources()
{
    static QHash<QString, std::function<listprints::Source(TFrm_shopmanage &)>> s;
    return s;
}

// The rows a print takes: the selected rows of the page's list, or all of them when none is
// selected, read by the list's own statement (so the templates find the list's field names).
// The selection's keys go through a temporary table, never as a list of bound values.
report::DataSet printedRows(const listprints::Source &s)
{
    const ListModel &model = *s.grid->listModel();
    const QList<int> selected = s.grid->selectedRowNumbers();
    // A model that holds its rows itself is printed from those rows; neither its statement nor the
    // key table is used.
    if (model.holdsRows())
        return report::DataSet::fromModel(model, selected);
    const QString sql = model.statement();
    const QVariantList values = model.statementValues();
    if (selected.isEmpty())
        return report::DataSet::fromSql(sql, values);

    // The temporary table outlives this call, so the keys of the previous print are deleted first;
    // left in place, they would bring the earlier selection into this print as well. The keys are
    // committed before the list's statement reads them.
    db::Transaction tx;
    db::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS printkeys (k1, k2)"));
    db::exec(QStringLiteral("DELETE FROM temp.printkeys"));
    for (int row : selected) {
        // With one key field k2 stays null, and the condition built below does not look at it.
        const QVariant k2 = s.keyFields.size() > 1 ? s.grid->value(row, s.keyFields.at(1)) : QVariant();
        db::exec(QStringLiteral("INSERT INTO temp.printkeys VALUES (?, ?)"), {s.grid->value(row, s.keyFields.at(0)), k2});
    }
    tx.commit();
    // With two key fields the pair is compared as a whole. IFNULL stands on both sides because a
    // null inside a compared pair never counts as equal: a row with the keys ("A01", null) would
    // drop out of its own selection, while as ("A01", '') it is found. A null and an empty second
    // key therefore count as the same.
    const QString keys = s.keyFields.size() > 1
                             ? QStringLiteral("(%1, IFNULL(%2, '')) IN (SELECT k1, IFNULL(k2, '') FROM temp.printkeys)")
                                   .arg(db::quoteName(s.keyFields.at(0)), db::quoteName(s.keyFields.at(1)))
                             : QStringLiteral("%1 IN (SELECT k1 FROM temp.printkeys)").arg(db::quoteName(s.keyFields.at(0)));
    // The list's statement becomes a subquery, so the key names are the names of its result
    // columns, and its own bound values still fit because the added condition binds none.
    return report::DataSet::fromSql(QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") WHERE ") + keys, values);
}

// The party of the first printed row: its accumulated debt from the table (on the party's
// index), and the earlier debt, that less the debts of the printed rows of the same party. Both
// are summed to every decimal the stored debts hold and printed as those digits.
void fillDebts(const listprints::Source &s, const report::DataSet &rows, report::Report &r)
{
    // Without a party column, a debt statement or a printed row there is no party to sum for, and
    // the debt objects keep the template's text.
    if (s.partyColumn.isEmpty() || s.partyDebtSql.isEmpty() || rows.rowCount() == 0)
        return;
    const QVariant party = rows.value(0, s.partyColumn);
    // With stored debts of 500 for the party and printed rows of 120 and 80, the accumulated debt
    // is 500 and the earlier debt 500 - 200 = 300. A printed row of another party changes neither.
    const ExactAmount accumulated = db::exactSum(s.partyDebtSql, {party});
    ExactAmount printed;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!report::sameValue(rows.value(row, s.partyColumn), party))
            continue;
        // A null flag reads as 0, so such a row is left out of the printed debts just like one
        // marked 0.
        if (!s.debtFlagColumn.isEmpty() && rows.value(row, s.debtFlagColumn).toInt() == 0)
            continue;
        const QVariant debt = rows.value(row, QStringLiteral("欠款金额"));
        if (!debt.isNull())
            printed += ExactAmount::fromDouble(debt.toDouble());
    }
    // Either debt object may be absent from a template, so each is asked for before it is set.
    if (r.hasObject(QStringLiteral("mwqqk")))
        r.setText(QStringLiteral("mwqqk"), (accumulated - printed).toText());
    if (r.hasObject(QStringLiteral("Mljqk")))
        r.setText(QStringLiteral("Mljqk"), accumulated.toText());
}

// An older sales report titles its amount sum "合计已付": the title is "合计", put right in the
// template file itself once, before the report shows.
void correctSalesReportTotal(const QString &templateName, report::Report &r)
{
    if (templateName.compare(QLatin1String("xsbb.chm"), Qt::CaseInsensitive) != 0)
        return;
    report::ReportObject *title = r.design().object(QStringLiteral("Memo9"));
    // This test is what makes the correction happen once: after the save the title reads "合计" and
    // no longer matches. A title with other wording is left alone.
    if (!title || title->text != QStringLiteral("合计已付"))
        return;
    title->text = QStringLiteral("合计");
    r.resetText(QStringLiteral("Memo9"));
    // A failed save only goes to stderr and does not stop the print; the title in the loaded
    // report has been changed by then.
    QString error;
    if (!r.saveToFile(QString(), &error))
        std::fprintf(stderr, "xsbb.chm not corrected: %s\n", qPrintable(error));
}

// Tells the purchase reports and slips from other templates, ignoring case, so "cgdj.chm" matches
// "CGDJ.chm". Prices are hidden only where this is true; a new purchase template has to be added
// to the list to be covered.
bool purchaseTemplate(const QString &name)
{
    for (const char *t : {"cgbb.chm", "cgthbb.chm", "CGDJ.chm", "CGTHDJ.chm"})
        if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Loads a page's slip with its rows, parties and debts into the host; false when the template
// is missing (the host names it).
bool loadSlip(const listprints::Source &s)
{
    Tfpreview &host = fpreview();
    // The modes and both data sets are in place before the template is loaded. The result stays in
    // the host's RMReport1, where slipCommand and designerCommand pick it up after this returns
    // true.
    host.PurchaseMode = s.purchaseMode;
    host.SalesMode = s.salesMode;
    host.RMDBDataSet1 = printedRows(s);
    host.RMDBDataSet2 = report::DataSet::fromSql(s.partiesSql);
    report::Report &r = host.RMReport1;
    if (!host.LoadReport(r, s.slipTemplate))
        return false;
    fillDebts(s, host.RMDBDataSet1, r);
    if (s.hidePurchasePrices && purchaseTemplate(s.slipTemplate))
        purchaseslip::hidePurchasePrices(r);
    host.FillReportHeader(r, s.slipTitle, s.operatorName);
    return true;
}

// The source is built afresh for each click, so it carries the mode, operator and rights of that
// moment. A page without a source makes the command do nothing.
void onActivePage(TFrm_shopmanage &main, void (*command)(const listprints::Source &))
{
    if (const std::optional<listprints::Source> s = listprints::sourceOfActivePage(main))
        command(*s);
}

}

// The name must equal the page widget's object name. A second registration under the same name
// replaces the first.
void listprints::setSource(const QString &pageName, std::function<Source(TFrm_shopmanage &)> source)
{
    sources().insert(pageName, std::move(source));
}

std::optional<listprints::Source> listprints::sourceOfActivePage(TFrm_shopmanage &main)
{
    QWidget *page = main.activePage();
    if (!page)
        return std::nullopt;
    // The purchase page is recognised by its pointer before the registry is asked, so a source
    // registered under its name would not be reached.
    if (page == main.spSkinTabSheet1)
        return purchaseSource(main);
    // For an unknown name value() gives an empty function, which tests false, and adds no entry to
    // the registry.
    const auto source = sources().value(page->objectName());
    if (!source)
        return std::nullopt;
    return source(main);
}

listprints::Source listprints::lineSource(const LinePrints &prints, ListGrid *grid, bool returns, const TFrm_shopmanage &main)
{
    Source s;
    // One flag picks both the templates and the host mode: 1 for entries, 2 for returns. Only the
    // side the page belongs to is set and the other stays 0, so a sales return runs with salesMode
    // 2 and purchaseMode 0.
    const LinePrints::Mode &mode = returns ? prints.returns : prints.entries;
    s.grid = grid;
    s.keyFields = {QStringLiteral("id")};
    (prints.purchaseSide ? s.purchaseMode : s.salesMode) = returns ? 2 : 1;
    s.reportTemplate = mode.reportTemplate;
    s.reportTitle = mode.reportTitle;
    s.slipTemplate = mode.slipTemplate;
    s.slipTitle = mode.slipTitle;
    s.partyColumn = prints.partyColumn;
    s.partyDebtSql = prints.partyDebtSql;
    s.debtFlagColumn = prints.debtFlagColumn;
    s.partiesSql = prints.partiesSql;
    s.hidePurchasePrices = prints.purchaseSide && main.HidePurchasePrice;
    s.operatorName = main.OperatorName;
    return s;
}

listprints::Source listprints::purchaseSource(TFrm_shopmanage &main)
{
    // The fixed texts are built once; what can change between clicks, the mode and the operator,
    // is read from the main window on each call. With the debt flag column empty, every printed
    // row of the party counts.
    static const LinePrints purchases{
        .purchaseSide = true,
        .entries = {QStringLiteral("cgbb.chm"), QStringLiteral("采购进货报表"), QStringLiteral("CGDJ.chm"), QStringLiteral("商品采购单")},
        .returns = {QStringLiteral("cgthbb.chm"), QStringLiteral("采购退货报表"), QStringLiteral("CGTHDJ.chm"), QStringLiteral("商品采购退货单")},
        .partyColumn = QStringLiteral("供货商"),
        .partyDebtSql = QStringLiteral("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ?"),
        .debtFlagColumn = {},
        .partiesSql = QStringLiteral("SELECT * FROM KhGHS WHERE PeoType = '2'"),
    };
    PurchasePage *page = PurchasePage::of(main);
    // The empty source has a null grid, which each command checks before it does anything.
    if (!page)
        return {};
    Source s = lineSource(purchases, page->list().grid(), main.PurchaseMode == 2, main);
    // The page is captured by plain pointer, so a source must not be kept longer than its page.
    s.refresh = [page] { page->cgsheetinit(); };
    return s;
}

void listprints::reportCommand(const Source &s)
{
    if (!s.grid || s.reportTemplate.isEmpty())
        return;
    Tfpreview &host = fpreview();
    host.PurchaseMode = 0; // list reports get no party filter
    host.SalesMode = 0;
    host.RMDBDataSet1 = printedRows(s);
    report::Report &r = host.RMReport1;
    if (!host.LoadReport(r, s.reportTemplate))
        return;
    fillDebts(s, host.RMDBDataSet1, r);
    if (s.hidePurchasePrices && purchaseTemplate(s.reportTemplate))
        purchaseslip::hidePurchasePrices(r);
    // This can save the template file, but only for xsbb.chm, a name purchaseTemplate does not
    // match, so prices hidden just above never get into the saved file.
    correctSalesReportTotal(s.reportTemplate, r);
    if (s.fillObjects)
        s.fillObjects(r);
    host.FillReportHeader(r, s.reportTitle, s.operatorName);
    host.ShowReport(r);
    // Reached only after the report was shown; the early returns above leave the page as it was.
    if (s.refresh)
        s.refresh();
}

void listprints::slipCommand(const Source &s)
{
    // The order of the tests counts: loadSlip reads through the grid, so it may run only once the
    // grid is known to be there.
    if (!s.grid || s.slipTemplate.isEmpty() || !loadSlip(s))
        return;
    fpreview().ShowReport(fpreview().RMReport1);
    if (s.refresh)
        s.refresh();
}

void listprints::designerCommand(const Source &s)
{
    if (!s.grid || s.slipTemplate.isEmpty() || !loadSlip(s))
        return;
    // The designer gets the slip prepared exactly as for printing, with the rows, debts and header
    // of the page filled in.
    fpreview().DesignReport(fpreview().RMReport1);
    if (s.refresh)
        s.refresh();
}

void listprints::registerCommands()
{
    mainhooks::setAction(QStringLiteral("cgprintClick"), [](TFrm_shopmanage &m) { onActivePage(m, reportCommand); });
    mainhooks::setAction(QStringLiteral("N5Click"), [](TFrm_shopmanage &m) { onActivePage(m, reportCommand); });
    mainhooks::setAction(QStringLiteral("cButton_spintClick"), [](TFrm_shopmanage &m) { onActivePage(m, reportCommand); });
    mainhooks::setAction(QStringLiteral("MenuItem7Click"), [](TFrm_shopmanage &m) { onActivePage(m, slipCommand); });
    mainhooks::setAction(QStringLiteral("N27Click"), [](TFrm_shopmanage &m) {
        // A page without a slip: the designer on a template the operator chooses.
        const std::optional<Source> s = sourceOfActivePage(m);
        // The same conditions designerCommand would silently return on are tested here, so that
        // the operator gets the template chooser instead of no response. It also opens when the
        // page has no source at all.
        if (s && s->grid && !s->slipTemplate.isEmpty())
            designerCommand(*s);
        else
            fpreview().DesignChosenTemplate();
    });
}
