/*
 * Runs the dialog in which a member's card, name, level, password, points, stored value and
 * introducer are entered or changed, and checks them before it closes with OK. Each showing
 * refills the level list from the database and renews the texts that depend on the level. The
 * introducer's name is looked up while the card number is typed, and the save check relies on that
 * result. A passed check only accepts the dialog; it writes no member. The window is shared, so
 * the edit mode, old values and preset level have to be right for each showing.
 */
#include "members/UHYXX.h"

#include "ui_UHYXX.h"

#include "core/startup.h"
#include "goods/amountkeys.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "members/levels.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

const QString AutoLevelCaption = QStringLiteral("此卡根据积分增加而相应提高会员等级");
const QString AutoLevelOn = QStringLiteral("（会员消费时会员积分将累加，当积分达到指定分数后，“会员等级”将自动升级到下一个更高的会员"
                                           "级别中，从而该会员所享受的商品折扣率将越低）");
const QString AutoLevelOff = QStringLiteral("（此勾不勾上，会员消费时“会员等级”和享受的商品“折扣率”将固定不变(即不会根据会员积分的"
                                            "增加而改变)）");
constexpr int RemarkLength = 200;

bool cardInUse(const QString &card)
{
    // An invalid result means that no row holds the card.
    return db::scalar(QStringLiteral("SELECT PeoHYcode FROM HYXX WHERE PeoHYcode = ?"), {card}).isValid();
}

}

TFrmHYXX::TFrmHYXX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmHYXX>())
{
    ui->setupUi(this);
    const QDate today = Clock::today();
    // The dates are set when the dialog is made and not again in FormShow, so on later showings
    // they hold whatever was last put in them.
    ui->PeoHYsxrq->setDate(today.addDays(365));
    ui->PeoHYCSrq->setDate(today);
    ui->PeoHYJRRq->setDate(today);
    for (QDateEdit *d : {ui->PeoHYsxrq, ui->PeoHYCSrq, ui->PeoHYJRRq})
        d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    ui->edPeoywy->lineEdit()->setMaxLength(60);
    ui->edpeojob->lineEdit()->setMaxLength(60);
    textlimit::limitMemo(ui->MemoPeoMemo, RemarkLength);
    ui->MemoPeoMemo->setMaximumHeight(ui->MemoPeoMemo->fontMetrics().lineSpacing() * 3 + 14);
    AmountKeys::install(ui->PeoHYczjE);
    // A text pasted longer than its box is refused with the field's message, never cut.
    textlimit::refuseLongPastes(ui->PeoHYczjE, QStringLiteral("会员储值金额输入有误,应为数字！"));
    textlimit::refuseLongPastes(ui->PeoHYjf, QStringLiteral("会员积分输入有误,应为数字！"));
    // Called by hand because the tick's signal is not connected yet; it brings the level texts in
    // line with the tick's initial state.
    PeoHYISSjClick();

    // The salesmen are the staff accounts of the moment the editor is made.
    datafailure::run([this] { ui->edPeoywy->reload(); }, this);

    // Key presses go to the widget with the focus, so the filter sits on each child that can take
    // it. That way F5, Escape and Enter are seen before the field handles them. A widget added
    // after this loop would not be covered.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);

    connect(ui->PeoHYdj, &QComboBox::currentIndexChanged, this, datafailure::guarded(this, [this] { PeoHYdjChange(); }));
    // Unlike currentIndexChanged, activated comes only from a choice by the operator. Code that
    // sets the level itself must call PeoHYdjClick, as FormShow does.
    connect(ui->PeoHYdj, &QComboBox::activated, this, datafailure::guarded(this, [this] { PeoHYdjClick(); }));
    connect(ui->PeoHYISSj, &QCheckBox::toggled, this, datafailure::guarded(this, [this] { PeoHYISSjClick(); }));
    connect(ui->jsrkh, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { jsrkhChange(); }));
    connect(ui->But_FCode, &QPushButton::clicked, this, datafailure::guarded(this, [this] { But_FCodeClick(); }));
    connect(ui->btnsave, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnsaveClick(); }));
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmHYXX::~TFrmHYXX() = default;

TFrmHYXX &TFrmHYXX::instance() { return instances::get<TFrmHYXX>(); }

int TFrmHYXX::showModal() { return ui::runModal(*this); }

QString TFrmHYXX::card() const { return ui->PeoHYcode->text().trimmed(); }

// The comparison is exact, so a change of letter case alone, "a01" to "A01", counts as a changed
// card.
bool TFrmHYXX::cardChanged() const { return EditMode == 1 && !OldCard.isEmpty() && card() != OldCard; }

QString TFrmHYXX::introducerName() const { return ui->PeoHYJSR->text(); }

void TFrmHYXX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. Running FormShow then would refill the level list and lose the operator's
    // choice.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

