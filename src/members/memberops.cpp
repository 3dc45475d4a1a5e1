/*
 * Adds, edits and deletes members in table HYXX, together with the journal rows, introducer bonus,
 * first recharge and card rename that belong to such a change. An add or edit prepares the shared
 * editor TFrmHYXX, shows it, copies its fields into a MemberValues and writes that in one
 * transaction. The editor is a single instance, so resetEditor has to clear what the last use left
 * behind. Messages and the recharge completion run after the commit and cannot undo the save.
 */
#include "members/memberops.h"

#include "ui_UHYXX.h"

#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/cardrename.h"
#include "members/datafailure.h"
#include "members/levels.h"
#include "members/pointsjournal.h"
#include "members/recharge.h"
#include "members/pointsrules.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "widgets/storednumber.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QString todayText() { return Clock::today().toString(DateFormat); }

// A stored date ("yyyy-MM-dd", possibly followed by a time); invalid when there is none.
QDate storedDate(const QVariant &value)
{
    // Only the first ten characters are parsed, so a time after the date is ignored. A shorter
    // text gives an invalid date, for which fillEditor puts in a default.
    const QString text = value.toString().trimmed();
    return text.size() >= 10 ? QDate::fromString(text.left(10), DateFormat) : QDate();
}

// The member columns the editor fills, in the order they are written.
struct MemberValues {
    QString card, name, level, password, confirm;
    double points = 0;
    // Left out of columns() because the two writers differ: a new row starts at the balance its
    // caller passes, while an edit writes this value.
    double stored = 0;
    QString status;
    bool autoLevel = false;
    QString joinDate;
    bool birthdayOn = false, expiresOn = false;
    QVariant birthday, expiry; // NULL when not kept
    QString company, mobile, fax, www, postcode, sex, job, salesman, idType, idNumber, tel, email, qq, addr, memo;

    // Column and value pairs, the introducer and the stored value left to the caller.
    QList<QPair<QString, QVariant>> columns() const
    {
        // Titles and values stay paired here, so insertMember and updateMember cannot drift apart;
        // a new editor field needs one entry in this list to be saved by both.
        return {{"PeoHYcode", card},      {"PeoHYname", name},      {"PeoHYdj", level},      {"PeoHYmm", password},
                {"PeoHYqrmm", confirm},   {"PeoHYjf", points},      {"PeoHYzt", status},     {"PeoHYISSJ", autoLevel},
                {"PeoHYJRRQ", joinDate},  {"PeoHYiscsrq", birthdayOn}, {"PeoHYissx", expiresOn}, {"PeoHYsxrq", expiry},
                {"PeoHYcsrq", birthday},  {"PeoCompanyname", company}, {"Peomobil", mobile},  {"Peofax", fax},
                {"Peowww", www},          {"Peopostcode", postcode}, {"Peosex", sex},        {"Peojob", job},
                {"Peoywy", salesman},     {"Peozjlx", idType},      {"Peozjhm", idNumber},   {"PeoTel", tel},
                {"PeoEmail", email},      {"PeoQQ", qq},            {"PeoAddr", addr},       {"PeoMemo", memo}};
    }
};

// The editor's fields after its save check passed (numbers are numbers by then).
MemberValues readEditor(const TFrmHYXX &e)
{
    const auto &f = e.form();
    const QDate today = Clock::today();
    MemberValues v;
    v.card = f.PeoHYcode->text().trimmed();
    v.name = f.PeoHYname->text().trimmed();
    v.level = f.PeoHYdj->currentText().trimmed();
    v.password = f.PeoHYmm->text().trimmed();
    v.confirm = f.PeoHYqrmm->text().trimmed();
    // A value shown as stored and left as it is goes back exactly as stored; the save check
    // took every other one as the number typed.
    v.points = storednumber::orTyped(f.PeoHYjf, Numbers::parse(f.PeoHYjf->text()).value_or(0));
    v.stored = storednumber::orTyped(f.PeoHYczjE, Numbers::parse(f.PeoHYczjE->text()).value_or(0));
    v.status = f.PeoHYzt->currentText().trimmed();
    v.autoLevel = f.PeoHYISSj->isChecked();
    v.joinDate = f.PeoHYJRRq->date().toString(DateFormat);
    v.birthdayOn = f.PeoHYisCSrq->isChecked();
    v.expiresOn = f.PeoHYissx->isChecked();
    // A date left at its default is no date, unless its box says it counts.
    const QDate expiry = f.PeoHYsxrq->date();
    // The default compared here must stay the one that resetEditor and fillEditor set, today plus
    // 365 days. Untouched and with the box off it is stored as NULL; moved by one day, or with the
    // box on, the date is stored.
    v.expiry = (expiry != today.addDays(365) || v.expiresOn) ? QVariant(expiry.toString(DateFormat)) : QVariant();
    const QDate birthday = f.PeoHYCSrq->date();
    v.birthday = (birthday != today || v.birthdayOn) ? QVariant(birthday.toString(DateFormat)) : QVariant();
    v.company = f.EdPeoCompanyname->text().trimmed();
    v.mobile = f.EdPeomobil->text().trimmed();
    v.fax = f.EdPeofax->text().trimmed();
    v.www = f.EdPeowww->text().trimmed();
    v.postcode = f.EdPeopostcode->text().trimmed();
    v.sex = f.edpeosex->currentText().trimmed();
    v.job = f.edpeojob->currentText().trimmed();
    v.salesman = f.edPeoywy->currentText().trimmed();
    v.idType = f.edpeozjlx->text().trimmed();
    v.idNumber = f.edpeozjhm->text().trimmed();
    v.tel = f.EdPeoTel->text().trimmed();
    v.email = f.EdPeoEmail->text().trimmed();
    v.qq = f.EdPeoQQ->text().trimmed();
    v.addr = f.MemoPeoAddr->text().trimmed();
    v.memo = f.MemoPeoMemo->toPlainText().trimmed();
    return v;
}

