// The purchase page's batch commands: a whole new purchase or return bill entered in the batch
// form ("批量增加"), or a stored bill edited there ("批量修改"), committed at once, and the
// new bill's slip printed when the operator asked for it.
#pragma once

class TFrm_shopmanage;

namespace batchpurchase {

void CGADDPLMenuClick(TFrm_shopmanage &main);
void CGEDITPLMenuClick(TFrm_shopmanage &main);

}
