// Puts the sales statistics pages and the income and expense page within the main window's
// reach.
#pragma once

namespace sales {

// Registers the builders and show handlers of the monthly, daily, staff and member sales
// statistics pages and their openers from the toolbar, menus and page buttons.
void registerStatisticsWindows();
// Registers the income and expense page (journal, items and business summary) and its opener.
void registerLedgerWindows();

}
