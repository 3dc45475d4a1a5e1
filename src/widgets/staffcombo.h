// The handler box of the entry and query panels: "超级用户" and the display name of every
// staff account, showing the operator, and locked to him when he may not record another
// handler.
#pragma once
#include <QComboBox>

class StaffCombo : public QComboBox {
    Q_OBJECT
public:
    explicit StaffCombo(QWidget *parent = nullptr);

    // "超级用户" followed by every userinfo.userName in the order the accounts were added.
    static QStringList staffNames();
    // Fills the list anew and shows the operator; locked: the box cannot be changed.
    void reload(const QString &operatorName, bool locked);
    // Fills the list anew; the text typed stays.
    void reload();
    QString handler() const { return currentText().trimmed(); }
};
