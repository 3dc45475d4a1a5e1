// The consumption window's sale (F8) and return (F9) open the checkout form through here.
#pragma once
#include "checkout/huiyuanxf.h"

namespace checkout {

// Primes the checkout form for a new bill of the member shown in the consumption window
// (member labels, discount, date, the operator's rights, captions and empty totals of the
// sale or the return) and shows it modally; its modal result.
int openCheckout(TFrmhyxfmain &w, TFrmhyxfmain::SaleKind kind);

// Makes openCheckout the consumption window's checkout opener.
void registerCheckoutOpener();

}
