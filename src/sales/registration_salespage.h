// Puts the sales page within the main window's reach: its page, the toolbar button "销售出货"
// with its two modes, its initialisation for the shared printing; and the print sources of the
// sales page and the stock and profit page.
#pragma once

namespace sales {

void registerSalesPage();

}
