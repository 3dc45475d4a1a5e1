// Workbooks made at test time: through libxlsxwriter as the program's exports make them, and
// by hand from the package's XML parts (what libxlsxwriter never writes: the 1904 date
// system, inline strings, cells without their reference).
#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace workbooks {

// One worksheet: each value goes in as it is (text, number, bool); a QDate goes in as a
// date-formatted number. An invalid QVariant leaves the cell empty.
bool write(const QString &path, const QList<QVariantList> &rows);

// A package of the given parts (name → XML text).
bool writePackage(const QString &path, const QList<std::pair<QString, QByteArray>> &parts);

}
