// The mass SMS window's sending, balance, common texts and gateway account.
#include "messaging/UQFDX.h"
#include "ui_UQFDX.h"

#include "core/startup.h"
#include "messaging/SDKService.h"
#include "messaging/UCYDX.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "platform/smsgateway.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

namespace {

const QString Sending = QStringLiteral("    正在发送中，请耐心等待结果,无需重新点击\"发送短信\"按钮");
const QString CheckNetwork = QStringLiteral("请检查网络连接！");
// What the database holds of a common text.
constexpr int CommonTextLength = 255;

} // namespace

// Returns true only when call came back without throwing. Callers fill their result code inside
// the lambda, so they must not use it after false. Exceptions other than the two caught here pass
// on to the caller.
bool TFrmQFDX::gatewayCall(const std::function<void()> &call)
{
    try {
        call();
        return true;
    } catch (const smsgateway::NotSetUp &e) {
        ui::showMessage(e.text(), QString(), this);
    } catch (const soap::Error &e) {
        // The details of the failure go to the log, while the user gets only the general network
        // message.
        qWarning("SMS gateway: %s", qPrintable(e.text()));
        ui::showMessage(CheckNetwork, QString(), this);
    }
    return false;
}

// The gateway's results and the send checks are plain notices, captioned with the program's
// title; the window's other messages say "提示".
void TFrmQFDX::notify(const QString &text) { ui::showMessage(text, startup::programTitle(), this); }

void TFrmQFDX::ShowSmsResult(int code) { notify(massms::resultText(code)); }

void TFrmQFDX::Btn_Send_SmsClick()
{
    const QString content = ui->Edt_Sms_Cont->toPlainText();
    const QString signature = ui->Edqm->text().trimmed();
    if (content.trimmed().isEmpty()) {
        notify(QStringLiteral("请输入要发送的短信内容!"));
        return;
    }
    if (signature.isEmpty()) {
        notify(QStringLiteral("请输入签名(公司名称)!"));
        return;
    }
    // Read from the box and not from m_lists, so numbers typed by hand are sent to as well.
    const QStringList numbers = massms::splitNumbers(ui->Edt_Sms_Phone->toPlainText());
    if (numbers.isEmpty()) {
        notify(QStringLiteral("请输入要发送短信的手机号!"));
        return;
    }
    // Counts bytes and not characters: in GBK a Chinese character takes two and an ASCII one takes
    // one, so "会员ab" counts 6. Content and signature share the one limit.
    if (massms::gbkLength(content + signature) > massms::MaxBytes) {
        notify(QStringLiteral("短信长度(内容+签名)不能超过500字!"));
        return;
    }
    massms::Send send;
    send.serial = ui->Edt_SN->text().trimmed();
    send.message = massms::messageText(signature, content);
    const QString timeText = ui->TTIME->time().toString(QStringLiteral("HH:mm:ss"));
    // Set only for a timed send; otherwise scheduledAt keeps its default value, and that is also
    // what the log line receives.
    if (ui->RGIFgsfs1->isChecked())
        send.scheduledAt = QDateTime(ui->TDate->date(), ui->TTIME->time());
    int code = 0;
    ui->Lzt->setText(Sending);
    // The callback adds a log line for each batch reported to it. Lines already added stay in the
    // list when a later batch throws, so the user can see how far the sending got.
    const bool done = gatewayCall([&] {
        code = massms::sendInBatches(numbers, send, [&](const massms::Batch &batch) {
            ui->ListBox_SendSms_Msg->addItem(massms::logLine(batch, send.scheduledAt, timeText, Clock::now().time()));
            ui->Lzt->setText(Sending);
        });
    });
    // Reset before the result is looked at, so the "sending" text disappears after a failure too.
    ui->Lzt->setText(QStringLiteral("    "));
    if (!done)
        return;
    ShowSmsResult(code);
    // The signature is kept for the next send.
    db::Transaction t;
    // Updates the account row if there is one and otherwise creates a row holding just the
    // signature. This is reached whatever code the gateway returned, as long as the call itself
    // did not fail.
    const QVariant id = db::scalar(QStringLiteral("SELECT ID FROM dxzc ORDER BY ID LIMIT 1"));
    if (id.isValid() && !id.isNull())
        db::exec(QStringLiteral("UPDATE dxzc SET 签名 = ? WHERE ID = ?"), {signature, id});
    else
        db::exec(QStringLiteral("INSERT INTO dxzc (签名) VALUES (?)"), {signature});
    t.commit();
}

void TFrmQFDX::Btn_BalanceClick()
{
    QString balance;
    int code = 0;
    if (!gatewayCall([&] { code = smsgateway::GetBalance(ui->Edt_SN->text().trimmed(), balance); }))
        return;
    // Only code 1 means that balance was filled in; any other code is shown as a result text.
    if (code == 1)
        ui::showMessage(balance + QStringLiteral(" 元"), QString(), this);
    else
        ShowSmsResult(code);
}

