// Puts the purchase page and the supplier debt windows within the main window's reach.
#pragma once

namespace goods {

// Registers the purchase page's builder and show handler, the purchase and return entries
// of the toolbar and menus, and the openers of the supplier debt statistics.
void registerPurchasingWindows();

}
