#include "goods/UCGHK.h"

#include "goods/amountkeys.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "ui_UCGHK.h"
#include "widgets/guard.h"
#include "widgets/sqlcondition.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStyleOptionGroupBox>

namespace {

const QString Supplier = QStringLiteral("供货商");
const QString PayAll = QStringLiteral("全部还清");
const QString UnpayAll = QStringLiteral("取消全部还清");
const QString AmountNotNumber = QStringLiteral("还款金额输入有误,应为数字！");
const QString ReturnHint = QStringLiteral("提示：下表中的负数代表退货抵消欠款");

// The suppliers the shop owes something, or who owe the shop through their returns.
const QString OwingSuppliers = QStringLiteral("SELECT 供货商 FROM ypRk GROUP BY 供货商 "
                                              "HAVING sum(欠款金额) > 0.0000001 OR sum(欠款金额) < 0");

// A debt as the line stores it, to every decimal it holds.
ExactAmount debtOf(const QVariant &v) { return ExactAmount::fromDouble(v.toDouble()); }

}

TFrmcgHK::TFrmcgHK(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmcgHK>())
{
    ui->setupUi(this);
    ui->HKRQ->setMinimumWidth(ui->HKRQ->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    // Folded, the hint box is its title line alone: no empty frame under it.
    QGroupBox *hint = ui->spSkinExPanel1;
    const auto fold = [this, hint](bool open) {
        ui->spSkinMemo1->setVisible(open);
        QStyleOptionGroupBox option;
        option.initFrom(hint);
        option.text = hint->title();
        option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        QStyle *style = hint->style();
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, hint) |
                            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, hint);
        hint->setMaximumHeight(open ? QWIDGETSIZE_MAX : title.bottom() + 1);
    };
    fold(hint->isChecked());
    connect(hint, &QGroupBox::toggled, this, fold);

    AmountKeys::install(ui->hkje);
    textlimit::refuseLongPastes(ui->hkje, AmountNotNumber); // a longer paste is refused, never cut
    ui->hkje->installEventFilter(this); // after the key filter, so it sees every key first
    textlimit::limitMemo(ui->BZ, purchasing::RepaymentNoteLength);

    connect(ui->hykh, &QComboBox::editTextChanged, this, guarded([this] { hykhChange(false); }));
    connect(ui->hykh, &QComboBox::activated, this, guarded([this] { hykhChange(true); }));
    connect(ui->btmhcxkh, &QPushButton::clicked, this, guarded([this] { btmhcxkhClick(); }));
    connect(ui->btmhcx, &QPushButton::clicked, this, guarded([this] { btmhcxClick(); }));
    connect(ui->DBqkhk, &QAbstractItemView::clicked, this, guarded([this](const QModelIndex &i) {
                DBqkhkCellClick(i.row(), i.column() == ui->DBqkhk->column(QStringLiteral("是否还款")));
            }));
    connect(ui->btnqbhq, &QPushButton::clicked, this, guarded([this] { btnqbhqClick(); }));
    connect(ui->btnbc, &QPushButton::clicked, this, guarded([this] { btnbcClick(); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmcgHK::~TFrmcgHK() = default;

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
    if (watched == ui->hkje && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The amount follows the ticks until the operator types over it.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            AutoAmount = ui->hkje->text().isEmpty();
    }
    return QDialog::eventFilter(watched, event);
}

QString TFrmcgHK::supplierText() const { return ui->hykh->currentText().trimmed(); }

void TFrmcgHK::clearAmount()
{
    ui->hkje->clear();
    AutoAmount = true;
}

void TFrmcgHK::FormShow()
{
    m_repaid = false;
    // Ticks that a crash left behind are no one's choice.
    purchasing::clearTicks();
    ui->btnqbhq->setText(PayAll);
    clearAmount();
    ui->HKRQ->setDate(Clock::today());
    ui->SZJSR->reload(OperatorName, LockHandler);
    ui->edbz->clear();
    ui->BZ->clear();
    {
        const QSignalBlocker block(ui->hykh);
        ui->hykh->clear();
        QSqlQuery q = db::exec(OwingSuppliers);
        while (q.next())
            ui->hykh->addItem(q.value(0).toString());
        ui->hykh->setCurrentIndex(-1);
        ui->hykh->setEditText(QString());
    }
    m_match = Match::Exact;
    loadLines(QStringLiteral("供货商 = ?"), {QString()});
    afterLoad(Match::Exact);
}

void TFrmcgHK::FormClose()
{
    // Every tick of every supplier goes when the dialog closes.
    purchasing::clearTicks();
}

void TFrmcgHK::loadLines(const QString &where, const QVariantList &values)
{
    ui->DBqkhk->load(QStringLiteral("SELECT ID AS id, IFNULL(是否还款, 0) AS 是否还款, 供货商, 欠款金额, 已付金额, 合计, 商品名称, "
                                    "商品规格, 商品编码, 入库日期, 备注 FROM ypRk WHERE 欠款金额 <> 0 AND ") +
                         where + QStringLiteral(" ORDER BY 入库日期, ID"),
                     values);
}

void TFrmcgHK::afterLoad(Match match)
{
    m_match = match;
    ui->DBqkhk->setColumnHidden(QStringLiteral("id"), true);
    ui->DBqkhk->fitColumns(); // every column of the lines in sight
    const int tick = ui->DBqkhk->column(QStringLiteral("是否还款"));
    ui->DBqkhk->setCheckColumn(tick, false); // the click handler ticks, so every click counts once
    ui->DBqkhk->setTitle(tick, QStringLiteral("是否还款"));
    ui->DBqkhk->clearFooter();
    ExactAmount owed;
    for (int r = 0; r < ui->DBqkhk->rowCount(); ++r)
        owed += debtOf(ui->DBqkhk->value(r, QStringLiteral("欠款金额")));
    if (ui->DBqkhk->hasRows()) {
        ui->DBqkhk->setFooterText(tick, QStringLiteral("合计"));
        for (const char *field : {"欠款金额", "已付金额", "合计"})
            ui->DBqkhk->setFooterSum(ui->DBqkhk->column(QString::fromUtf8(field)));
        ui->LKHHJQK->setText(QStringLiteral("累计欠该供货商金额：") + owed.toText());
    } else {
        ui->LKHHJQK->clear();
    }
    // The return hint.
    const QString text = supplierText();
    const SqlCondition supplier =
        match == Match::Exact ? SqlCondition::equals(QStringLiteral("供货商"), text) : SqlCondition::contains(QStringLiteral("供货商"), text);
    const bool returns =
        db::count(QStringLiteral("SELECT 1 FROM ypRk WHERE ") + supplier.sql + QStringLiteral(" AND 欠款金额 < 0 LIMIT 1"), supplier.values) > 0;
    ui->LABTHDXQK->setText(returns ? ReturnHint : QString());
    ui->btnbc->setEnabled(true);
}

void TFrmcgHK::hykhChange(bool chosen)
{
    if (m_repaid)
        return;
    m_match = Match::Exact;
    clearAmount();
    const QString text = supplierText();
    if (!text.isEmpty()) {
        // The supplier's debts as stored, added to every decimal they hold.
        QSqlQuery q = db::exec(QStringLiteral("SELECT IFNULL(欠款金额, 0) FROM ypRk WHERE 供货商 = ?"), {text});
        bool found = false;
        ExactAmount net;
        while (q.next()) {
            found = true;
            net += debtOf(q.value(0));
        }
        if (found) {
            if (net.sign() == 0) {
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
    ui->btnbc->setEnabled(true);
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
        ui->btnbc->setEnabled(false);
        return;
    }
    loadLines(like.sql + QStringLiteral(" AND 供货商 IN (") + OwingSuppliers + QStringLiteral(")"), like.values);
    afterLoad(Match::Partial);
}

void TFrmcgHK::btmhcxClick()
{
    m_match = Match::Partial;
    clearAmount();
    const QString note = ui->edbz->toPlainText().trimmed();
    if (note.isEmpty())
        return;
    SqlCondition where = SqlCondition::containsIfGiven(QStringLiteral("供货商"), supplierText());
    where &= SqlCondition::contains(QStringLiteral("备注"), note);
    loadLines(where.sql + QStringLiteral(" AND 供货商 IN (") + OwingSuppliers + QStringLiteral(")"), where.values);
    afterLoad(Match::Partial);
}

bool TFrmcgHK::ticked(int row) const { return ui->DBqkhk->value(row, QStringLiteral("是否还款")).toInt() != 0; }

void TFrmcgHK::setTick(int row, bool on)
{
    purchasing::setTick(ui->DBqkhk->value(row, QStringLiteral("id")).toLongLong(), on);
    ui->DBqkhk->listModel()->setValue(row, ui->DBqkhk->column(QStringLiteral("是否还款")), on ? 1 : 0);
}

void TFrmcgHK::DBqkhkCellClick(int row, bool onTick)
{
    if (!ui->DBqkhk->hasRows() || row < 0 || row >= ui->DBqkhk->rowCount())
        return;
    if (!AutoAmount) {
        // The amount is the operator's own: only the tick box itself changes the tick.
        if (onTick)
            setTick(row, !ticked(row));
        return;
    }
    ExactAmount amount;
    if (!ui->hkje->text().trimmed().isEmpty()) {
        const std::optional<ExactAmount> shown = boxAmount();
        if (!shown) {
            ui::showMessage(Numbers::moneyRefusal(ui->hkje->text(), AmountNotNumber, Numbers::PurchaseDecimals), QString(), this);
            return;
        }
        amount = *shown;
    }
    const bool now = !ticked(row);
    setTick(row, now);
    const ExactAmount debt = debtOf(ui->DBqkhk->value(row, QStringLiteral("欠款金额")));
    showAmount(now ? amount + debt : amount - debt);
}

void TFrmcgHK::showAmount(const ExactAmount &amount) { storednumber::showAmount(ui->hkje, amount); }

std::optional<ExactAmount> TFrmcgHK::boxAmount() const
{
    // The sum of the debts the dialog proposed, while the box still shows it: a line paid
    // whole is paid to the last decimal it owes, more than a typed amount may have.
    if (const std::optional<ExactAmount> shown = storednumber::shownAmount(ui->hkje))
        return shown;
    const std::optional<double> typed = Numbers::parseMoney(ui->hkje->text(), Numbers::PurchaseDecimals);
    if (!typed)
        return std::nullopt;
    return ExactAmount(Money6::fromDouble(*typed));
}

void TFrmcgHK::btnqbhqClick()
{
    AutoAmount = true;
    if (ui->hykh->count() == 0) {
        ui::showMessage(QStringLiteral("没有需要还款的") + Supplier, QString(), this);
        return;
    }
    if (!ui->DBqkhk->hasRows()) {
        ui::showMessage(QStringLiteral("表格记录为空，选中的") + Supplier + QStringLiteral("没有欠款"), QString(), this);
        return;
    }
    const bool payAll = ui->btnqbhq->text() == PayAll;
    // Every line of the list, read in one pass and ticked through one prepared statement.
    ListModel *lines = ui->DBqkhk->listModel();
    const int idColumn = ui->DBqkhk->column(QStringLiteral("id"));
    const int debtColumn = ui->DBqkhk->column(QStringLiteral("欠款金额"));
    ExactAmount owed;
    QList<qint64> ids;
    for (ListModel::Reader r = lines->read(); r.next();) {
        owed += debtOf(r.value(debtColumn));
        ids << r.value(idColumn).toLongLong();
    }
    purchasing::setTicks(ids, payAll);
    const int tick = ui->DBqkhk->column(QStringLiteral("是否还款"));
    for (int r = 0; r < ids.size(); ++r)
        lines->setValue(r, tick, payAll ? 1 : 0);
    if (payAll)
        showAmount(owed);
    else
        ui->hkje->setText(QStringLiteral("0"));
    ui->btnqbhq->setText(payAll ? UnpayAll : PayAll);
}

void TFrmcgHK::btnbcClick()
{
    if (ui->hykh->count() == 0) {
        ui::showMessage(QStringLiteral("没有需要还款的") + Supplier, QString(), this);
        return;
    }
    if (!ui->DBqkhk->hasRows()) {
        ui::showMessage(QStringLiteral("表格记录为空，不能还款"), QString(), this);
        return;
    }
    if (ui->hkje->text().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("请输入还款金额"), QString(), this);
        return;
    }
    // The amount as typed, to the six decimals it may have, or the debts proposed as they are
    // stored: weighed against what is owed and spread exactly, so 100.00005 is more than a
    // debt of 100 and 0.00004 is paid.
    const std::optional<ExactAmount> typed = boxAmount();
    const ExactAmount amount = typed.value_or(ExactAmount());
    // Nothing is repaid with nothing: an amount of 0 or below is no amount.
    if (!typed || amount.sign() <= 0) {
        ui::showMessage(Numbers::amountRefusal(ui->hkje->text(), AmountNotNumber, Numbers::PurchaseDecimals), QString(), this);
        ui->hkje->setFocus();
        return;
    }
    ExactAmount tickedTotal, listed;
    QList<purchasing::Owed> lines;
    for (int r = 0; r < ui->DBqkhk->rowCount(); ++r) {
        const ExactAmount debt = debtOf(ui->DBqkhk->value(r, QStringLiteral("欠款金额")));
        listed += debt;
        if (ticked(r)) {
            tickedTotal += debt;
            lines << purchasing::Owed{ui->DBqkhk->value(r, QStringLiteral("id")).toLongLong(), debt};
        }
    }
    if (tickedTotal.sign() == 0) {
        ui::showMessage(QStringLiteral("请勾取需要还款的记录"), QString(), this);
        return;
    }
    if (amount > listed) {
        ui::showMessage(QStringLiteral("您输入的还款金额大于该客户的累计欠款金额") + listed.toText() + QStringLiteral(",请重新输入还款金额"),
                        QString(), this);
        return;
    }
    if (amount > tickedTotal) {
        ui::showMessage(QStringLiteral("您输入的还款金额大于已勾取记录的累计欠款金额") + tickedTotal.toText() +
                            QStringLiteral("，请重新输入还款金额"),
                        QString(), this);
        return;
    }
    try {
        purchasing::repay(purchasing::spread(lines, amount), {ui->HKRQ->date(), ui->SZJSR->handler(), ui->BZ->toPlainText().trimmed()});
    } catch (const AppError &) {
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        return;
    }
    // The supplier's edit losing the focus to the message box counts as a choice of the
    // supplier from its list, who may owe nothing now: no message after this one may say
    // otherwise, and the dialog closes on it.
    m_repaid = true;
    ui::showMessage(QStringLiteral("还款成功"), QString(), this);
    accept();
}