void TFrmQFDX::BtnEditCKClick()
{
    const QString picked = TFrmCYDX::pick(this);
    // An empty answer means the window was closed without a choice, so the message being written
    // stays.
    if (!picked.isEmpty())
        ui->Edt_Sms_Cont->setPlainText(picked);
}

void TFrmQFDX::cButton_inClick()
{
    const QString text = ui->Edt_Sms_Cont->toPlainText().trimmed();
    if (text.isEmpty()) {
        ui::showMessage(QStringLiteral("短信内容不能为空！"), QString(), this);
        return;
    }
    // The message box is limited to 500 in the constructor, more than the table holds, so a text
    // fit for sending may still be too long to keep.
    if (!textlimit::fits(text, CommonTextLength)) {
        ui::showMessage(QStringLiteral("常用短信不能超过%1个字！").arg(CommonTextLength), QString(), this);
        return;
    }
    // Goes into the table TFrmCYDX lists, and shows there at its next opening because that window
    // reloads each time.
    db::exec(QStringLiteral("INSERT INTO cydx (短信内容) VALUES (?)"), {text});
    ui::showMessage(QStringLiteral("增加成功！"), QString(), this);
}

void TFrmQFDX::Btn_RegClick()
{
    const QString serial = ui->Edt_SN->text().trimmed();
    const QString password = ui->Edt_SN_PWD->text().trimmed();
    if (serial.isEmpty() || password.isEmpty()) {
        ui::showMessage(QStringLiteral("请填写卡号和密码！"), QString(), this);
        return;
    }
    // The boxes are checked in this order, and the first empty one gets the message and the focus.
    // The postcode is left out because it has a default.
    const QList<QPair<QLineEdit *, QString>> required{
        {ui->Edt_EntName, QStringLiteral("请填写企业名称")}, {ui->Edt_LinkName, QStringLiteral("请填写联系人")},
        {ui->Edt_LinkPhone, QStringLiteral("请填写电话")},   {ui->Edt_LinkMobile, QStringLiteral("请填写手机")},
        {ui->Edt_Email, QStringLiteral("请填写电子邮件")},   {ui->Edt_Address, QStringLiteral("请填写地址")}};
    for (const auto &[box, message] : required)
        if (box->text().trimmed().isEmpty()) {
            ui::showMessage(message, QString(), this);
            box->setFocus();
            return;
        }
    // The default is written into the box itself, so the saving and the registration below both
    // pick it up.
    if (ui->Edt_PostCode->text().trimmed().isEmpty())
        ui->Edt_PostCode->setText(QStringLiteral("100000"));

    // The details are complete: the account and the details are kept, the account's row
    // replaced in one go.
    {
        db::Transaction t;
        // Only the row with the lowest ID is replaced. Delete and insert share a transaction, so a
        // failed insert does not leave the account missing.
        db::exec(QStringLiteral("DELETE FROM dxzc WHERE ID = (SELECT ID FROM dxzc ORDER BY ID LIMIT 1)"));
        db::exec(QStringLiteral("INSERT INTO dxzc (序列号, 密码) VALUES (?, ?)"), {serial, password});
        t.commit();
    }
    // Saved before the gateway is called, so what was typed survives a failed registration and is
    // there at the next opening.
    IniFile ini;
    for (QLineEdit *box : {ui->Edt_EntName, ui->Edt_LinkName, ui->Edt_LinkPhone, ui->Edt_LinkMobile, ui->Edt_Email,
                           ui->Edt_Address, ui->Edt_PostCode})
        ini.writeString(QStringLiteral("dx"), box->objectName(), box->text());
    ini.sync();

    const auto text = [](QLineEdit *box) { return box->text().trimmed(); };
    int code = 0;
    if (!gatewayCall([&] {
            code = smsgateway::Register(serial, password, text(ui->Edt_EntName), text(ui->Edt_LinkName),
                                        text(ui->Edt_LinkPhone), text(ui->Edt_LinkMobile), text(ui->Edt_Email),
                                        text(ui->Edt_LinkPhone), text(ui->Edt_Address), text(ui->Edt_PostCode));
        }))
        return;
    ShowSmsResult(code);
    // The panel closes once the gateway has answered, whatever the code. After a failed call the
    // return above leaves it open, ready for another try.
    ui->plxx->hide();
}

void TFrmQFDX::btzxClick()
{
    int code = 0;
    if (gatewayCall([&] { code = smsgateway::UnRegister(ui->Edt_SN->text().trimmed()); }))
        ShowSmsResult(code);
}

void TFrmQFDX::Btn_UnRegClick()
{
    int code = 0;
    if (gatewayCall([&] {
            const SDKServicePortType client = CreateSmsServiceProxy(false);
            // logout gets the serial without its first character, so "X123" is passed as "123";
            // the other gateway calls in this class pass it whole. The key is the one FormShow
            // read from the settings.
            code = client.logout(ui->Edt_SN->text().trimmed().mid(1), ui->key->text());
        }))
        ShowSmsResult(code);
}