// The balance is a parameter of its own because AddMember passes 0 even when an amount was typed:
// that amount is booked as a recharge, and writing it here as well would count it twice.
void insertMember(const MemberValues &v, const QString &introducer, double stored)
{
    QStringList names, marks;
    QVariantList values;
    auto columns = v.columns();
    columns << qMakePair(QStringLiteral("PeoHYczje"), QVariant(stored)) << qMakePair(QStringLiteral("PeoHYJSR"), QVariant(introducer));
    // Names, marks and values grow in step, since the values are bound by position. Column names
    // come from the code above and only the values from the editor, which are bound and not pasted
    // into the statement.
    for (const auto &[column, value] : columns) {
        names << column;
        marks << QStringLiteral("?");
        values << value;
    }
    db::exec(QStringLiteral("INSERT INTO HYXX (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
}

// The introducer is not among the columns written, so an edit leaves the stored one alone even
// when the editor shows its box empty.
void updateMember(qint64 id, const MemberValues &v)
{
    QStringList sets;
    QVariantList values;
    auto columns = v.columns();
    columns << qMakePair(QStringLiteral("PeoHYczje"), QVariant(v.stored));
    for (const auto &[column, value] : columns) {
        sets << column + QStringLiteral(" = ?");
        values << value;
    }
    // The ID comes last because its mark stands in the WHERE, after all those of the SET.
    values << id;
    db::exec(QStringLiteral("UPDATE HYXX SET %1 WHERE PeoHYId = ?").arg(sets.join(QLatin1Char(','))), values);
}

// Puts the member row into the editor as an edit shows it; false when the row is gone.
bool fillEditor(TFrmHYXX &e, qint64 id, double *pointsShown)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM HYXX WHERE PeoHYId = ?"), {id});
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    const auto text = [&r](const char *column) { return r.value(QString::fromLatin1(column)).toString().trimmed(); };
    const auto flag = [&r](const char *column) { return r.value(QString::fromLatin1(column)).toInt() != 0; };
    const auto &f = e.form();
    const QDate today = Clock::today();

    // Must come before the assignments below: it empties the fields and sets EditMode back to 0.
    memberops::resetEditor(e);
    e.EditMode = 1;
    // Kept as stored, without the trimming the box gets; EditMember hands it to renameCard as the
    // old card.
    e.OldCard = r.value(QStringLiteral("PeoHYcode")).toString();
    e.PresetLevel = text("PeoHYdj");
    f.jsrkh->setEnabled(false);
    f.But_FCode->setEnabled(false);
    f.PeoHYcode->setText(text("PeoHYcode"));
    f.PeoHYname->setText(text("PeoHYname"));
    f.PeoHYmm->setText(text("PeoHYmm"));
    f.PeoHYqrmm->setText(text("PeoHYqrmm"));
    *pointsShown = r.value(QStringLiteral("PeoHYjf")).toDouble();
    // Plain digits, kept with the stored numbers, so that an unchanged value is saved back as
    // it was stored.
    storednumber::show(f.PeoHYjf, *pointsShown);
    const double stored = r.value(QStringLiteral("PeoHYczje")).toDouble();
    storednumber::show(f.PeoHYczjE, stored);
    // Both old texts are read back from the boxes after storednumber::show, so they have exactly
    // the form the operator sees.
    e.OldStoredValue = f.PeoHYczjE->text();
    e.OldPoints = f.PeoHYjf->text();
    // Anything but 可用, an empty status included, is set to 不可用, and saving the edit then stores
    // that.
    f.PeoHYzt->setCurrentText(text("PeoHYzt") == QStringLiteral("可用") ? QStringLiteral("可用") : QStringLiteral("不可用"));
    f.PeoHYisCSrq->setChecked(flag("PeoHYiscsrq"));
    const QDate birthday = storedDate(r.value(QStringLiteral("PeoHYcsrq")));
    // A missing birthday is shown as today. If it is left so with its box off, readEditor turns it
    // back into NULL, and the row gains no false birthday. The expiry below works the same way
    // with its own default.
    f.PeoHYCSrq->setDate(birthday.isValid() ? birthday : today);
    f.PeoHYissx->setChecked(flag("PeoHYissx"));
    const QDate expiry = storedDate(r.value(QStringLiteral("PeoHYsxrq")));
    f.PeoHYsxrq->setDate(expiry.isValid() ? expiry : today.addDays(365));
    f.PeoHYISSj->setChecked(flag("PeoHYISSJ"));
    // The introducer is shown while it is a member; the edit never changes it.
    const QString introducer = text("PeoHYJSR");
    const bool known = !introducer.isEmpty() &&
                       db::scalar(QStringLiteral("SELECT 1 FROM HYXX WHERE PeoHYcode = ?"), {introducer}).isValid();
    f.jsrkh->setText(known ? introducer : QString());
    const QDate joined = storedDate(r.value(QStringLiteral("PeoHYJRRQ")));
    // Without a readable joining date the box keeps today from resetEditor, and saving stores that
    // date.
    if (joined.isValid())
        f.PeoHYJRRq->setDate(joined);
    f.EdPeoCompanyname->setText(text("PeoCompanyname"));
    f.EdPeomobil->setText(text("Peomobil"));
    f.EdPeofax->setText(text("Peofax"));
    f.EdPeowww->setText(text("Peowww"));
    f.EdPeopostcode->setText(text("Peopostcode"));
    // findText gives -1 for a text that is not in the list, which leaves nothing selected. The two
    // boxes below take any text.
    f.edpeosex->setCurrentIndex(f.edpeosex->findText(text("Peosex")));
    f.edpeojob->setEditText(text("Peojob"));
    f.edPeoywy->setEditText(text("Peoywy"));
    f.EdPeoTel->setText(text("PeoTel"));
    f.edpeozjlx->setText(text("Peozjlx"));
    f.edpeozjhm->setText(text("Peozjhm"));
    f.EdPeoEmail->setText(text("PeoEmail"));
    f.EdPeoQQ->setText(text("PeoQQ"));
    f.MemoPeoAddr->setText(text("PeoAddr"));
    f.MemoPeoMemo->setPlainText(text("PeoMemo"));
    return true;
}

// A static inside a function is built at its first use, so a completion can be set at any time
// during start-up, whatever the order in which other statics are built.
memberops::RechargeCompletion &registered()
{
    static memberops::RechargeCompletion completion;
    return completion;
}

}

