#include "goods/UCGHK.h"

#include "goods/amountkeys.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/sqlcondition.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QStyleOptionGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString Supplier = QStringLiteral("供货商");
const QString PayAll = QStringLiteral("全部还清");
const QString UnpayAll = QStringLiteral("取消全部还清");
const QString AmountNotNumber = QStringLiteral("还款金额输入有误,应为数字！");
const QString ReturnHint = QStringLiteral("提示：下表中的负数代表退货抵消欠款");

// The suppliers the shop owes something, or who owe the shop through their returns.
const QString OwingSuppliers = QStringLiteral("SELECT 供货商 FROM ypRk GROUP BY 供货商 "
                                              "HAVING sum(欠款金额) > 0.0000001 OR sum(欠款金额) < 0");

Money moneyOf(const QVariant &v) { return Money::fromDouble(v.toDouble()); }

QString moneyText(Money m) { return Numbers::floatToText(m.toDouble()); }

}

TFrmcgHK::TFrmcgHK(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmcgHK"));
    setWindowTitle(QStringLiteral("还供货商款"));

    Labfb = named(new QLabel(QStringLiteral("请在下表中勾上需要还款的记录"), this), "Labfb");
    LQKKH = named(new QLabel(QStringLiteral("    欠款供货商"), this), "LQKKH");
    hykh = named(new QComboBox(this), "hykh");
    hykh->setEditable(true);
    hykh->setInsertPolicy(QComboBox::NoInsert);
    hykh->setMinimumContentsLength(16);
    btmhcxkh = named(new QPushButton(QStringLiteral("模糊查询"), this), "btmhcxkh");
    labbz = named(new QLabel(QStringLiteral("采购进货备注"), this), "labbz");
    edbz = named(new QPlainTextEdit(this), "edbz");
    edbz->setTabChangesFocus(true);
    edbz->setMaximumHeight(48);
    btmhcx = named(new QPushButton(QStringLiteral("模糊查询"), this), "btmhcx");
    LKHHJQK = named(new QLabel(this), "LKHHJQK");
    LABTHDXQK = named(new QLabel(this), "LABTHDXQK");
    LABTHDXQK->setStyleSheet(QStringLiteral("color: red"));

    DBqkhk = named(new ListGrid(this), "DBqkhk");

    hkje = named(new QLineEdit(this), "hkje");
    hkje->setMaxLength(20);
    HKRQ = named(new QDateEdit(this), "HKRQ");
    HKRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    HKRQ->setCalendarPopup(true);
    HKRQ->setMinimumWidth(HKRQ->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    SZJSR = named(new StaffCombo(this), "SZJSR");
    BZ = named(new QPlainTextEdit(this), "BZ");
    BZ->setTabChangesFocus(true);
    BZ->setMaximumHeight(48);
    btnqbhq = named(new QPushButton(PayAll, this), "btnqbhq");

    spSkinExPanel1 = named(new QGroupBox(QStringLiteral("操作提示"), this), "spSkinExPanel1");
    spSkinExPanel1->setCheckable(true);
    spSkinExPanel1->setChecked(false);
    spSkinMemo1 = named(new QPlainTextEdit(spSkinExPanel1), "spSkinMemo1");
    spSkinMemo1->setReadOnly(true);
    spSkinMemo1->setMaximumHeight(90);
    auto *hintLayout = new QVBoxLayout(spSkinExPanel1);
    hintLayout->addWidget(spSkinMemo1);
    // Folded, the box is its title line alone: no empty frame under it.
    const auto fold = [this](bool open) {
        spSkinMemo1->setVisible(open);
        QStyleOptionGroupBox option;
        option.initFrom(spSkinExPanel1);
        option.text = spSkinExPanel1->title();
        option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        QStyle *style = spSkinExPanel1->style();
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, spSkinExPanel1) |
                            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, spSkinExPanel1);
        spSkinExPanel1->setMaximumHeight(open ? QWIDGETSIZE_MAX : title.bottom() + 1);
    };
    fold(false);
    connect(spSkinExPanel1, &QGroupBox::toggled, this, fold);

    btnbc = named(new QPushButton(QStringLiteral("还款"), this), "btnbc");
    But_findcancel = named(new QPushButton(QStringLiteral("关闭"), this), "But_findcancel");
    for (QPushButton *b : {btmhcxkh, btmhcx, btnqbhq, btnbc, But_findcancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *search = new QGridLayout;
    search->addWidget(LQKKH, 0, 0);
    search->addWidget(hykh, 0, 1);
    search->addWidget(btmhcxkh, 0, 2);
    search->addWidget(labbz, 1, 0);
    search->addWidget(edbz, 1, 1);
    search->addWidget(btmhcx, 1, 2);
    search->setColumnStretch(1, 1);

    auto *labels = new QHBoxLayout;
    labels->addWidget(Labfb);
    labels->addStretch();
    labels->addWidget(LABTHDXQK);
    labels->addWidget(LKHHJQK);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("本次还款金额"), this), 0, 0);
    entry->addWidget(hkje, 0, 1);
    entry->addWidget(btnqbhq, 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("还款日期"), this), 0, 3);
    entry->addWidget(HKRQ, 0, 4);
    entry->addWidget(new QLabel(QStringLiteral("经手人员"), this), 0, 5);
    entry->addWidget(SZJSR, 0, 6);
    entry->addWidget(new QLabel(QStringLiteral("   还 款 备 注"), this), 1, 0);
    entry->addWidget(BZ, 1, 1, 1, 6);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnbc);
    buttons->addWidget(But_findcancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addLayout(labels);
    layout->addWidget(DBqkhk, 1);
    layout->addLayout(entry);
    layout->addWidget(spSkinExPanel1);
    layout->addLayout(buttons);
    resize(860, 560);

    AmountKeys::install(hkje);
    hkje->installEventFilter(this); // after the key filter, so it sees every key first

    connect(hykh, &QComboBox::editTextChanged, this, guarded([this] { hykhChange(false); }));
    connect(hykh, &QComboBox::activated, this, guarded([this] { hykhChange(true); }));
    connect(btmhcxkh, &QPushButton::clicked, this, guarded([this] { btmhcxkhClick(); }));
    connect(btmhcx, &QPushButton::clicked, this, guarded([this] { btmhcxClick(); }));
    connect(DBqkhk, &QAbstractItemView::clicked, this, guarded([this](const QModelIndex &i) {
                DBqkhkCellClick(i.row(), i.column() == DBqkhk->column(QStringLiteral("是否还款")));
            }));
    connect(btnqbhq, &QPushButton::clicked, this, guarded([this] { btnqbhqClick(); }));
    connect(btnbc, &QPushButton::clicked, this, guarded([this] { btnbcClick(); }));
    connect(But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmcgHK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmcgHK::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormClose(); });
}

