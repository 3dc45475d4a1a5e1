// Every box of the member windows that takes money or points takes at most 99,999,999.99
// either way, however the value comes in: a refused value gets the box's own message, writes
// nothing and leaves the window open with the box as it came, to be mended.
#include "checkout/giftexchange.h"
#include "members/UHK.h"
#include "members/UHYSZ.h"
#include "members/UHYSZXX.h"
#include "members/UHYXX.h"
#include "members/UZP.h"
#include "members/Uhyczkxf.h"
#include "members/Uxfspjf.h"
#include "members/Uzpxf.h"
#include "members/memberops.h"
#include "membersfixture.h"
#include "platform/settings.h"
#include "ui_UHK.h"
#include "ui_UHYSZ.h"
#include "ui_UHYSZXX.h"
#include "ui_UHYXX.h"
#include "ui_UZP.h"
#include "ui_Uhyczkxf.h"
#include "ui_Uxfspjf.h"
#include "ui_Uzpxf.h"
#include "widgets/listgrid.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

enum class Entry { Paste, Scan };

// Brings a value into a box as it comes at the counter: pasted past the key filter (the box's
// text replaced), or typed key by key by a bar code scanner, which ends with Enter.
void enter(QLineEdit *box, const QString &text, Entry how)
{
    if (how == Entry::Paste) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        QTest::keySequence(box, QKeySequence::Paste);
        QCoreApplication::processEvents(); // a refused paste tells once the paste is over
        return;
    }
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void clickRow(ListGrid *grid, int row, const QString &column)
{
    ASSERT_GE(row, 0);
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->column(column)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

int rowOf(const ListGrid *grid, const QString &column, const QString &text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, column).toString() == text)
            return r;
    return -1;
}

QString text(const QVariant &v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

}

class MoneyBoxesTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        db::exec("INSERT INTO userinfo (userId, userName) VALUES ('u1', '小王')");
        addMember("002", "周二");
        // A sale bill on which 周二 owes all a money box takes.
        db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 是否还款) "
                 "VALUES ('002', 'XS009', '2026-12-01', 99999999.99, 0, 99999999.99, 0, 0)");
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码) VALUES ('礼品', '保温杯', '500ML', 'G9', '0900')");
    }

    // Works the box of a window: brings the value in, and confirms as the operator does when
    // the entry itself did not (OK, 保存 or F5). The window is left afterwards.
    using Work = std::function<void(QLineEdit *box, QAbstractButton *ok)>;

    struct Box {
        const char *window;
        QString refusal;
        QString largest; // the largest value the box holds: 99999999.99, or less in a box of 10
        QString written; // what the window writes with it
        std::function<QString()> stored;
        std::function<void(MoneyBoxesTest &, const Work &)> open;
    };

    // The settings window "会员设置" on its tab `tab`, worked by `script` and left.
    void settings(QWidget *(*tab)(const Ui::TFrmhysz &), const std::function<void(TFrmhysz &)> &script)
    {
        whenShown<TFrmhysz>("TFrmhysz", [tab, script](TFrmhysz &w) {
            w.form().pghysz->setCurrentWidget(tab(w.form()));
            script(w);
            if (w.isVisible())
                w.reject();
        });
        TFrmhysz::openSettings(true, true);
    }

    // A new member in the member editor, the stored value's first recharge confirmed.
    void newMember(const QString &card, QLineEdit *(*box)(const Ui::TFrmHYXX &), const Work &work)
    {
        whenShown<TFrmHYXX>("TFrmHYXX", [card, box, work](TFrmHYXX &e) {
            e.form().PeoHYcode->setText(card);
            e.form().PeoHYname->setText("新会员");
            work(box(e.form()), e.form().btnsave);
            if (e.isVisible())
                e.reject();
        });
        // The first recharge follows a stored value the editor took, and no other: the stored
        // figures of each case say whether it came.
        ifShown<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &d) { d.form().SBSure->click(); });
        memberops::AddPresets p;
        p.points = "0";
        memberops::AddMember(p, nullptr);
    }

    static QList<Box> boxes()
    {
        return {
            {"会员储值卡充值", "充值金额输入有误,应为数字！", "99999999.99", "1|99999999.99",
             []() -> QString { return text(value("SELECT count(*) FROM hycz")) + "|" + text(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '002'")); },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.whenShown<TFrmhyczkxf>("TFrmhyczkxf", [work](TFrmhyczkxf &d) {
                     work(d.form().Edczje, d.form().SBSure);
                     if (d.isVisible())
                         d.reject();
                 });
                 TFrmhyczkxf::open(forCard("002"));
             }},
            {"会员信息: 储值卡金额", "会员储值金额输入有误,应为数字！", "99999999.99", "1|99999999.99|1",
             []() -> QString {
                 return text(value("SELECT count(*) FROM HYXX WHERE PeoHYcode = 'N1'")) + "|" +
                        text(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'N1'")) + "|" +
                        text(value("SELECT count(*) FROM hycz WHERE 会员卡号 = 'N1'"));
             },
             [](MoneyBoxesTest &t, const Work &work) { t.newMember("N1", [](const Ui::TFrmHYXX &f) { return f.PeoHYczjE; }, work); }},
            {"会员信息: 会员积分", "会员积分输入有误,应为数字！", "99999999.99", "1|99999999.99|99999999.99",
             []() -> QString {
                 return text(value("SELECT count(*) FROM HYXX WHERE PeoHYcode = 'N2'")) + "|" +
                        text(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'N2'")) + "|" +
                        text(value("SELECT group_concat(操作后会员积分) FROM JFZC WHERE 会员卡号 = 'N2'"));
             },
             [](MoneyBoxesTest &t, const Work &work) { t.newMember("N2", [](const Ui::TFrmHYXX &f) { return f.PeoHYjf; }, work); }},
            {"会员积分设置: 介绍人奖励积分", "介绍人奖励积分输入有误,应为数字！", "99999999", "99999999",
             []() -> QString { return IniFile().readString("hyjf", "edjsrjf", "NULL"); },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.spskntbsht2; },
                            [work](TFrmhysz &w) { work(w.form().edjsrjf, w.form().btnbc); });
             }},
            {"特殊商品积分设置: 每件积分", "每件积分输入有误,应为数字！", "99999999", "99999999",
             []() -> QString { return text(value("SELECT 每件积分 FROM spxx WHERE 商品名称 = '青山老窖'")); },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.spskntbsht2; },
                            [&t, work](TFrmhysz &w) {
                                ListGrid *all = w.form().DBGridEh2;
                                clickRow(all, rowOf(all, "商品名称", "青山老窖"), "商品名称");
                                t.whenShown<TFrmxfspjf>("TFrmxfspjf", [work](TFrmxfspjf &d) {
                                    work(d.form().edxfjf, d.form().Button_in);
                                    if (d.isVisible())
                                        d.reject();
                                });
                                w.form().btnadd->click();
                            });
             }},
            {"固定价格商品设置: 销售价格", "销售单价输入有误,应为数字！", "99999999.99", "99999999.99|1",
             []() -> QString {
                 return text(value("SELECT 销售单价 FROM spxx WHERE 商品名称 = '清心绿茶'")) + "|" +
                        text(value("SELECT 折扣率 FROM spxx WHERE 商品名称 = '清心绿茶'"));
             },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.SPGDJGXS; },
                            [&t, work](TFrmhysz &w) {
                                ListGrid *all = w.form().DBGridEh6;
                                clickRow(all, rowOf(all, "商品名称", "清心绿茶"), "商品名称");
                                t.whenShown<TFrmxfspjf>("TFrmxfspjf", [work](TFrmxfspjf &d) {
                                    work(d.form().EDXSJG, d.form().Button_in);
                                    if (d.isVisible())
                                        d.reject();
                                });
                                w.form().BTNADDGDJ->click();
                            });
             }},
            {"赠品设置: 所需积分", "赠品所需积分输入有误,应为数字！", "99999999.99", "99999999.99",
             []() -> QString { return text(value("SELECT group_concat(赠品所需积分) FROM zpxx WHERE 赠品编码 = 'G9'")); },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.spskntbsht3; },
                            [&t, work](TFrmhysz &w) {
                                t.whenShown<TFrmzpxf>("TFrmzpxf", [work](TFrmzpxf &d) {
                                    d.form().Com_number->setEditText("G9");
                                    work(d.form().edxfjf, d.form().Button_in);
                                    if (d.isVisible())
                                        d.reject();
                                });
                                w.form().btnzpadd->click();
                            });
             }},
            {"会员等级设置: 积分区间（上）", "积分区间（上）输入有误,应为数字！", "99999999", "1|99999999",
             []() -> QString {
                 return text(value("SELECT count(*) FROM hydjsz WHERE 会员等级 = '钻石'")) + "|" +
                        text(value("SELECT max(积分上限) FROM hydjsz WHERE 会员等级 = '钻石'"));
             },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.spskntbsht1; },
                            [&t, work](TFrmhysz &w) {
                                t.whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [work](TFrmHYDJSZXX &d) {
                                    d.form().edhykjb->setText("钻石");
                                    d.form().edjfqjx->setText("100001");
                                    work(d.form().Edjfqjs, d.form().sbok);
                                    if (d.isVisible())
                                        d.reject();
                                });
                                w.form().btnADDHY->click();
                            });
             }},
            {"会员还款: 本次还款金额", "还款金额输入有误,应为数字！", "99999999.99", "1|0",
             []() -> QString { return text(value("SELECT count(*) FROM hkjl")) + "|" + text(value("SELECT 欠款金额 FROM ypckfb WHERE 单据号 = 'XS009'")); },
             [](MoneyBoxesTest &t, const Work &work) {
                 t.whenShown<TFrmHK>("TFrmHK", [work](TFrmHK &d) {
                     ListGrid *bills = d.form().DBqkhk;
                     clickRow(bills, rowOf(bills, "单据号", "XS009"), "单据号"); // ticked
                     work(d.form().hkje, d.form().btnbc);
                     if (d.isVisible())
                         d.form().But_findcancel->click();
                 });
                 TFrmHK::open("002", "小王", false);
             }},
        };
    }
};

