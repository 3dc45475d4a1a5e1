#include "members/pointsrules.h"

#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

const QString Section = QStringLiteral("hyjf");

// A rule as stored: a number as typed, or in the scientific form an older version wrote.
double valueOf(const QString &text)
{
    const auto v = Numbers::parseStored(text);
    return v ? *v : 0.0;
}

// A number of points or yuan typed into a rule's field: not negative, within what a money box
// takes (a bar code scanned into it is none) and with no more decimals than the books keep,
// unless the field shows a stored number as it was loaded. Stored as plain digits, so that it
// reads back as the same number. Returns the field's refusal, or an empty text.
QString checkField(QString &text, const QString &shown, bool emptyIsZero, const QString &wrong)
{
    QString t = Numbers::normaliseTyped(text);
    if (t.isEmpty() && emptyIsZero)
        t = QStringLiteral("0");
    std::optional<double> v = Numbers::parseMoney(t);
    if (!v && t == shown.trimmed() && Numbers::parse(t) && Numbers::isMoney(*Numbers::parse(t)))
        v = Numbers::parse(t);
    if (!v)
        return Numbers::moneyRefusal(t, wrong);
    if (*v < 0)
        return wrong;
    text = Numbers::plainText(*v);
    return QString();
}

}

pointsrules::Rules pointsrules::load(const Rules &defaults)
{
    const IniFile ini;
    Rules r;
    // A number an older version wrote in the scientific form ("1E-5") is shown in plain digits.
    r.byAmount = ini.readBool(Section, QStringLiteral("ckmxfjf"), defaults.byAmount);
    r.yuanPerPoint = Numbers::shownStored(ini.readString(Section, QStringLiteral("edmxfjf"), defaults.yuanPerPoint));
    r.introducerBonus = ini.readBool(Section, QStringLiteral("ckjsrjf"), defaults.introducerBonus);
    r.bonus = Numbers::shownStored(ini.readString(Section, QStringLiteral("edjsrjf"), defaults.bonus));
    r.introducerShare = ini.readBool(Section, QStringLiteral("ckhyjsr"), defaults.introducerShare);
    r.sharePer = Numbers::shownStored(ini.readString(Section, QStringLiteral("edhyjsr"), defaults.sharePer));
    return r;
}

QString pointsrules::check(Rules &rules, const Rules &shown)
{
    QString wrong;
    if (rules.byAmount) {
        // The checkout divides amounts in ten-thousandths by it: a stored one with more
        // decimals would be taken for another, so it is mended before the rules are saved.
        wrong = checkField(rules.yuanPerPoint, QString(), false, QStringLiteral("每消费金额输入有误,应为数字！"));
        if (!wrong.isEmpty())
            return wrong;
        if (valueOf(rules.yuanPerPoint) <= 0)
            return QStringLiteral("每消费金额请输入大于0的数值");
    } else {
        rules.yuanPerPoint = rules.yuanPerPoint.trimmed();
    }
    wrong = checkField(rules.bonus, shown.bonus, true, QStringLiteral("介绍人奖励积分输入有误,应为数字！"));
    if (wrong.isEmpty())
        wrong = checkField(rules.sharePer, shown.sharePer, true, QStringLiteral("介绍人奖励积分所需积分输入有误,应为数字！"));
    return wrong;
}

void pointsrules::save(const Rules &rules)
{
    IniFile ini;
    ini.writeBool(Section, QStringLiteral("ckmxfjf"), rules.byAmount);
    ini.writeString(Section, QStringLiteral("edmxfjf"), rules.yuanPerPoint.trimmed());
    ini.writeBool(Section, QStringLiteral("ckjsrjf"), rules.introducerBonus);
    ini.writeString(Section, QStringLiteral("edjsrjf"), rules.bonus.trimmed());
    ini.writeBool(Section, QStringLiteral("ckhyjsr"), rules.introducerShare);
    ini.writeString(Section, QStringLiteral("edhyjsr"), rules.sharePer.trimmed());
    ini.sync();
}

double pointsrules::yuanPerPoint(const Rules &rules) { return valueOf(rules.yuanPerPoint); }
double pointsrules::bonusPoints(const Rules &rules) { return valueOf(rules.bonus); }
double pointsrules::sharePer(const Rules &rules) { return valueOf(rules.sharePer); }
