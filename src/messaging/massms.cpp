/*
 * Prepares, sends and words mass text messages. PhoneLists keeps two ordered lists, each with a
 * hash of how often a number occurs in it, and every change has to touch a list and its hash
 * together. setTexts() rebuilds both from plain text, while collect() and release() move single
 * numbers as rows are ticked and unticked. sendInBatches() expects numbers already split and a
 * finished message, and hands each Batch to its callback, for which logLine() gives the wording.
 * resultText() turns the codes into text for the operator.
 */
#include "messaging/massms.h"

#include "platform/clock.h"
#include "platform/smsgateway.h"

#include <QRegularExpression>
#include <QStringEncoder>

QString massms::resultText(int code)
{
    static const QHash<int, QString> texts{
        {1, QStringLiteral("成功!")},
        {0, QStringLiteral("失败!")},
        {2, QStringLiteral("服务器返回:重复登录，如在同一TCP/IP连接中连续两次以上请求登录")},
        {3, QStringLiteral("服务器返回:连接过多，指单个节点要求同时建立的连接数过多")},
        {4, QStringLiteral("服务器返回:参数格式错，指命令中参数值与参数类型不符或与协议规定的范围不符")},
        {7, QStringLiteral("服务器返回:消息ID错")},
        {8, QStringLiteral("服务器返回:信息长度错")},
        {9, QStringLiteral("服务器返回:指令操作失败")},
        {10, QStringLiteral("服务器返回:客户端注册失败")},
        {11, QStringLiteral("服务器返回:企业信息注册失败")},
        {12, QStringLiteral("服务器返回:查询余额失败")},
        {13, QStringLiteral("服务器返回:充值失败")},
        {14, QStringLiteral("服务器返回:手机转移失败")},
        {15, QStringLiteral("服务器返回:手机扩展转移失败")},
        {16, QStringLiteral("服务器返回:取消转移失败")},
        {17, QStringLiteral("服务器返回:发送信息失败")},
        {18, QStringLiteral("服务器返回:发送定时信息失败 序列号非法或者余额不足")},
        {19, QStringLiteral("服务器返回:接收短信失败")},
        {20, QStringLiteral("服务器返回:审核失败")},
        {21, QStringLiteral("服务器返回:审核失败")},
        {22, QStringLiteral("服务器返回:注销失败")},
        {23, QStringLiteral("服务器返回:注册号码不存在")},
        {24, QStringLiteral("服务器返回:注册号码未注册")},
        {25, QStringLiteral("服务器返回:注册号码密码修改失败")},
        {26, QStringLiteral("服务器返回:获取代理信息错误")},
        {27, QStringLiteral("服务器返回:查询单条短信费用错误码")},
        {100, QStringLiteral("序列号码为空或无效")},
        {101, QStringLiteral("网络故障")},
        {102, QStringLiteral("其它故障")},
        {103, QStringLiteral("注册企业基本信息失败，当软件注册号码注册成功,但整体还是失败，要重新注册")},
        {104, QStringLiteral("注册信息填写不完整")},
        {105, QStringLiteral("参数指针为空")},
        {106, QStringLiteral("卡号或密码为空或无效")},
        {107, QStringLiteral("手机号码为空或分割无效")},
        {108, QStringLiteral("手机号码分割符号不正确")},
        {109, QStringLiteral("部分手机号码不正确，已删除，其余手机号码被发送")},
        {110, QStringLiteral("短信内容为空或超长（70个汉字）")},
        {111, QStringLiteral("附加号码过长（8位）")},
        {112, QStringLiteral("定时时间为空或格式不正确")},
        {113, QStringLiteral("定时时间为空或格式不正确")},
        {114, QStringLiteral("得到标识错误")},
        {122, QStringLiteral("接口调用异常")},
        {125, QStringLiteral("初始化通讯SOCKET失败")},
        {126, QStringLiteral("获取响应值失败")},
        {201, QStringLiteral("计费失败，请充值")},
        {999, QStringLiteral("函数调用频率过快")},
        {-1, QStringLiteral("加载 EUCPComm.DLL 动态库失败")},
    };
    // A code not in the table still gets a text with its number, so 5 reads "其它错误值: 5".
    const auto it = texts.find(code);
    return it != texts.end() ? *it : QStringLiteral("其它错误值: ") + QString::number(code);
}

// Every separator becomes a comma first, so "a， b" turns into "a,,b" and the empty piece is
// dropped. Line breaks count as blanks too, which lets the output of phonesText() be read back
// unchanged. Repeated numbers are kept and lengths are not checked.
QStringList massms::splitNumbers(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("，"), QStringLiteral(","));
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    t.replace(blanks, QStringLiteral(","));
    QStringList out;
    for (const QString &n : t.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << n;
    return out;
}

int massms::gbkLength(const QString &text)
{
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(text);
    return int(bytes.size());
}

// Only the signature is trimmed; the content goes out as typed. The two brackets take 4 more bytes
// in GBK.
QString massms::messageText(const QString &signature, const QString &content)
{
    return QStringLiteral("【") + signature.trimmed() + QStringLiteral("】") + content;
}

// ---- phone lists ----------------------------------------------------------------------------

