// What a combo box's list holds, for comparing with what a test expects.
#pragma once
#include <QComboBox>
#include <QStringList>

// The entries of the box's list, in order.
inline QStringList comboItems(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
