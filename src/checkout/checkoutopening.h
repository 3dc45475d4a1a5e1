// The consumption window's sale (F8) and return (F9) open the checkout form through here.
#pragma once
#include "checkout/huiyuanxf.h"

class TFrmhyxfglxx;

namespace checkout {

// What a new bill and a bill edit prime alike: the operator's rights, the member's labels and
// discount, the mode, an empty goods entry, the date's lock and the captions of the sale or the
// return. The caller then sets the date, the amounts, the member's debt and the title.
void primeCheckout(TFrmhyxfmain &w, TFrmhyxfglxx &f, bool sale, bool edit);

// Primes the checkout form for a new bill of the member shown in the consumption window
// (member labels, discount, date, the operator's rights, captions and empty totals of the
// sale or the return) and shows it modally; its modal result.
int openCheckout(TFrmhyxfmain &w, TFrmhyxfmain::SaleKind kind);

// Makes openCheckout the consumption window's checkout opener.
void registerCheckoutOpener();

}