QString massms::PhoneLists::phonesText() const
{
    QString text;
    // Room for 11 digits and a two-character separator, with one to spare, so a long list is built
    // without repeated reallocation.
    text.reserve(m_phones.size() * 14);
    for (qsizetype i = 0; i < m_phones.size(); ++i) {
        // The break falls before the numbers at index 10, 20 and so on, and the comma stays at the
        // end of the line before.
        if (i > 0)
            text += i % 10 == 0 ? QStringLiteral(",\n") : QStringLiteral(", ");
        text += m_phones[i];
    }
    return text;
}

void massms::PhoneLists::clear()
{
    m_phones.clear();
    m_duplicates.clear();
    m_phoneCount.clear();
    m_duplicateCount.clear();
}

// Starts from empty counts because the loops only add to them. The texts are taken as they stand:
// a number written twice in the phone text stays there twice with a count of 2, and isMobile() is
// not applied.
void massms::PhoneLists::setTexts(const QString &phones, const QString &duplicates)
{
    clear();
    m_phones = splitNumbers(phones);
    m_duplicates = splitNumbers(duplicates);
    for (const QString &n : std::as_const(m_phones))
        ++m_phoneCount[n];
    for (const QString &n : std::as_const(m_duplicates))
        ++m_duplicateCount[n];
}

bool massms::PhoneLists::collect(const QString &mobile)
{
    if (!isMobile(mobile))
        return false;
    const QString n = mobile.trimmed();
    // Only the phone list decides, so a number ticked three times stands once in the phone list
    // and twice among the duplicates. The hash keeps this quick where searching the list would
    // slow down with its length.
    if (m_phoneCount.contains(n)) {
        m_duplicates << n;
        ++m_duplicateCount[n];
    } else {
        m_phones << n;
        m_phoneCount.insert(n, 1);
    }
    return true;
}

void massms::PhoneLists::reserve(qsizetype numbers)
{
    m_phones.reserve(numbers);
    m_phoneCount.reserve(numbers);
}

void massms::PhoneLists::removeOne(QStringList &list, QHash<QString, int> &counts, const QString &n)
{
    // The last occurrence: the one a later tick added.
    const qsizetype at = list.lastIndexOf(n);
    if (at < 0)
        return;
    list.removeAt(at);
    // The entry must go when it reaches zero: collect() asks contains(), and a leftover 0 would
    // send the next tick of this number to the duplicates.
    if (--counts[n] <= 0)
        counts.remove(n);
}

// Undoes collect() in reverse. After three ticks the first two releases empty the duplicates and
// only the third takes the number off the phone list. A number in neither list changes nothing.
void massms::PhoneLists::release(const QString &mobile)
{
    if (!isMobile(mobile))
        return;
    const QString n = mobile.trimmed();
    if (m_duplicateCount.value(n) > 0)
        removeOne(m_duplicates, m_duplicateCount, n);
    else
        removeOne(m_phones, m_phoneCount, n);
}

// ---- sending ----------------------------------------------------------------------------------

int massms::sendInBatches(const QStringList &numbers, const Send &send, const std::function<void(const Batch &)> &sent)
{
    int result = 1;
    const QString time = send.scheduledAt.isValid() ? sendTimeText(send.scheduledAt) : QString();
    // 450 numbers go out as 200, 200 and 50, with a pause after the last batch as well. A failed
    // batch does not stop the later ones. With no numbers the loop is skipped, the callback is not
    // called and the result is 1.
    for (qsizetype from = 0; from < numbers.size(); from += BatchSize) {
        Batch batch;
        batch.numbers = numbers.mid(from, BatchSize);
        const QString mobiles = batch.numbers.join(QLatin1Char(','));
        batch.code = send.scheduledAt.isValid() ? smsgateway::SendScheSMS(send.serial, mobiles, send.message, time)
                                                : smsgateway::SendSMS(send.serial, mobiles, send.message, QStringLiteral("5"));
        // The first failure is the one reported: a later success does not hide it.
        if (batch.code != 1 && result == 1)
            result = batch.code;
        // Told before the pause, so the caller can show the line of this batch without waiting out
        // the second.
        sent(batch);
        Clock::sleep(1000);
    }
    return result;
}

QString massms::logLine(const Batch &batch, const QDateTime &scheduledAt, const QString &scheduledTimeText, const QTime &now)
{
    QString line = batch.code == 1 ? QStringLiteral("发送成功 :  ") : QStringLiteral("发送失败 :  ");
    line += batch.numbers.join(QLatin1Char(','));
    // A scheduled line shows the date from scheduledAt but the time as the caller's own text;
    // `now` is used only for messages sent at once.
    if (scheduledAt.isValid())
        return line + QStringLiteral(" :定时发送时间") + scheduledAt.date().toString(QStringLiteral("yyyy-MM-dd")) +
               QLatin1Char(' ') + scheduledTimeText;
    return line + QStringLiteral(" : ") + now.toString(QStringLiteral("HH:mm:ss"));
}

// Every part is zero-padded and there are no separators, so 08:07:09 ends the text as 080709.
QString massms::sendTimeText(const QDateTime &at) { return at.toString(QStringLiteral("yyyyMMddHHmmss")); }
