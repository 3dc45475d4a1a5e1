#include "members/UHYSZXX.h"

#include "ui_UHYSZXX.h"

#include "core/startup.h"
#include "goods/amountkeys.h"
#include "members/datafailure.h"
#include "members/levels.h"
#include "platform/numbers.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QFocusEvent>
#include <QShowEvent>
#include <QTimer>

namespace {

const QString RateRange = QStringLiteral("折扣请输入0至1之间的小数 如0.6，0.85等");

bool rateInRange(double rate) { return rate > 0 && rate <= 1; }

const QString LowWrong = QStringLiteral("积分区间（下）输入有误,应为数字！");
const QString HighWrong = QStringLiteral("积分区间（上）输入有误,应为数字！");

// Plain digits, so that an unchanged value reads back as it was stored.
QString numberText(double v) { return Numbers::plainText(v); }

}

TFrmHYDJSZXX::TFrmHYDJSZXX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmHYDJSZXX>())
{
    ui->setupUi(this);
    for (QLineEdit *e : {ui->Edzkl, ui->edjfqjx, ui->Edjfqjs})
        AmountKeys::install(e);
    // A text pasted longer than its box is refused with the field's message, never cut.
    textlimit::refuseLongPastes(ui->edjfqjx, LowWrong);
    textlimit::refuseLongPastes(ui->Edjfqjs, HighWrong);
    textlimit::refuseLongPastes(ui->Edzkl, QStringLiteral("折扣率输入有误,应为数字！"));
    ui->Edzkl->installEventFilter(this);
    connect(ui->sbok, &QPushButton::clicked, this, datafailure::guarded(this, [this] { sbokClick(); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmHYDJSZXX::~TFrmHYDJSZXX() = default;

TFrmHYDJSZXX &TFrmHYDJSZXX::instance() { return instances::get<TFrmHYDJSZXX>(); }

void TFrmHYDJSZXX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_shownName = ui->edhykjb->text().trimmed();
    m_shownLow = ui->edjfqjx->text().trimmed();
    m_shownHigh = ui->Edjfqjs->text().trimmed();
    ui->edhykjb->setFocus();
}

bool TFrmHYDJSZXX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edzkl && event->type() == QEvent::FocusOut) {
        // Only a move to another field counts: the buttons do their own checks, and a
        // window losing the focus is no leaving of the field.
        QWidget *next = QApplication::focusWidget();
        if (isVisible() && (next == ui->edhykjb || next == ui->edjfqjx || next == ui->Edjfqjs))
            QTimer::singleShot(0, this, datafailure::guarded(this, [this] { EdzklExit(); }));
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmHYDJSZXX::EdzklExit()
{
    const auto rate = Numbers::parse(ui->Edzkl->text());
    if (!rate) {
        ui::showMessage(QStringLiteral("折扣输入有误,应为合法的数字值"), QString(), this);
        ui->Edzkl->setFocus();
        return;
    }
    if (!rateInRange(*rate))
        ui::showMessage(RateRange, QString(), this);
}

void TFrmHYDJSZXX::sbokClick()
{
    const QString walkIn = levels::walkInLevel();
    if (EditedLevelName == walkIn) {
        ui::showMessage(QStringLiteral("无卡客户为系统默认，不能修改"), QString(), this);
        ui->edhykjb->setText(walkIn);
        return;
    }
    const QString name = ui->edhykjb->text().trimmed();
    if (name == walkIn) {
        ui::showMessage(QStringLiteral("无卡客户系统已经存在"), QString(), this);
        ui->edhykjb->clear();
        return;
    }
    if (name.isEmpty()) {
        ui::showMessage(QStringLiteral("会员卡级别不能为空！"), QString(), this);
        ui->edhykjb->setFocus();
        return;
    }
    // Each number field: empty takes its default, anything else must be a number a money box
    // takes (a bar code scanned or pasted into it is none) with no more decimals than the books
    // keep; a bound also 0 or more (a paste gets a minus past the keys). A bound an edit shows
    // as stored and finds unchanged stays as stored, whatever its decimals; one beyond the rule
    // (an older file) is named as such, to be mended in its box.
    const auto numberOf = [this](QLineEdit *edit, const char *empty, const QString &wrong, const QString &shown = QString(),
                                 const QString &field = QString()) -> std::optional<double> {
        if (edit->text().trimmed().isEmpty())
            edit->setText(QString::fromLatin1(empty));
        const QString typed = edit->text().trimmed();
        const bool kept = EditMode == 1 && !field.isEmpty() && typed == shown;
        const std::optional<double> number = Numbers::parse(typed);
        std::optional<double> v = kept && number && Numbers::isMoney(*number) ? number : Numbers::parseMoney(typed);
        QString refusal;
        if (kept && number && !Numbers::isMoney(*number))
            refusal = Numbers::storedBeyondText(QStringLiteral("该会员等级的"), field, typed);
        else if (!v)
            refusal = Numbers::moneyRefusal(typed, wrong);
        else if (*v < 0)
            refusal = wrong;
        if (refusal.isEmpty())
            return v;
        ui::showMessage(refusal, QString(), this);
        edit->setFocus();
        return std::nullopt;
    };
    const auto low = numberOf(ui->edjfqjx, "0", LowWrong, m_shownLow, QStringLiteral("积分下限"));
    if (!low)
        return;
    const auto high = numberOf(ui->Edjfqjs, "0", HighWrong, m_shownHigh, QStringLiteral("积分上限"));
    if (!high)
        return;
    // The multiplier is no amount: it takes the decimals it is typed with, within its range.
    if (ui->Edzkl->text().trimmed().isEmpty())
        ui->Edzkl->setText(QStringLiteral("1"));
    const auto rate = Numbers::parse(ui->Edzkl->text());
    if (!rate) {
        ui::showMessage(QStringLiteral("折扣率输入有误,应为数字！"), QString(), this);
        ui->Edzkl->setFocus();
        return;
    }
    // A multiplier outside 0..1 would raise prices or give goods away: never stored.
    if (!rateInRange(*rate)) {
        ui::showMessage(RateRange, QString(), this);
        ui->Edzkl->setFocus();
        return;
    }
    if ((EditMode == 0 || name != m_shownName) && levels::nameTaken(name)) {
        ui::showMessage(QStringLiteral("该会员等级已被使用,请重新输入另外一个会员等级"), startup::programTitle(), this);
        ui->edhykjb->setFocus();
        return;
    }
    if (*high < *low) {
        ui::showMessage(QStringLiteral("积分区间第1格子录入数据应小于第2格子录入的数据，请调换位置重新输入！"), QString(), this);
        ui->edjfqjx->setFocus();
        return;
    }
    if (EditMode == 1 && ui->edjfqjx->text().trimmed() == m_shownLow && ui->Edjfqjs->text().trimmed() == m_shownHigh) {
        accept();
        return;
    }
    const QString refusal = levels::bandRefusal(*low, *high, EditMode == 1 ? m_shownName : QString());
    if (!refusal.isEmpty()) {
        ui::showMessage(refusal, QString(), this);
        ui->edjfqjx->setFocus();
        return;
    }
    accept();
}

namespace {

// The level as the dialog holds it after a save check passed.
levels::Level typedLevel(const Ui::TFrmHYDJSZXX &f)
{
    const auto value = [](const QLineEdit *e) { return Numbers::parse(e->text()).value_or(0); };
    return {f.edhykjb->text().trimmed(), value(f.edjfqjx), value(f.Edjfqjs), value(f.Edzkl)};
}

}

bool TFrmHYDJSZXX::addLevel(QWidget *parent)
{
    TFrmHYDJSZXX &d = instance();
    d.EditMode = 0;
    d.EditedLevelName.clear();
    d.ui->edhykjb->clear();
    if (ui::runModal(d) != QDialog::Accepted)
        return false;
    if (!datafailure::run([&] { levels::addLevel(typedLevel(*d.ui)); }, parent))
        return false;
    ui::showMessage(QStringLiteral("增加成功！"), QString(), parent);
    return true;
}

bool TFrmHYDJSZXX::editLevel(qint64 levelId, QWidget *parent)
{
    const std::optional<levels::Level> level = levels::levelById(levelId);
    if (!level)
        return false;
    TFrmHYDJSZXX &d = instance();
    const QString name = level->name.trimmed();
    d.ui->edhykjb->setText(name);
    d.ui->Edjfqjs->setText(numberText(level->high));
    d.ui->edjfqjx->setText(numberText(level->low));
    d.ui->Edzkl->setText(numberText(level->rate));
    d.EditMode = 1;
    d.EditedLevelName = name;
    if (ui::runModal(d) != QDialog::Accepted)
        return false;
    if (!datafailure::run([&] { levels::changeLevel(levelId, level->name, typedLevel(*d.ui)); }, parent))
        return false;
    ui::showMessage(QStringLiteral("修改成功！"), QString(), parent);
    return true;
}
