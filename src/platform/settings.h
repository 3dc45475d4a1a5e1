// filename.ini beside the program: sections and keys looked up without regard to case,
// booleans written "1"/"0", and a save that writes only what changed.
#pragma once
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

class IniFile {
public:
    // The program's settings file, or another ini file (column layouts, tests).
    IniFile();
    explicit IniFile(const QString &path);
    // Writes what is pending. The file (filename.ini holds the payment keys) is readable
    // and writable by its owner only, from the first open and after every write.
    ~IniFile();

    // Makes the program's filename.ini owner-only, as every open of it does. The start calls it
    // before anything else, so the file is never left readable by others while the program runs.
    static void protectProgramFile();

    QString path() const { return m_path; }
    // Whether the file existed when this object was made (a new file gets every key).
    bool existedAtOpen() const { return m_existed; }

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    double readFloat(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeFloat(const QString &section, const QString &key, double value);

    // Writes the value only when it differs from the stored one, or when the file did
    // not exist at open. Returns whether it wrote.
    bool writeIfChanged(const QString &section, const QString &key, const QString &value);
    bool writeIfChanged(const QString &section, const QString &key, bool value);

    void deleteKey(const QString &section, const QString &key);
    void sync();

private:
    // The stored spelling of section/key, or the given one when absent.
    QString storedKey(const QString &section, const QString &key) const;
    QString m_path;
    bool m_existed = false;
    std::unique_ptr<QSettings> m_settings;
};