TEST_F(MoneyBoxesTest, EveryMoneyOrPointsBoxRefusesMoreThan99999999Point99AndWritesNothing)
{
    struct Case {
        QString value;
        Entry how;
        bool taken;
    };
    for (const Box &b : boxes()) {
        SCOPED_TRACE(b.window);
        const QString before = b.stored();
        const Case cases[] = {
            {"100000000", Entry::Paste, false},
            {"6901234567892", Entry::Scan, false}, // a box of 10 keeps its first 10 digits: still too many
            {"-100000000", Entry::Paste, false},
            {b.largest, Entry::Paste, true},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.value.toStdString());
            ui->clear();
            bool openAfter = false;
            QString boxAfter;
            b.open(*this, [&](QLineEdit *box, QAbstractButton *ok) {
                enter(box, c.value, c.how);
                if (messages().isEmpty())
                    ok->click();
                openAfter = box->window()->isVisible();
                boxAfter = box->text();
            });
            if (c.taken) {
                EXPECT_FALSE(messages().contains(b.refusal)) << messages().join('|').toStdString();
                EXPECT_EQ(b.stored(), b.written);
                continue;
            }
            EXPECT_EQ(messages(), QStringList{b.refusal});
            EXPECT_TRUE(openAfter);
            // The box keeps what came in (as much of a scan as the box holds), to be mended.
            EXPECT_FALSE(boxAfter.isEmpty());
            EXPECT_TRUE(c.value.startsWith(boxAfter)) << boxAfter.toStdString();
            EXPECT_EQ(b.stored(), before);
        }
    }
}

// An older file may hold an amount beyond the rule: the window that meets it says what is
// wrong and where it is mended, writes nothing meanwhile, and takes the mended value.
TEST_F(MoneyBoxesTest, AnOlderAmountBeyondTheRuleIsToldWhereItIsMended)
{
    db::exec("UPDATE HYXX SET PeoHYczje = 6901334567912, PeoHYjf = 100000000 WHERE PeoHYcode = '002'");
    const auto recharge = [this] {
        whenShown<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &d) {
            paste(d.form().Edczje, "10");
            d.form().SBSure->click();
            if (d.isVisible())
                d.reject();
        });
        TFrmhyczkxf::Preset p;
        p.card = "002";
        return TFrmhyczkxf::open(p);
    };
    EXPECT_EQ(recharge(), QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList{"该会员的储值卡金额6901334567912超过99999999.99，不能充值，请先在“会员管理”中修改该会员的储值卡金额！"});
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 0);

    // The member editor names each amount as stored, and takes it mended.
    ui->clear();
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        const auto &f = e.form();
        EXPECT_EQ(f.PeoHYczjE->text(), "6901334567912");
        f.btnsave->click();
        EXPECT_TRUE(f.PeoHYczjE->hasFocus());
        retype(f.PeoHYczjE, "20");
        f.btnsave->click();
        EXPECT_TRUE(f.PeoHYjf->hasFocus());
        retype(f.PeoHYjf, "500");
        f.btnsave->click();
    });
    EXPECT_TRUE(memberops::EditMember(value("SELECT PeoHYId FROM HYXX WHERE PeoHYcode = '002'").toLongLong(), nullptr));
    EXPECT_EQ(messages(), QStringList({"该会员的储值卡金额6901334567912超过99999999.99，请改正后再保存！",
                                       "该会员的会员积分100000000超过99999999.99，请改正后再保存！", "会员修改成功！"}));
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '002'").toDouble(), 20);
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '002'").toDouble(), 500);
    ui->clear();
    EXPECT_EQ(recharge(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '002'").toDouble(), 30);

    // A level's band as stored: only the multiplier changed, the bound is named.
    db::exec("UPDATE hydjsz SET 积分上限 = 100000000 WHERE 会员等级 = '贵宾会员'");
    ui->clear();
    whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [](TFrmHYDJSZXX &d) {
        EXPECT_EQ(d.form().Edjfqjs->text(), "100000000");
        retype(d.form().Edzkl, "0.7");
        d.form().sbok->click();
        EXPECT_TRUE(d.isVisible());
        retype(d.form().Edjfqjs, "99999999");
        d.form().sbok->click();
    });
    EXPECT_TRUE(TFrmHYDJSZXX::editLevel(value("SELECT ID FROM hydjsz WHERE 会员等级 = '贵宾会员'").toLongLong()));
    EXPECT_EQ(messages(), QStringList({"该会员等级的积分上限100000000超过99999999.99，请改正后再保存！", "修改成功！"}));
    EXPECT_EQ(value("SELECT 积分上限 || '|' || 折扣率 FROM hydjsz WHERE 会员等级 = '贵宾会员'").toString(), "99999999.0|0.7");
}