bool TFrmcgHK::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hkje && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The amount follows the ticks until the operator types over it.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            AutoAmount = hkje->text().isEmpty();
    }
    return QDialog::eventFilter(watched, event);
}

QString TFrmcgHK::supplierText() const { return hykh->currentText().trimmed(); }

void TFrmcgHK::clearAmount()
{
    hkje->clear();
    AutoAmount = true;
}

void TFrmcgHK::FormShow()
{
    // Ticks that a crash left behind are no one's choice.
    purchasing::clearTicks();
    btnqbhq->setText(PayAll);
    clearAmount();
    HKRQ->setDate(Clock::today());
    SZJSR->reload(OperatorName, LockHandler);
    setWindowTitle(QStringLiteral("还供货商款"));
    LQKKH->setText(QStringLiteral("    欠款供货商"));
    labbz->setText(QStringLiteral("采购进货备注"));
    edbz->clear();
    BZ->clear();
    {
        const QSignalBlocker block(hykh);
        hykh->clear();
        QSqlQuery q = db::exec(OwingSuppliers);
        while (q.next())
            hykh->addItem(q.value(0).toString());
        hykh->setCurrentIndex(-1);
        hykh->setEditText(QString());
    }
    m_match = Match::Exact;
    loadLines(QStringLiteral("供货商 = ?"), {QString()});
    afterLoad(Match::Exact);
    spSkinMemo1->setPlainText(
        QStringLiteral("问：还款时，如果不能全部还清，先还一部分欠款时，该如何操作？\n"
                       "答：先在“欠款供货商”下拉选中需要还款的供货商，下面点“全部还清”按钮，系统默认将“本次还款金额”显示为"
                       "全部欠款金额 如“1000”，再手工把“1000”改为本次还款的金额如“200”，然后点界面最下面的“还款”按钮，"
                       "则系统默认将表格中的欠款记录自动还款200。（本次还款后，系统将显示还欠该供货商款“800”）"));
}

void TFrmcgHK::FormClose()
{
    // Every tick of every supplier goes when the dialog closes.
    purchasing::clearTicks();
}

