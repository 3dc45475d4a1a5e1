/*
 * Connects the consumption window to its record tabs and to the debt and repayment dialogs.
 * Everything is registered on the class through static setters, so no window has to exist yet.
 */
#include "checkout/registration_membertabs.h"

#include "checkout/huiyuanxf.h"
#include "checkout/huiyuanxf_gifts.h"
#include "checkout/huiyuanxf_income.h"
#include "checkout/huiyuanxf_points.h"
#include "members/UHK.h"
#include "members/Uqkhk.h"

void checkout::registerMemberRecordTabs()
{
    TFrmhyxfmain::setPageBuilder(QStringLiteral("spSkinTabSheet2"), &GiftExchangeTab::build);
    TFrmhyxfmain::setPageBuilder(QStringLiteral("spSkinTabSheet4"), &PointsJournalTab::build);
    TFrmhyxfmain::setPageBuilder(QStringLiteral("spSkinTabSheet5"), &CashIncomeTab::build);
    TFrmhyxfmain::setPageBuilder(QStringLiteral("spSkinTabSheet6"), &MethodIncomeTab::build);
    // The card, operator and restrictions are read from the window when the opener runs, not at
    // registration, so they match the member then shown.
    TFrmhyxfmain::setDebtRecordsOpener([](TFrmhyxfmain &w) {
        TFrmqkhk::openForMember(w.shownCard(), w.OperatorName, w.LockHandler, w.NoEditDelete);
    });
    TFrmhyxfmain::setRepaymentOpener([](TFrmhyxfmain &w) { return TFrmHK::open(w.shownCard(), w.OperatorName, w.LockHandler); });
}