bool TFrmHYXX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_F5:
        datafailure::runGuarded(this, [this] { btnsaveClick(); });
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // When there is no next field the key gets its normal handling, so the remark box at the
        // end of the chain keeps Enter for itself.
        if (focusNext(watched))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrmHYXX::focusNext(QObject *from)
{
    // The order in which Enter walks the fields. From the card at index 0 it goes to the name at
    // 1; the remark box at 22 is the last of 23 and has no successor.
    const QList<QWidget *> chain{ui->PeoHYcode,     ui->PeoHYname,        ui->PeoHYdj,     ui->PeoHYmm,
                                 ui->PeoHYqrmm,     ui->PeoHYjf,          ui->PeoHYczjE,   ui->PeoHYzt,
                                 ui->edpeojob,      ui->edpeosex,         ui->EdPeoQQ,     ui->EdPeoTel,
                                 ui->EdPeomobil,    ui->EdPeoEmail,       ui->EdPeoCompanyname, ui->EdPeofax,
                                 ui->MemoPeoAddr,   ui->EdPeopostcode,    ui->edpeozjlx,   ui->edpeozjhm,
                                 ui->EdPeowww,      ui->edPeoywy,         ui->MemoPeoMemo};
    // The introducer's card is not part of the chain, so its way back into it is given here.
    if (from == ui->jsrkh) {
        ui->EdPeowww->setFocus();
        return true;
    }
    const qsizetype at = chain.indexOf(qobject_cast<QWidget *>(from));
    // An index of -1 means a widget outside the chain, such as a button.
    if (at < 0 || at + 1 >= chain.size())
        return false;
    chain.at(at + 1)->setFocus();
    return true;
}

void TFrmHYXX::FormShow()
{
    QComboBox *level = ui->PeoHYdj;
    {
        // Without the block, clearing and filling the list would run PeoHYdjChange, with its
        // query, on the way. The two direct calls after the block then do that work once for the
        // final choice.
        const QSignalBlocker block(level);
        level->clear();
        QSqlQuery q = db::exec(QStringLiteral("SELECT 会员等级 FROM hydjsz ORDER BY 折扣率 DESC, ID DESC"));
        while (q.next())
            level->addItem(q.value(0).toString());
        // Without a preset the second level is chosen: with multipliers 1, 0.9 and 0.8 that is
        // 0.9. With fewer than two levels, or a preset that is not in the list, nothing is
        // selected.
        if (PresetLevel.isEmpty())
            level->setCurrentIndex(level->count() > 1 ? 1 : -1);
        else
            level->setCurrentIndex(level->findText(PresetLevel));
    }
    PeoHYdjChange();
    PeoHYdjClick();
    (card().isEmpty() ? ui->PeoHYcode : ui->PeoHYname)->setFocus();
}

void TFrmHYXX::PeoHYdjChange()
{
    const QString name = ui->PeoHYdj->currentText().trimmed();
    QSqlQuery q = db::exec(QStringLiteral("SELECT 折扣率, 积分下限, 积分上限 FROM hydjsz WHERE 会员等级 = ?"), {name});
    // With no level selected or an unknown name the texts are emptied, so the band of the level
    // shown before does not linger.
    if (!q.next()) {
        ui->lzkv->clear();
        ui->LJFQJ->clear();
        ui->LJFXX->clear();
        ui->LJFSX->clear();
        return;
    }
    const QString low = Numbers::plainText(q.value(1).toDouble());
    const QString high = Numbers::plainText(q.value(2).toDouble());
    ui->lzkv->setText(QStringLiteral("折扣率：") + Numbers::plainText(q.value(0).toDouble()));
    ui->LJFQJ->setText(QStringLiteral("会员等级:＂") + name + QStringLiteral("＂所要求的会员积分区间范围为") + low +
                       QStringLiteral("分至") + high +
                       QStringLiteral("分 （积分区间所要求的分数设置请在“会员管理”界面的“会员等级”中进行详细设置）"));
    ui->LJFXX->setText(low);
    ui->LJFSX->setText(high);
}

void TFrmHYXX::PeoHYdjClick()
{
    // Only the texts change for the walk-in level; the tick itself stays as it was.
    const bool walkIn = ui->PeoHYdj->currentText().trimmed() == levels::walkInLevel();
    ui->PeoHYISSj->setText(walkIn ? QStringLiteral("无卡客户消费将不产生积分,积分永远为0") : AutoLevelCaption);
    ui->LJFJB->setVisible(!walkIn);
}

void TFrmHYXX::PeoHYISSjClick()
{
    const bool ticked = ui->PeoHYISSj->isChecked();
    ui->LJFQJ->setVisible(ticked);
    ui->LJFJB->setText(ticked ? AutoLevelOn : AutoLevelOff);
}

void TFrmHYXX::jsrkhChange()
{
    const QString introducer = ui->jsrkh->text().trimmed();
    QVariant name;
    if (!introducer.isEmpty())
        datafailure::run(
            [&] { name = db::scalar(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {introducer}); }, this);
    // An empty box, an unknown card and a failed query all end here with the name cleared, which
    // btnsaveClick later takes as introducer not found.
    if (!name.isValid()) {
        ui->PeoHYJSR->clear();
        return;
    }
    ui->PeoHYJSR->setText(name.toString());
    ui->PLJSRXM->show();
}

