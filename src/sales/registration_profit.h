// Puts the stock and profit pages, the staff commission and the new accounting period within
// the main window's reach.
#pragma once

namespace sales {

// Registers the builders and show handlers of the pages "库存利润", "客户利润" and
// "员工销售业绩", the openers of their toolbar buttons, menu entries and navigation buttons,
// the staff commission and the new accounting period.
void registerProfitWindows();

}
