// Orders left open are watched while the program runs: a payment the customer confirms after
// the dialog closed is found on the watch's beat and offered without a new scan; a provider
// that says it has no such order closes nothing; an order is watched for a bounded time and
// then left to the operator; nothing the watch writes goes into an import's transaction; a
// refund whose answer was lost is repeated under its own number, also after a restart. The
// watch is beaten by hand on the test's clock, and every check it starts is waited for.
#include "core/UDREXECEL.h"
#include "payfixture.h"
#include "payment/UScanOrders.h"
#include "payment/UWxZfbSK.h"
#include "payment/kivobserve.h"
#include "payment/orderjournal.h"
#include "payment/orderwatch.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/workbooks.h"
#include "ui_UDREXECEL.h"
#include "ui_UScanOrders.h"
#include "ui_UWxZfbSK.h"
#include "widgets/instances.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>

using orderjournal::Purpose;
using orderjournal::State;

class OrderWatchTest : public PayTest {
protected:
    void SetUp() override
    {
        PayTest::SetUp();
        // The dialog's own polling keeps out of the way: the customer takes their time.
        TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped});
        orderwatch::startWatching(&program, false);
    }
    int open(const QString &caption, const QString &amount, const orderjournal::For &what, const std::function<void(TFrmsk &)> &script)
    {
        ui->dialogs["TFrmsk"] = [&](QDialog &d) {
            auto &f = static_cast<TFrmsk &>(d);
            orderwatch::waitIdle(); // the check the dialog starts as it opens is done before the cashier acts
            script(f);
            return f.result();
        };
        return TFrmsk::instance().runFor(caption, amount, what);
    }
    int pay(const QString &amount, const orderjournal::For &what, const std::function<void(TFrmsk &)> &script)
    {
        return open(TFrmsk::payCaption(), amount, what, script);
    }
    static void scan(TFrmsk &f, const QString &code)
    {
        f.form().edtUserQrCode->setText(code);
        QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Return);
    }
    static void close(TFrmsk &f) { QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Escape); }
    // The watch's beat after the clock moved on, and the check it started.
    static void beatAfter(int seconds)
    {
        Clock::advance(seconds);
        orderwatch::tick();
        orderwatch::waitIdle();
    }
    static State stateOf(const QString &order) { return orderjournal::find(order).value_or(orderjournal::Order{}).state; }
    static QString wordOf(const QString &order) { return orderjournal::find(order).value_or(orderjournal::Order{}).providerState; }
    qsizetype queries() const { return wx->calls("/pay/orderquery").size(); }
    qsizetype micropays() const { return wx->calls("/pay/micropay").size(); }
    QStringList messages() const { return ui->messages(); }
    QStringList questions() const
    {
        QStringList out;
        for (const Shown &s : ui->shown)
            if (s.kind == "question")
                out << s.text;
        return out;
    }
    const QString wxCode = "134567890123456789";
    const QString aliCode = "281234567890123456";
    QObject program; // the main window the watch lives with
};

