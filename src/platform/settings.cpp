/*
 * Reads and writes one ini file through QSettings, finding sections and keys whatever their case.
 * The typed reads go through readString and the typed writes through writeString, and both resolve
 * the name with storedKey first, so values are stored as text. Writes may stay pending in
 * QSettings until sync or the destructor. The file's permissions are narrowed to its owner at
 * open, after sync and at destruction.
 */
#include "platform/settings.h"

#include "platform/numbers.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QFileInfo>

IniFile::IniFile() : IniFile(ProgramFolder::file(QStringLiteral("filename.ini"))) {}

namespace {
// Does nothing while the file does not exist, so a new file gets its permissions only from a call
// made after it is written.
void ownerOnly(const QString &path)
{
    const QFileDevice::Permissions only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFileInfo::exists(path) && QFile::permissions(path) != only)
        QFile::setPermissions(path, only);
}
}

void IniFile::protectProgramFile() { ownerOnly(ProgramFolder::file(QStringLiteral("filename.ini"))); }

// m_existed is taken once and stays false after this object creates the file, so writeIfChanged
// goes on writing every value it is given for the object's whole life.
IniFile::IniFile(const QString &path)
    : m_path(path), m_existed(QFileInfo::exists(path)),
      m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    ownerOnly(m_path);
}

IniFile::~IniFile()
{
    // Destroying QSettings writes what is pending, so it must come before the permissions are set;
    // otherwise a file created by that write would keep its default ones.
    m_settings.reset();
    ownerOnly(m_path);
}

// With [sys] gxjk in the file, Sys and GXJK give sys/gxjk, so a write updates that entry instead
// of adding a second one in another spelling. The first match wins.
QString IniFile::storedKey(const QString &section, const QString &key) const
{
    QString group = section;
    const QStringList groups = m_settings->childGroups();
    for (const QString &g : groups)
        if (g.compare(section, Qt::CaseInsensitive) == 0) {
            group = g;
            break;
        }
    QString name = key;
    m_settings->beginGroup(group);
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    for (const QString &k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            name = k;
            break;
        }
    return group + QLatin1Char('/') + name;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return m_settings->contains(storedKey(section, key));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const QVariant v = m_settings->value(storedKey(section, key));
    if (!v.isValid())
        return def;
    // A value with commas comes back as a list; it was one text when written.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key).trimmed();
    if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key reads as empty text, which fails to convert just as 12.5 does, and both give
    // def.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    const auto v = Numbers::parse(readString(section, key));
    return v ? *v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(storedKey(section, key), value);
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, Numbers::plainText(value)); // read back by readFloat as it was
}

bool IniFile::writeIfChanged(const QString &section, const QString &key, const QString &value)
{
    if (m_existed && hasKey(section, key) && readString(section, key) == value)
        return false;
    writeString(section, key, value);
    return true;
}

bool IniFile::writeIfChanged(const QString &section, const QString &key, bool value)
{
    // The default passed is the opposite of value, so a stored text that is no boolean counts as
    // different: for true, a stored yes reads as false and is replaced by 1.
    if (m_existed && hasKey(section, key) && readBool(section, key, !value) == value)
        return false;
    writeBool(section, key, value);
    return true;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    m_settings->remove(storedKey(section, key));
}

void IniFile::sync()
{
    m_settings->sync();
    ownerOnly(m_path);
}