QString memberops::walkInCard() { return QStringLiteral("000"); }

bool memberops::someCardHeldTwice()
{
    return db::scalar(QStringLiteral("SELECT 1 FROM HYXX GROUP BY PeoHYcode HAVING count(*) > 1 LIMIT 1")).isValid();
}

// Brings the shared editor to the state of a new member: no old values, introducer open, automatic
// level on, dates at the defaults readEditor recognises. PresetLevel is not touched, so whoever
// shows the editor next sets it, as AddMember and fillEditor do.
void memberops::resetEditor(TFrmHYXX &e)
{
    const auto &f = e.form();
    const QDate today = Clock::today();
    e.EditMode = 0;
    e.OldCard.clear();
    e.OldStoredValue.clear();
    e.OldPoints.clear();
    f.jsrkh->setEnabled(true);
    f.But_FCode->setEnabled(true);
    for (QLineEdit *edit : {f.PeoHYcode, f.PeoHYname, f.PeoHYmm, f.PeoHYqrmm, f.PeoHYjf, f.PeoHYczjE, f.jsrkh,
                            f.EdPeoCompanyname, f.EdPeomobil, f.EdPeofax, f.EdPeowww, f.EdPeopostcode, f.edpeozjlx,
                            f.edpeozjhm, f.EdPeoTel, f.EdPeoEmail, f.EdPeoQQ, f.MemoPeoAddr})
        edit->clear();
    f.PeoHYJSR->clear();
    f.PeoHYdj->setCurrentIndex(-1);
    f.PeoHYzt->setCurrentIndex(0);
    f.PeoHYissx->setChecked(false);
    f.PeoHYsxrq->setDate(today.addDays(365));
    f.PeoHYCSrq->setDate(today);
    f.PeoHYJRRq->setDate(today);
    f.PeoHYISSj->setChecked(true);
    f.edpeosex->setCurrentIndex(-1);
    f.edpeojob->setEditText(QString());
    f.edPeoywy->setCurrentIndex(-1);
    f.edPeoywy->setEditText(QString());
    f.MemoPeoMemo->clear();
}

