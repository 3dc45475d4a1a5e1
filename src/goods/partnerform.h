// The partner's fields in their three groups ("必填内容", "单据打印内容（选填内容）",
// "其他选填内容"), shared by the party dialog and the main window's people page.
#pragma once
#include "goods/partners.h"

#include <QWidget>
#include <memory>

namespace Ui {
class PartnerForm;
}

class PartnerForm : public QWidget {
    Q_OBJECT
public:
    explicit PartnerForm(QWidget *parent = nullptr);
    ~PartnerForm() override;

    const Ui::PartnerForm &form() const { return *ui; }

    // The line edits and memos (not the combo boxes).
    QList<QWidget *> textControls() const;
    // Every input control, with the line edits inside the combo boxes.
    QList<QWidget *> inputControls() const;
    void clearTexts();
    void clearChoices();
    // The fields as typed (member flag false: the form has no tick).
    partners::Partner partner() const;
    // Shows a partner's fields (trimmed).
    void showPartner(const partners::Partner &partner);
    // The three captions that name the kind of partner.
    void setWord(const QString &nameLabel, const QString &word);

private:
    std::unique_ptr<Ui::PartnerForm> ui;
};
