// Bill numbers of the system's own form: the date "yyyyMMdd", a daily sequence of four digits
// from "0001" and one capital letter (sales bills and purchase bills number apart).
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

namespace billnumbers {

// The largest number of the day in the system's form stored in the bill number column (单据号)
// of the tables, compared as text; empty when the day has none. Numbers of the day in another
// form are passed over.
QString largestOfDay(const QDate &day, const QStringList &tables);

}