// Returns the new card once the member row is committed, even if a later step fails, and nothing
// when the editor was cancelled or the row could not be written. The member is written on one of
// two paths, together with the first recharge or alone, and both call the same writeMember.
std::optional<QString> memberops::AddMember(const AddPresets &presets, QWidget *parent, const AddedStep &added)
{
    TFrmHYXX &e = TFrmHYXX::instance();
    const auto &f = e.form();
    // The editor keeps its sex choice from one use to the next unless the caller clears it.
    const int sex = f.edpeosex->currentIndex();
    resetEditor(e);
    f.edpeosex->setCurrentIndex(presets.clearSex ? -1 : sex);
    e.PresetLevel = presets.level;
    f.PeoHYcode->setText(presets.card);
    f.PeoHYjf->setText(presets.points);

    // Declared before the editor is shown, so that each return below runs it. The fields must stay
    // filled until then, because the code after showModal still reads them.
    struct Reset {
        TFrmHYXX &e;
        ~Reset() { resetEditor(e); } // in every case the editor is left clean for its next use
    } reset{e};

    if (e.showModal() != QDialog::Accepted)
        return std::nullopt;

    const MemberValues v = readEditor(e);
    // The row records the introducer only when the editor found a name for the card. The bonus
    // starts from the typed text instead, and writeReferralBonus looks that card up itself.
    const QString introducer = e.introducerName().isEmpty() ? QString() : f.jsrkh->text().trimmed();
    const QString typedIntroducer = f.jsrkh->text().trimmed();
    const bool bonus = !typedIntroducer.isEmpty() && pointsrules::load().introducerBonus;
    // Everything of the add goes in one save: the member row, its first journal row, the
    // introducer's bonus and, when it starts with stored value, its first recharge.
    const auto writeMember = [&] {
        insertMember(v, introducer, 0);
        pointsjournal::write(v.card, QStringLiteral("增加会员信息，初始会员积分为") + Numbers::plainText(v.points), v.points, v.salesman);
        if (bonus)
            writeReferralBonus(typedIntroducer, v.card, v.salesman);
    };

    std::optional<recharge::Saved> recharged;
    // A typed stored value of 200 opens the recharge window with balance 0 and amount 200. The
    // member is not in the table yet at that point; the window's save writes it.
    if (v.stored != 0) {
        TFrmhyczkxf::Preset preset;
        preset.card = v.card;
        preset.name = v.name;
        preset.balance = QStringLiteral("0");
        preset.amount = f.PeoHYczjE->text().trimmed();
        preset.operatorName = e.OperatorName;
        preset.lockHandler = e.LockHandler;
        preset.newMember = true;
        // Runs as the save of the recharge window, replacing a plain recharge. The member goes
        // first so that the card exists when the recharge is booked, and one transaction covers
        // both: if either fails, neither remains.
        preset.save = [&writeMember](const recharge::Record &r) {
            db::Transaction tx;
            writeMember();
            recharge::Saved saved{r, recharge::write(r)};
            tx.commit();
            return saved;
        };
        if (TFrmhyczkxf::open(preset) == QDialog::Accepted)
            recharged = TFrmhyczkxf::instance().saved();
    }
    if (!recharged) {
        // No first stored value, or its recharge was cancelled: the member starts at 0.
        const bool written = datafailure::run(
            [&] {
                db::Transaction tx;
                writeMember();
                tx.commit();
            },
            parent);
        if (!written)
            return std::nullopt;
    }

    // Kept apart from the save because the rows are already committed. The recharge completion
    // comes before the caller's own step, and if the first fails the second is not run.
    const bool completed = datafailure::run(
        [&] {
            if (recharged)
                rechargeCompletion().finish(*recharged);
            if (added)
                added(v.card);
        },
        parent);
    if (!completed)
        return v.card; // the member stands; what failed after it was told

    ui::showMessage(QStringLiteral("会员增加成功！"), QString(), parent);
    return v.card;
}