void TFrmcgHK::loadLines(const QString &where, const QVariantList &values)
{
    DBqkhk->load(QStringLiteral("SELECT ID AS id, IFNULL(是否还款, 0) AS 是否还款, 供货商, 欠款金额, 已付金额, 合计, 商品名称, "
                                "商品规格, 商品编码, 入库日期, 备注 FROM ypRk WHERE 欠款金额 <> 0 AND ") +
                     where + QStringLiteral(" ORDER BY 入库日期, ID"),
                 values);
}

void TFrmcgHK::afterLoad(Match match)
{
    m_match = match;
    DBqkhk->setColumnHidden(QStringLiteral("id"), true);
    DBqkhk->resizeColumnsToContents(); // every column of a line in sight
    const int tick = DBqkhk->column(QStringLiteral("是否还款"));
    DBqkhk->setCheckColumn(tick, false); // the click handler ticks, so every click counts once
    DBqkhk->setTitle(tick, QStringLiteral("是否还款"));
    DBqkhk->clearFooter();
    Money owed;
    for (int r = 0; r < DBqkhk->rowCount(); ++r)
        owed += moneyOf(DBqkhk->value(r, QStringLiteral("欠款金额")));
    if (DBqkhk->rowCount() > 0) {
        DBqkhk->setFooterText(tick, QStringLiteral("合计"));
        for (const char *field : {"欠款金额", "已付金额", "合计"})
            DBqkhk->setFooterSum(DBqkhk->column(QString::fromUtf8(field)));
        LKHHJQK->setText(QStringLiteral("累计欠该供货商金额：") + moneyText(owed));
    } else {
        LKHHJQK->clear();
    }
    // The return hint.
    const QString text = supplierText();
    const SqlCondition supplier =
        match == Match::Exact ? SqlCondition::equals(QStringLiteral("供货商"), text) : SqlCondition::contains(QStringLiteral("供货商"), text);
    const bool returns =
        db::count(QStringLiteral("SELECT 1 FROM ypRk WHERE ") + supplier.sql + QStringLiteral(" AND 欠款金额 < 0 LIMIT 1"), supplier.values) > 0;
    LABTHDXQK->setText(returns ? ReturnHint : QString());
    btnbc->setEnabled(true);
}

void TFrmcgHK::hykhChange(bool chosen)
{
    m_match = Match::Exact;
    clearAmount();
    const QString text = supplierText();
    if (!text.isEmpty()) {
        QSqlQuery q = db::exec(QStringLiteral("SELECT round(sum(欠款金额), 4) FROM ypRk WHERE 供货商 = ? GROUP BY 供货商"), {text});
        if (q.next()) {
            if (moneyOf(q.value(0)) == Money()) {
                ui::showMessage(QStringLiteral("此客户无欠款，不需要进行还款操作"), QString(), this);
                return;
            }
        } else if (!chosen) {
            return; // a name being typed that no line carries: the list stays
        }
    }
    loadLines(QStringLiteral("供货商 = ?"), {text});
    afterLoad(Match::Exact);
}

void TFrmcgHK::btmhcxkhClick()
{
    m_match = Match::Partial;
    clearAmount();
    btnbc->setEnabled(true);
    const QString text = supplierText();
    if (text.isEmpty()) {
        ui::showMessage(QStringLiteral("请输入要模糊查询的客户名称"), QString(), this);
        return;
    }
    const SqlCondition like = SqlCondition::contains(QStringLiteral("供货商"), text);
    QSqlQuery q = db::exec(QStringLiteral("SELECT 供货商, sum(欠款金额) FROM ypRk WHERE ") + like.sql + QStringLiteral(" GROUP BY 供货商"),
                           like.values);
    QList<double> sums;
    while (q.next())
        sums << q.value(1).toDouble();
    if (sums.isEmpty())
        return;
    if (sums.size() == 1 && qAbs(sums.first()) <= 0.0000001) {
        ui::showMessage(text + QStringLiteral("无欠款，不需要进行还款操作"), QString(), this);
        btnbc->setEnabled(false);
        return;
    }
    loadLines(like.sql + QStringLiteral(" AND 供货商 IN (") + OwingSuppliers + QStringLiteral(")"), like.values);
    afterLoad(Match::Partial);
}

void TFrmcgHK::btmhcxClick()
{
    m_match = Match::Partial;
    clearAmount();
    const QString note = edbz->toPlainText().trimmed();
    if (note.isEmpty())
        return;
    SqlCondition where = SqlCondition::containsIfGiven(QStringLiteral("供货商"), supplierText());
    where &= SqlCondition::contains(QStringLiteral("备注"), note);
    loadLines(where.sql + QStringLiteral(" AND 供货商 IN (") + OwingSuppliers + QStringLiteral(")"), where.values);
    afterLoad(Match::Partial);
}

