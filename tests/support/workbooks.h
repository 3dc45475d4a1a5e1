// Workbooks made at test time: through libxlsxwriter as the program's exports make them, and
// by hand from the package's XML parts (what libxlsxwriter never writes: the 1904 date
// system, inline strings, cells without their reference).
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace workbooks {

// One worksheet: each value goes in as it is (text, number, bool); a QDate goes in as a
// date-formatted number. An invalid QVariant leaves the cell empty.
bool write(const QString &path, const QList<QVariantList> &rows);

// A package of the given parts (name → XML text).
bool writePackage(const QString &path, const QList<std::pair<QString, QByteArray>> &parts);

// A package of the given parts and one more, `bombName`, that inflates to `head`, then
// `piece` `times` over, then `tail`, while the file holds each of them compressed once (a
// deflate bomb: 1 MiB of one character 8,192 times over is 8 GiB in a file of about 8 MB).
bool writeBomb(const QString &path, const QList<std::pair<QString, QByteArray>> &parts, const QString &bombName,
               const QByteArray &head, const QByteArray &piece, quint64 times, const QByteArray &tail);

// The parts of a workbook whose first sheet is `sheet` (the XML inside <sheetData>), with
// the shared texts given.
QList<std::pair<QString, QByteArray>> sheetParts(const QByteArray &sheetData, const QStringList &shared = {});

// The titles row of a goods workbook, taken from the shared texts GoodsTitles.
extern const QByteArray GoodsTitlesRow;
extern const QStringList GoodsTitles;
// A goods workbook whose first `sound` rows under its titles are whole, followed by a row that
// no workbook may hold (one cell given twice): damage an import finds only part-way through.
bool writeDamagedBelow(const QString &path, int sound);

}
