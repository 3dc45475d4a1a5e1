// Mass SMS: members or partners filtered into a list, their mobiles ticked into a phone
// list, one text sent to them through the SMS gateway at once or at a set time, with the
// account's balance, registration and release.
#pragma once
#include "messaging/massms.h"

#include <QDialog>
#include <QVariantList>
#include <memory>

namespace Ui {
class TFrmQFDX;
}

class TFrmQFDX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmQFDX(QWidget *parent = nullptr);
    ~TFrmQFDX() override;

    const Ui::TFrmQFDX &form() const { return *ui; }

    // Shows the window modally over `parent` (the one instance, made on first use).
    static void open(QWidget *parent);

    void FormShow();
    // The recipient filter (0 "所有会员" … 4 "按其他人员") and its sub-choice.
    void chooseFilter(int filter);
    void chooseSub(int sub);
    int filter() const;
    int sub() const;
    // Loads the list of the filter, sub-choice and month box; false when the box holds
    // no usable number (nothing loaded).
    bool loadList();

    void DBKHCellClick(int row);
    void btnqbhqClick();
    void Btn_Send_SmsClick();
    void Btn_BalanceClick();
    void BtnEditCKClick();
    void cButton_inClick();
    void Btn_RegClick();
    void btzxClick();
    void Btn_UnRegClick();
    void ShowSmsResult(int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMonthBox(const QStringList &items, const QString &current, const QString &before, const QString &after);
    void clearSelection();
    void runList(const QString &sql, const QVariantList &values);
    void showLists();
    void takeLists();
    bool partners() const { return filter() == 4; }
    QString table() const;
    QString keyField() const;
    // Runs a gateway call, showing "请检查网络连接！" (or that the gateway is not set up)
    // when it fails; false then.
    bool gatewayCall(const std::function<void()> &call);
    // A plain notice: the program's title as its caption.
    void notify(const QString &text);

    std::unique_ptr<Ui::TFrmQFDX> ui;
    massms::PhoneLists m_lists;
    QString m_listSql;
    QVariantList m_listValues;
    bool m_building = false;
};