bool TFrmcgHK::ticked(int row) const { return DBqkhk->value(row, QStringLiteral("是否还款")).toInt() != 0; }

void TFrmcgHK::setTick(int row, bool on)
{
    purchasing::setTick(DBqkhk->value(row, QStringLiteral("id")).toLongLong(), on);
    DBqkhk->listModel()->setValue(row, DBqkhk->column(QStringLiteral("是否还款")), on ? 1 : 0);
}

void TFrmcgHK::DBqkhkCellClick(int row, bool onTick)
{
    if (DBqkhk->rowCount() == 0 || row < 0 || row >= DBqkhk->rowCount())
        return;
    if (!AutoAmount) {
        // The amount is the operator's own: only the tick box itself changes the tick.
        if (onTick)
            setTick(row, !ticked(row));
        return;
    }
    Money amount;
    if (!hkje->text().trimmed().isEmpty()) {
        const std::optional<double> typed = Numbers::parse(hkje->text());
        if (!typed) {
            ui::showMessage(AmountNotNumber, QString(), this);
            return;
        }
        amount = Money::fromDouble(*typed);
    }
    const bool now = !ticked(row);
    setTick(row, now);
    const Money debt = moneyOf(DBqkhk->value(row, QStringLiteral("欠款金额")));
    hkje->setText(moneyText(now ? amount + debt : amount - debt));
}

void TFrmcgHK::btnqbhqClick()
{
    AutoAmount = true;
    if (hykh->count() == 0) {
        ui::showMessage(QStringLiteral("没有需要还款的") + Supplier, QString(), this);
        return;
    }
    if (DBqkhk->rowCount() == 0) {
        ui::showMessage(QStringLiteral("表格记录为空，选中的") + Supplier + QStringLiteral("没有欠款"), QString(), this);
        return;
    }
    const bool payAll = btnqbhq->text() == PayAll;
    Money owed;
    {
        db::Transaction tx;
        for (int r = 0; r < DBqkhk->rowCount(); ++r) {
            owed += moneyOf(DBqkhk->value(r, QStringLiteral("欠款金额")));
            setTick(r, payAll);
        }
        tx.commit();
    }
    hkje->setText(payAll ? moneyText(owed) : QStringLiteral("0"));
    btnqbhq->setText(payAll ? UnpayAll : PayAll);
}

void TFrmcgHK::btnbcClick()
{
    if (hykh->count() == 0) {
        ui::showMessage(QStringLiteral("没有需要还款的") + Supplier, QString(), this);
        return;
    }
    if (DBqkhk->rowCount() == 0) {
        ui::showMessage(QStringLiteral("表格记录为空，不能还款"), QString(), this);
        return;
    }
    if (hkje->text().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("请输入还款金额"), QString(), this);
        return;
    }
    const std::optional<double> typed = Numbers::parse(hkje->text());
    // Nothing is repaid with nothing: an amount of 0 or below is no amount.
    if (!typed || Money::fromDouble(*typed) <= Money()) {
        ui::showMessage(AmountNotNumber, QString(), this);
        hkje->setFocus();
        return;
    }
    const Money amount = Money::fromDouble(*typed);
    Money tickedTotal, listed;
    QList<purchasing::Owed> lines;
    for (int r = 0; r < DBqkhk->rowCount(); ++r) {
        const Money debt = moneyOf(DBqkhk->value(r, QStringLiteral("欠款金额")));
        listed += debt;
        if (ticked(r)) {
            tickedTotal += debt;
            lines << purchasing::Owed{DBqkhk->value(r, QStringLiteral("id")).toLongLong(), debt};
        }
    }
    if (tickedTotal == Money()) {
        ui::showMessage(QStringLiteral("请勾取需要还款的记录"), QString(), this);
        return;
    }
    if (amount > listed) {
        ui::showMessage(QStringLiteral("您输入的还款金额大于该客户的累计欠款金额") + moneyText(listed) + QStringLiteral(",请重新输入还款金额"),
                        QString(), this);
        return;
    }
    if (amount > tickedTotal) {
        ui::showMessage(QStringLiteral("您输入的还款金额大于已勾取记录的累计欠款金额") + moneyText(tickedTotal) +
                            QStringLiteral("，请重新输入还款金额"),
                        QString(), this);
        return;
    }
    try {
        purchasing::repay(purchasing::spread(lines, amount), {HKRQ->date(), SZJSR->handler(), BZ->toPlainText().trimmed()});
    } catch (const AppError &) {
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        return;
    }
    ui::showMessage(QStringLiteral("还款成功"), QString(), this);
    accept();
}