TEST_F(OrderWatchTest, AnOrderLeftOpenWithoutCertificatesIsWatchedAndItsLatePaymentIsFoundAndOffered)
{
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};

    // The customer does not confirm; the cashier closes the dialog. No certificate: no reverse.
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000);
    pay("8", recharge, [&](TFrmsk &f) {
        scan(f, wxCode);
        // The order the dialog waits for is its own: the watch does not ask about it.
        const qsizetype before = queries();
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(queries(), before);
        close(f);
    });
    const QString first = TFrmsk::instance().orderNumber();
    EXPECT_TRUE(wx->calls("/secapi/pay/reverse").isEmpty());
    EXPECT_EQ(messages(), QStringList({"订单" + first + "未能撤销：撤销微信订单需要证书 apiclient_cert.pem 和 apiclient_key.pem，"
                                       "本机没有这两个文件，撤销请求没有发送。\n"
                                       "顾客仍可能确认付款。程序运行期间每30秒查询一次该订单（下次启动时也会查询），直到微信给出最终结果，"
                                       "自下单起最长24小时；在此之前不能为同一笔款项再次扫码收款。顾客付款后，下次为同一用途、会员卡号和金额扫码收款时会提示用这笔款项付款，"
                                       "也可以在“待处理订单”中退款或标记已处理。"}));
    EXPECT_EQ(stateOf(first), State::Waiting);

    // Asked every 30 seconds of the clock, on the watch's timer.
    qsizetype before = queries();
    beatAfter(orderwatch::WatchSeconds - 1);
    EXPECT_EQ(queries(), before);
    beatAfter(1);
    EXPECT_EQ(queries(), before + 1);
    EXPECT_EQ(stateOf(first), State::Waiting);

    // A new payment of the same member while it is open: refused, nothing charged.
    ui->clear();
    EXPECT_EQ(pay("8", recharge, [&](TFrmsk &f) {
                  scan(f, wxCode);
                  EXPECT_TRUE(f.isVisible());
                  close(f);
              }),
              QDialog::Rejected);
    EXPECT_EQ(micropays(), 1);
    EXPECT_TRUE(messages().value(0).startsWith("订单" + first + "（8.00元）的付款结果尚未确定，也未能撤销")) << messages().value(0).toStdString();

    // The customer confirms a minute later: found on the timer, without a new scan, told once.
    wx->setOrderState(first, "SUCCESS");
    ui->clear();
    beatAfter(60);
    EXPECT_EQ(stateOf(first), State::Paid);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], "顾客已为下面的扫码订单付款，这笔款项还没有入帐：\n订单号" + first +
                                 "，金额8.00元，用途充值，会员卡号001\n"
                                 "下次为同一用途、会员卡号和金额扫码收款时，程序会提示用这笔款项付款；"
                                 "也可以在扫码收款窗口的“待处理订单”中退款或标记已处理。");
    before = queries();
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(queries(), before); // nothing open: nothing asked
    EXPECT_EQ(messages().size(), 1);

    // Offered to the next recharge of that card and amount in place of a scan.
    ui->answers.enqueue(true);
    EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "8", recharge), QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().orderNumber(), first);
    EXPECT_EQ(micropays(), 1);

    // Another member's order left open is closed by the provider: the watch sees it, and a
    // new payment goes through.
    const orderjournal::For sale{Purpose::Checkout, "002", "XS20261212001"};
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000);
    pay("3", sale, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString second = TFrmsk::instance().orderNumber();
    EXPECT_EQ(pay("3", sale, [&](TFrmsk &f) {
                  scan(f, wxCode);
                  close(f);
              }),
              QDialog::Rejected);
    EXPECT_EQ(micropays(), 2);
    wx->setOrderState(second, "CLOSED");
    ui->clear();
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(stateOf(second), State::Closed);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(pay("3", sale, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    EXPECT_EQ(micropays(), 3);
    EXPECT_NE(TFrmsk::instance().orderNumber(), second);
}

// A provider that says it has no such order, after it answered for it (USERPAYING) or after its
// answer to the payment was lost, closes nothing, and neither does a reverse or cancel it
// answers so: the order stays open and watched with the provider's word. The payment the
// customer then makes is found, told once and offered once, and charged once.
TEST_F(OrderWatchTest, AnOrderTheProviderSaysItDoesNotHaveStaysOpenAndItsLatePaymentIsFoundToldAndOfferedOnce)
{
    using M = FakeWeChatPay::Micropay;
    const QByteArray wxNotThere =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "此交易订单号不存在"}});
    // From the payment's answer on, the provider shows no such order (or shows it again).
    const auto notThere = [&](bool wechat, bool on) {
        if (!on) {
            wechat ? wx->setOverride({}) : ali->setOverride({});
        } else if (wechat) {
            wx->setOverride([wxNotThere](const FakeRequest &r) -> std::optional<FakeAnswer> {
                if (r.path != "/pay/orderquery" && r.path != "/secapi/pay/reverse")
                    return std::nullopt;
                FakeAnswer a;
                a.body = wxNotThere;
                return a;
            });
        } else {
            ali->setOverride([](const FakeRequest &r) -> std::optional<FakeAnswer> {
                for (const char *method : {"alipay.trade.query", "alipay.trade.cancel"})
                    if (r.query.contains(QByteArray(QByteArray("method=") + method))) {
                        FakeAnswer a;
                        a.body = FakeAlipay::json(method, {{"code", "40004"}, {"msg", "Business Failed"},
                                                           {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"}});
                        return a;
                    }
                return std::nullopt;
            });
        }
    };
    const struct {
        const char *what;
        QString code;
        bool certificate; // without one, no reverse is sent
        std::function<void()> send;
        QString word;
    } cases[] = {
        {"USERPAYING, then no such order", wxCode, false, [&] { wx->nextMicropay(M::UserPaying, 1000000); }, "ORDERNOTEXIST"},
        {"the micropay's answer lost", wxCode, true, [&] { wx->nextMicropay(M::ResetAfterPaying); }, "ORDERNOTEXIST"},
        {"the trade's answer lost", aliCode, true, [&] { ali->nextPay(FakeAlipay::Pay::ResetAfterPaying); }, "ACQ.TRADE_NOT_EXIST"},
    };
    int card = 0;
    for (const auto &c : cases) {
        if (c.certificate)
            installClientCert();
        const bool wechat = c.code == wxCode;
        const orderjournal::For recharge{Purpose::Recharge, QStringLiteral("00%1").arg(++card), QString()};
        c.send();
        notThere(wechat, true);
        ui->clear();
        QString shown;
        EXPECT_EQ(pay("8", recharge, [&](TFrmsk &f) {
                      scan(f, c.code);
                      shown = f.form().mmoOrder->toPlainText();
                      close(f);
                  }),
                  QDialog::Rejected)
            << c.what;
        const QString order = TFrmsk::instance().orderNumber();
        if (c.certificate)
            EXPECT_TRUE(shown.contains("答复没有订单" + order + "（" + c.word + "），顾客仍可能付款")) << shown.toStdString();
        EXPECT_EQ(stateOf(order), State::Unknown) << c.what;
        EXPECT_EQ(wordOf(order), c.word) << c.what;
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].startsWith("订单" + order + "未能撤销：")) << messages()[0].toStdString();
        if (c.certificate) // the reverse or cancel was sent, and answered so
            EXPECT_TRUE(messages()[0].contains(c.word)) << messages()[0].toStdString();

        // Asked on the watch's beat: still no such order, still open, nothing told.
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(stateOf(order), State::Unknown) << c.what;
        EXPECT_EQ(messages().size(), 1) << c.what;

        // The customer has paid, and the provider shows the order: found and told, once.
        notThere(wechat, false);
        if (wechat)
            wx->setOrderState(order, "SUCCESS");
        ui->clear();
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(stateOf(order), State::Paid) << c.what;
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].contains("订单号" + order + "，金额8.00元，用途充值，会员卡号" + recharge.card)) << messages()[0].toStdString();
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(messages().size(), 1) << c.what;

        // Offered once to the next recharge of the card and amount, in place of a scan.
        ui->clear();
        ui->answers.enqueue(true);
        EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "8", recharge), QDialog::Accepted) << c.what;
        EXPECT_EQ(TFrmsk::instance().orderNumber(), order);
        ui->clear();
        pay("8", recharge, [&](TFrmsk &f) { close(f); });
        EXPECT_TRUE(questions().isEmpty()) << c.what;
    }
    EXPECT_EQ(micropays(), 2); // each charged once
    EXPECT_EQ(ali->calls("alipay.trade.pay").size(), 1);
}

