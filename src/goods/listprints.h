// The print commands of the main window's list pages: the list report of the page's rows (or
// of the selected ones), the slip of those rows with their party's debts, and the template
// designer on the page's slip. The purchase page's source is built here; the sales and the
// stock and profit pages give theirs through setSource.
#pragma once
#include "platform/money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ListGrid;
class QWidget;
class TFrm_shopmanage;
namespace report {
class Report;
}

namespace listprints {

// What a page offers its prints.
struct Source {
    ListGrid *grid = nullptr;   // the page's list; its selected rows are printed, else every row
    QStringList keyFields;      // "id", or "商品编码" and "商品规格" (the stock page)
    int purchaseMode = 0;       // the modes the slip's host runs in
    int salesMode = 0;
    QString reportTemplate, reportTitle;
    QString slipTemplate, slipTitle; // empty: the page prints no slips
    // The party of a row and its debts: the column, the table's statement of a party's debts,
    // one a row (one bound value, the party; summed exactly into the accumulated debt), and the
    // column that must hold 1 for a printed row's debt to count (empty: every row counts).
    QString partyColumn;
    QString partyDebtSql;
    QString debtFlagColumn;
    QString partiesSql;          // the party table of the slip (RMDBDataSet2)
    bool hidePurchasePrices = false;
    QString operatorName;
    std::function<void(report::Report &)> fillObjects; // more objects of the page (stock and profit)
    std::function<void()> refresh;                      // the page after the print
};

// The source of a page other than the purchase page, registered by its subsystem.
void setSource(const QString &pageName, std::function<Source(TFrm_shopmanage &)> source);
// The source of the page shown; none when it prints nothing.
std::optional<Source> sourceOfActivePage(TFrm_shopmanage &main);

// The prints of a page of single lines (the purchase page, the sales page): the templates and
// titles of each of its two modes, and the party its lines name.
struct LinePrints {
    struct Mode {
        QString reportTemplate, reportTitle, slipTemplate, slipTitle;
    };
    bool purchaseSide = false; // the slip's host runs in the page's purchase mode, else in its sales mode
    Mode entries, returns;
    QString partyColumn, partyDebtSql, debtFlagColumn, partiesSql; // as in Source
};
// The source of such a page's list in its entry or return mode (no refresh yet).
Source lineSource(const LinePrints &prints, ListGrid *grid, bool returns, const TFrm_shopmanage &main);

// The purchase page's source (its list, its mode's templates and titles).
Source purchaseSource(TFrm_shopmanage &main);

// Each fills the party debts of the printed rows: the accumulated debt of the party of the
// first row, and the earlier debt (that less the debts of the printed rows of that party),
// without binding the printed rows' ids.
void reportCommand(const Source &source);
void slipCommand(const Source &source);
void designerCommand(const Source &source);

// Registers the commands of the page menus with the main window: "cgprintClick", "N5Click",
// "cButton_spintClick" (report), "MenuItem7Click" (slip), "N27Click" (designer of the page's slip) on the page shown.
void registerCommands();

}
