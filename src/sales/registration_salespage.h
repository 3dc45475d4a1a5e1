// Puts the sales page within the main window's reach: its page, the toolbar button "销售出货"
// with its two modes, its initialisation for the shared printing, and its print source.
#pragma once

namespace sales {

void registerSalesPage();

}
