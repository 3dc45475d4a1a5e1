/*
 * Refills an editable box from the accounts while keeping the shown text apart from the list, so a
 * name without an account still shows.
 */
#include "widgets/staffcombo.h"

#include "platform/database.h"

StaffCombo::StaffCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

QStringList StaffCombo::staffNames()
{
    QStringList out{QStringLiteral("超级用户")};
    QSqlQuery q = db::exec(QStringLiteral("SELECT userName FROM userinfo ORDER BY rowid"));
    while (q.next())
        if (!q.value(0).isNull())
            out << q.value(0).toString();
    return out;
}

void StaffCombo::reload()
{
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(staffNames());
    // addItems() selects the first entry of an empty box; -1 undoes that before the text is put
    // back.
    setCurrentIndex(-1);
    setEditText(text);
}

void StaffCombo::reload(const QString &operatorName, bool locked)
{
    reload();
    const int i = findText(operatorName);
    if (i >= 0)
        setCurrentIndex(i);
    setEditText(operatorName);
    setEnabled(!locked);
}