// An order whose fate stays open is asked about for WatchedHours after it was made; the
// operator cannot mark it handled meanwhile. Past them the watch lets it be, it no longer
// holds back a new payment of the same recharge, each start still asks it once, and it stays
// in the list of orders to settle until the operator, having settled it with the provider,
// marks it handled.
TEST_F(OrderWatchTest, AnOrderStillOpenAfterTheWatchedHoursIsLeftToTheOperator)
{
    // Two days before the other tests' day, so the day that passes here stays before it.
    Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
    orderwatch::startWatching(&program, false);
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000); // no certificate: not cancelled
    pay("8", recharge, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString order = TFrmsk::instance().orderNumber();
    const QDateTime made = QDateTime::fromString(orderjournal::find(order)->created, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(made.isValid());

    int listed = 0;
    const auto handle = [&](int row, const QString &state) {
        ui->dialogs["TFrmScanOrders"] = [&, row, state](QDialog &d) {
            auto &w = static_cast<TFrmScanOrders &>(d);
            QTableWidget *grid = w.form().grdOrders;
            listed = grid->rowCount();
            EXPECT_EQ(grid->item(row, 0)->text(), order);
            EXPECT_EQ(grid->item(row, 6)->text(), state);
            EXPECT_EQ(grid->item(row, 8)->text(), "USERPAYING");
            grid->selectRow(row);
            w.form().btnHandled->click();
            return 0;
        };
        ui::runModal(TFrmScanOrders::instance());
    };
    ui->clear();
    handle(0, "等待付款");
    EXPECT_EQ(messages(), QStringList({"订单" + order + "的付款结果尚未确定，程序仍在自动查询（自下单起24小时内），请等待查询结果"}));
    EXPECT_EQ(stateOf(order), State::Waiting);

    // Asked up to the end of the watched hours, on the watch's beat.
    Clock::setNow(made.addSecs(orderjournal::WatchedHours * 3600));
    qsizetype before = queries();
    orderwatch::tick();
    orderwatch::waitIdle();
    EXPECT_EQ(queries(), before + 1);

    // Past them: not asked any more, still open, and no longer holding back a new payment.
    Clock::advance(orderwatch::WatchSeconds);
    before = queries();
    orderwatch::tick();
    orderwatch::waitIdle();
    EXPECT_EQ(queries(), before);
    EXPECT_EQ(stateOf(order), State::Waiting);
    EXPECT_EQ(pay("8", recharge, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    EXPECT_EQ(micropays(), 2);
    EXPECT_NE(TFrmsk::instance().orderNumber(), order);

    // A start asks it once more.
    QObject start;
    orderwatch::checkOpenOrders(&start, [](const std::vector<orderjournal::Order> &) {}, true);
    orderwatch::waitIdle();
    EXPECT_EQ(queries(), before + 1);

    // Listed after the paid order without record; marked handled by the operator.
    ui->clear();
    ui->answers.enqueue(true);
    handle(1, "等待付款（已停止自动查询）");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(stateOf(order), State::Handled);
    ASSERT_EQ(questions().size(), 1);
    EXPECT_TRUE(questions()[0].contains("（USERPAYING）") && questions()[0].contains("订单号" + order)) << questions()[0].toStdString();
}

// The watch finds an order paid while an import lets the window answer with its one
// transaction open, and the import is then refused for a row damaged further down. The
// order's new state is written once the import is over, so the refusal does not take it back,
// and it is told after the import's own message.
TEST_F(OrderWatchTest, AnOrderFoundPaidDuringAnImportStaysPaidWhenTheImportIsRefusedAndIsToldAfterIt)
{
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000); // no certificate: left open
    pay("8", {Purpose::Recharge, "001", QString()}, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString order = TFrmsk::instance().orderNumber();
    ASSERT_EQ(stateOf(order), State::Waiting);

    // Twenty sound goods rows, then one that no workbook may hold.
    const QString workbook = file("damaged.xlsx");
    ASSERT_TRUE(workbooks::writeDamagedBelow(workbook, 20));

    // The customer confirms; the watch's check has its answer as the import starts.
    wx->setOrderState(order, "SUCCESS");
    ui->clear();
    Clock::advance(orderwatch::WatchSeconds);
    orderwatch::tick();
    orderwatch::waitForAnswers();

    TFrmDREXECEL::setPumpIntervalMs(0); // the window answers before every row
    TFrmDREXECEL &importer = TFrmDREXECEL::instance();
    importer.setTarget(" select top 1 商品大类,商品名称,商品规格,商品编码,商品内部编码, 采购单价,  销售单价,生产商,备注 from spxx ", "商品",
                       true, false, false, false, 0);
    ui->files.enqueue(workbook);
    ui->dialogs["FrmDREXECEL"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmDREXECEL &>(d);
        w.form().spSkinButton1->click();
        w.form().BtDRExc->click();
        EXPECT_EQ(stateOf(order), State::Waiting); // nothing written into the import
        return d.result();
    };
    EXPECT_EQ(ui->runModal(importer), QDialog::Rejected);
    TFrmDREXECEL::setPumpIntervalMs(-1);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx WHERE 商品大类 = '新类'").toInt(), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(workbook)) << messages()[0].toStdString();

    // Once the import is over: written, and told.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stateOf(order), State::Paid);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith("顾客已为下面的扫码订单付款")) << messages()[1].toStdString();
}

TEST_F(OrderWatchTest, ARefundWhoseAnswerWasLostIsRepeatedUnderItsNumberAfterARestartAndPaidOnce)
{
    installClientCert();
    const auto refund = [&](const QString &order, const QString &amount) {
        return open(TFrmsk::refundCaption(), amount, {Purpose::Refund, "001", "XS20261212001"},
                    [&](TFrmsk &f) { scan(f, order); });
    };
    for (const QString order : {QStringLiteral("WX_20261201120000"), QStringLiteral("ZFB_20261201120000")}) {
        const bool wechat = order.startsWith("WX_");
        const auto sent = [&] {
            QStringList numbers;
            if (wechat)
                for (const WxCall &c : wx->calls("/secapi/pay/refund"))
                    numbers << c.params.value("out_refund_no");
            else
                for (const AliCall &c : ali->calls("alipay.trade.refund"))
                    numbers << c.biz.value("out_request_no").toString();
            return numbers;
        };
        const auto paid = [&] { return wechat ? wx->refunds().size() : ali->refunds().size(); };

        // Part of the bill refunded; the provider pays it, but its answer is lost.
        wechat ? wx->loseNextRefundAnswer() : ali->loseNextRefundAnswer();
        EXPECT_EQ(refund(order, "2"), QDialog::Rejected) << order.toStdString();
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(stateOf(sent()[0]), State::Unknown);

        // The program is started again, a minute later, and the cashier repeats the refund.
        instances::reset();
        Clock::advance(60);
        EXPECT_EQ(refund(order, "2"), QDialog::Accepted) << order.toStdString();
        ASSERT_EQ(sent().size(), 2);
        EXPECT_EQ(sent()[1], sent()[0]);
        EXPECT_EQ(paid(), 1); // paid back once
        EXPECT_EQ(stateOf(sent()[0]), State::Paid);

        // A further part of the same amount, once the first is settled, is a refund of its own.
        Clock::advance(1);
        EXPECT_EQ(refund(order, "2"), QDialog::Accepted);
        ASSERT_EQ(sent().size(), 3);
        EXPECT_NE(sent()[2], sent()[0]);
        EXPECT_EQ(paid(), 2);
    }
}
