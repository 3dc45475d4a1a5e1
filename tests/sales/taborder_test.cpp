#include "sales/UYGTC.h"
#include "sales/Upassword.h"
#include "sales/xjzt.h"
#include "salesfixture.h"
#include "support/focuschain.h"

// Tab reaches every control of the stock and profit pages and of the commission and new
// period dialogs.
TEST_F(SalesTest, TabReachesEveryControlOfTheProfitWindows)
{
    EXPECT_EQ(offTabChain(open()), QStringList());
    TFrmYGTC commission;
    EXPECT_EQ(offTabChain(commission), QStringList());
    TFrmpassword password;
    EXPECT_EQ(offTabChain(password), QStringList());
    TFrmxjzt period;
    EXPECT_EQ(offTabChain(period), QStringList());
}