// Books the bonus for the introducer and returns whether it did. It opens no transaction, so the
// caller must hold one; AddMember calls it within that of the new member, and a member who is not
// saved earns nobody points.
bool memberops::writeReferralBonus(const QString &introducer, const QString &newCard, const QString &operatorName)
{
    if (introducer.trimmed() == walkInCard())
        return false; // the walk-in customer collects no points
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYId, PeoHYcode, PeoHYjf, PeoHYISSJ FROM HYXX WHERE PeoHYcode = ?"),
                           {introducer.trimmed()});
    if (!q.next())
        return false;
    // The values are copied out before the next() below, which moves the query off this row.
    const qint64 id = q.value(0).toLongLong();
    const QString card = q.value(1).toString();
    const double before = q.value(2).toDouble();
    const bool autoLevel = q.value(3).toInt() != 0;
    if (q.next())
        return false; // several members share the card: nobody gets the bonus
    // Points are added as they stand, as every other change of points adds them: the bonus
    // the journal states is the bonus booked, whatever its decimals, and the introducer's own
    // points are never rounded on the way.
    const double bonus = pointsrules::bonusPoints(pointsrules::load());
    const double after = ExactAmount::moved(before, bonus);
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYjf = ? WHERE PeoHYId = ?"), {after, id});
    pointsjournal::write(card, QStringLiteral("介绍会员") + newCard + QStringLiteral("加入，增加积分为 ") + Numbers::plainText(bonus), after,
            operatorName);
    // The level follows only for a member whose automatic flag is on, and only when some band
    // holds the new sum. With 95 points and a bonus of 10, the sum of 105 moves the introducer to
    // a level of 100 to 200.
    if (autoLevel)
        if (const auto level = levels::FirstLevelForPoints(after))
            db::exec(QStringLiteral("UPDATE HYXX SET PeoHYdj = ? WHERE PeoHYId = ?"), {*level, id});
    return true;
}

// Returns true only after a committed save; false stands for a vanished row, a cancelled editor or
// a failed write alike.
bool memberops::EditMember(qint64 memberId, QWidget *parent)
{
    TFrmHYXX &e = TFrmHYXX::instance();
    double pointsShown = 0;
    if (!fillEditor(e, memberId, &pointsShown))
        return false;
    if (e.showModal() != QDialog::Accepted)
        return false;
    const MemberValues v = readEditor(e);
    const bool saved = datafailure::run(
        [&] {
            db::Transaction tx;
            // The rename runs while the member row still carries the old card; updateMember then
            // writes the new one with the other fields. Both share the transaction, so a failed
            // update takes the rename back.
            if (e.cardChanged())
                cardrename::renameCard(e.OldCard, v.card);
            updateMember(memberId, v);
            // An exact comparison of doubles works here, because storednumber::orTyped returns the
            // stored number itself for a box left as shown. So an edit of the address alone adds
            // no journal row.
            if (v.points != pointsShown)
                pointsjournal::write(v.card, QStringLiteral("修改会员信息，重设会员积分为") + Numbers::plainText(v.points), v.points,
                        v.salesman);
            tx.commit();
        },
        parent);
    if (saved)
        ui::showMessage(QStringLiteral("会员修改成功！"), QString(), parent);
    return saved;
}

// Returns the number of rows deleted, which can exceed the number of cards when members share one.
int memberops::deleteMembers(const QStringList &cards)
{
    QStringList marks;
    QVariantList values;
    for (const QString &card : cards) {
        if (card.trimmed() == walkInCard())
            continue;
        marks << QStringLiteral("?");
        values << card;
    }
    // Nothing left to delete, for example when only the walk-in card was given: no statement with
    // an empty IN list is built.
    if (values.isEmpty())
        return 0;
    db::Transaction tx;
    // The walk-in card is excluded once more in the statement. Its value is bound first because
    // its mark comes first: three cards make four values.
    QSqlQuery q = db::exec(QStringLiteral("DELETE FROM HYXX WHERE PeoHYcode <> ? AND PeoHYcode IN (%1)").arg(marks.join(QLatin1Char(','))),
                           QVariantList{walkInCard()} + values);
    const int deleted = q.numRowsAffected();
    tx.commit();
    return deleted;
}

// Replaces the earlier completion. One with an empty finish brings back the plain message.
void memberops::setRechargeCompletion(RechargeCompletion completion) { registered() = std::move(completion); }

const memberops::RechargeCompletion &memberops::rechargeCompletion()
{
    static const RechargeCompletion own{[](const recharge::Saved &) { ui::showMessage(QStringLiteral("充值成功！")); }};
    const RechargeCompletion &r = registered();
    // Chosen anew at each call, so finish can be called on the result without testing it.
    return r.finish ? r : own;
}