// Points are numbers, stored as digits that read back as the same number: a gift takes the
// four decimals the books keep, one of 0.00001 points an older version stored is exchanged for
// them, and rules of 0.00001 stored so are shown and saved again as they were.
TEST_F(MoneyBoxesTest, SmallPointsAreStoredAsDigitsAndReadBackTheSame)
{
    int gifts = 0;
    settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.spskntbsht3; },
             [this, &gifts](TFrmhysz &w) {
                 whenShown<TFrmzpxf>("TFrmzpxf", [this, &gifts](TFrmzpxf &d) {
                     ++gifts;
                     d.form().Com_number->setEditText("G9");
                     retype(d.form().edxfjf, "0.00001");
                     d.form().Button_in->click();
                     EXPECT_EQ(messages(), QStringList{"赠品所需积分最多只能有4位小数！"});
                     EXPECT_TRUE(d.form().edxfjf->hasFocus());
                     retype(d.form().edxfjf, "0.0001");
                     d.form().Button_in->click();
                 });
                 w.form().btnzpadd->click();
             });
    EXPECT_EQ(gifts, 1);
    EXPECT_EQ(value("SELECT 赠品所需积分 FROM zpxx WHERE 赠品编码 = 'G9'").toString(), "0.0001");
    // One stored as an older version wrote it is read as the same number.
    db::exec("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分) VALUES ('礼品', '保温杯', '1L', 'G9', '1E-5')");
    db::exec("UPDATE HYXX SET PeoHYjf = 1 WHERE PeoHYcode = '001'");
    for (const char *spec : {"500ML", "1L"}) {
        giftexchange::Exchange x;
        x.code = "G9";
        x.category = "礼品";
        x.name = "保温杯";
        x.spec = QString::fromUtf8(spec);
        x.quantity = 2;
        x.date = QDate(2026, 12, 12);
        EXPECT_NO_THROW(giftexchange::add("001", x)) << spec;
    }
    EXPECT_DOUBLE_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 0.99978);
    EXPECT_EQ(value("SELECT 操作后会员积分 FROM JFZC WHERE 会员卡号 = '001' ORDER BY ID DESC LIMIT 1").toString(), "0.99978");
    // The exchange dialog takes it at its points too.
    whenShown<TFrmZP>("TFrmZP", [](TFrmZP &d) {
        d.form().com_number->setText("G9");
        d.form().Com_model->setCurrentText("1L");
        EXPECT_EQ(d.form().edxfjf->text(), "0.00001");
        d.form().SBOK->click();
    });
    TFrmZP::Preset preset;
    const std::optional<TFrmZP::Exchange> chosen = TFrmZP::open(preset);
    ASSERT_TRUE(chosen) << messages().join('|').toStdString();
    EXPECT_EQ(chosen->points, 0.00001);
    // The gift of the older text is changed from plain digits.
    whenShown<TFrmzpxf>("TFrmzpxf", [](TFrmzpxf &d) {
        EXPECT_EQ(d.form().edxfjf->text(), "0.00001");
        d.reject();
    });
    TFrmzpxf::editGift(value("SELECT ID FROM zpxx WHERE 赠品规格 = '1L'").toLongLong(), "该赠品赠送一件需", true);

    // The introducer's bonus.
    const auto rules = [this](const std::function<void(TFrmhysz &)> &script) {
        settings([](const Ui::TFrmhysz &f) -> QWidget * { return f.spskntbsht2; }, script);
    };
    IniFile().writeString("hyjf", "edjsrjf", "0.00001");
    IniFile().writeString("hyjf", "edhyjsr", "1E-5"); // as an older version wrote it
    ui->clear();
    rules([](TFrmhysz &w) {
        EXPECT_EQ(w.form().edjsrjf->text(), "0.00001");
        EXPECT_EQ(w.form().edhyjsr->text(), "0.00001");
        w.form().btnbc->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(IniFile().readString("hyjf", "edhyjsr"), "0.00001");
}
