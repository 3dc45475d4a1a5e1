// The report templates as the project ships them (templates/ in the source tree), for tests
// that print: never the build's program folder, whose copies a shop may have changed in the
// designer.
#pragma once
#include <QDir>
#include <QFile>
#include <QStringList>

inline QString shippedTemplate(const QString &name)
{
    return QDir(QStringLiteral(SHOPMANAGE_TEMPLATES)).filePath(name);
}

// Copies the named shipped templates, or all of them when none is named, into a folder (a
// test's program folder). False when one is missing or does not copy.
inline bool copyShippedTemplates(const QString &folder, QStringList names = {})
{
    const QDir from(QStringLiteral(SHOPMANAGE_TEMPLATES));
    if (names.isEmpty())
        names = from.entryList({QStringLiteral("*.chm")}, QDir::Files);
    bool copied = !names.isEmpty();
    for (const QString &name : names) {
        const QString to = QDir(folder).filePath(name);
        QFile::remove(to);
        copied = QFile::copy(from.filePath(name), to) && copied;
    }
    return copied;
}
