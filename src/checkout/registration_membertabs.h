// Fills the member consumption window's tabs of gift exchanges, points journal and income
// statements, and puts the member debt records (F5) and the member repayment (F11) within
// its reach.
#pragma once

namespace checkout {

// Registers the page builders of spSkinTabSheet2, spSkinTabSheet4, spSkinTabSheet5 and
// spSkinTabSheet6 and the openers of F5 and F11. Call before the consumption window is made
// (registerConsumptionWindows does).
void registerMemberRecordTabs();

}
