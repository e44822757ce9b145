#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Where the program keeps its files: the alias file and the settings file in the config folder
// (~/.config/velmor, moved by XDG_CONFIG_HOME), the demo database in the data folder.
namespace ConfigPaths {
QString configDir();
QString aliasFile();
QString settingsFile();
QString dataDir();
} // namespace ConfigPaths

// A line of a configuration file that could not be used.
struct ConfigProblem {
    QString file;
    int line = 0; // 0: the file as a whole
    QString text;
    QString describe() const; // "<file>, line <n>: <text>"
};

// One configured database: driver name and parameter lines ("SERVER NAME=..."), in written order.
struct AliasDef {
    QString name;
    QString driver;
    QStringList params;
};

// The alias file: one [section] per alias, DRIVER= and the alias's parameter lines.
class Aliases {
public:
    // Reads the file; a missing file is no problem (no aliases). Bad lines are skipped and
    // reported, so the program can still start.
    QVector<ConfigProblem> load(const QString& path);
    void save(const QString& path) const; // throws AppError when the file cannot be written

    QStringList names() const; // every alias, sorted without regard to case
    const AliasDef* find(const QString& name) const; // letter case ignored
    void set(const AliasDef& alias);                 // adds or replaces
    bool isEmpty() const { return m_aliases.isEmpty(); }

private:
    QVector<AliasDef> m_aliases;
};

// The settings file: key=value lines.
struct Settings {
    QString ibDefaultPassword = QStringLiteral("plumcider");
    QString debugSqlDir;
    QString textEncoding = QStringLiteral("Windows-1250");
    QString language = QStringLiteral("auto"); // auto (the system's), hu or en

    QVector<ConfigProblem> load(const QString& path); // missing file: defaults
    void save(const QString& path) const;             // owner-only permissions (it holds a password)
};

// Writes a file of the config folder all or nothing: the old file stays unless every byte of the
// new one was written, and the new one is owner-only from its first byte. Throws AppError naming
// the file and the system's reason ("No space left on device").
void writeConfigFile(const QString& path, const QByteArray& data);
// Creates a missing folder owner-only; the existing config folder is made owner-only.
void ensureOwnerOnlyFolder(const QString& dir);

// The value of the first parameter line "NAME=value" whose name matches (case ignored), or "".
QString paramValue(const QStringList& params, const QString& name);
// Sets or adds a parameter line.
void setParamValue(QStringList& params, const QString& name, const QString& value);