void TFrmHYXX::But_FCodeClick()
{
    // Setting the text fires textChanged, so jsrkhChange looks up the name for a picked member
    // just as for a typed card.
    if (const auto picked = TFrmfindhy::pickMember())
        ui->jsrkh->setText(*picked);
}

// The checks run in order and the first refusal ends the save, with the dialog left open for
// correction. Later checks build on earlier ones, so their order matters.
void TFrmHYXX::btnsaveClick()
{
    const auto refuse = [this](const QString &text, QWidget *focus = nullptr) {
        ui::showMessage(text, QString(), this);
        if (focus)
            focus->setFocus();
    };
    const QString cardText = card();
    if (cardText.isEmpty())
        return refuse(QStringLiteral("会员卡号不能为空！"), ui->PeoHYcode);
    if (ui->PeoHYname->text().trimmed().isEmpty())
        return refuse(QStringLiteral("会员姓名不能为空！"), ui->PeoHYname);
    if (ui->PeoHYmm->text().trimmed() != ui->PeoHYqrmm->text().trimmed())
        return refuse(QStringLiteral("两次输入的密码不一致，请重新输入！"), ui->PeoHYmm);
    // The 0 is written into the field itself, so whoever reads the form after the save finds a
    // number there.
    if (ui->PeoHYczjE->text().trimmed().isEmpty())
        ui->PeoHYczjE->setText(QStringLiteral("0"));
    // Why a number field cannot be saved: no number, beyond what a money box takes (a bar
    // code scanned or pasted into it), more decimals than the books keep, or, for the stored
    // value, below 0 (a pasted minus gets past the key filter). Points may be below 0: a gift
    // edit or a return can take a member there, and the operator sets them right here. A value
    // an edit shows as stored and finds unchanged is saved back as stored, whatever its
    // decimals; one beyond the rule (an older file) is named as such, to be mended in its box.
    const auto refusal = [this](QLineEdit *field, const QString &shown, const QString &wrong, const QString &what,
                                bool belowZero) -> QString {
        const QString typed = field->text().trimmed();
        // An unchanged value skips the below-zero test as well. If the shown text is not a number,
        // it falls through to the checks for typed values.
        if (EditMode == 1 && typed == shown.trimmed())
            if (const std::optional<double> stored = Numbers::parse(typed))
                return Numbers::isMoney(*stored) ? QString() : Numbers::storedBeyondText(QStringLiteral("该会员的"), what, typed);
        // A newly typed -5 passes for the points, where belowZero is true, and is refused for the
        // stored value.
        if (const std::optional<double> value = Numbers::parseMoney(typed))
            return *value < 0 && !belowZero ? wrong : QString();
        return Numbers::moneyRefusal(typed, wrong);
    };
    QString wrong = refusal(ui->PeoHYczjE, OldStoredValue, QStringLiteral("会员储值金额输入有误,应为数字！"), QStringLiteral("储值卡金额"), false);
    if (!wrong.isEmpty())
        return refuse(wrong, ui->PeoHYczjE);
    if (ui->PeoHYjf->text().trimmed().isEmpty())
        ui->PeoHYjf->setText(QStringLiteral("0"));
    wrong = refusal(ui->PeoHYjf, OldPoints, QStringLiteral("会员积分输入有误,应为数字！"), QStringLiteral("会员积分"), true);
    if (!wrong.isEmpty())
        return refuse(wrong, ui->PeoHYjf);
    // Cards compare without regard to letter case everywhere, so "a01" cannot introduce "A01".
    const QString introducer = ui->jsrkh->text().trimmed();
    // An empty introducer cannot match, because an empty card was refused at the top.
    if (cardText.compare(introducer, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("介绍人不能为自己，请选择其他会员！"), ui->PeoHYcode);
    if (EditMode == 0 && introducer == QLatin1String("000"))
        return refuse(QStringLiteral("该会员为系统默认的无卡客户,不能作为介绍人！"), ui->jsrkh);
    // This trusts the name that jsrkhChange left in the field and makes no query of its own.
    if (!introducer.isEmpty() && ui->PeoHYJSR->text().isEmpty())
        return refuse(QStringLiteral("未找到该介绍人卡号对应的介绍人，请重新输入或查找介绍人！"), ui->jsrkh);
    // An unchanged card has to leave before the lookup below, which would find the member's own
    // row and report the card as taken.
    if (EditMode == 1 && cardText == OldCard) {
        accept();
        return;
    }
    if (cardInUse(cardText)) {
        ui::showMessage(QStringLiteral("该会员卡号已被使用,请重新输入另外一个卡号"), startup::programTitle(), this);
        ui->PeoHYcode->setFocus();
        return;
    }
    accept();
}
