/*
 * Finds the program's configuration and data folders, and reads and writes its two text files, the
 * database aliases and the settings. Loading takes the trimmed lines from readLines and collects
 * problems with their line numbers instead of stopping at the first. Saving builds the whole text
 * in memory and hands it to writeConfigFile, which replaces the file in one step or throws. The
 * last two functions read and change single entries in lists of NAME=value lines, the form in
 * which aliases keep their parameters.
 */
#include "engine/configfiles.h"

#include "common/durablefile.h"
#include "common/language.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <cerrno>
#include <cstring>

namespace ConfigPaths {
QString configDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmor");
}
QString aliasFile() { return configDir() + QStringLiteral("/aliases.conf"); }
QString settingsFile() { return configDir() + QStringLiteral("/velmor.conf"); }
QString dataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmor");
}
} // namespace ConfigPaths

QString ConfigProblem::describe() const {
    if (line <= 0)
        return QStringLiteral("%1: %2").arg(file, text);
    return QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(text);
}

namespace {
struct RawLine {
    int number;
    QString text;
};

// Reads a UTF-8 text file into trimmed lines, leaving out blanks and comments.
bool readLines(const QString& path, QVector<RawLine>& lines, QVector<ConfigProblem>& problems) {
    QFile f(path);
    // A missing file is not a problem: the caller gets no lines and an empty problem list.
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        problems.push_back({path, 0, QStringLiteral("cannot be read: %1").arg(f.errorString())});
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int n = 0;
    while (!in.atEnd()) {
        // Counted before blanks and comments are left out, so that the number matches what an
        // editor shows.
        ++n;
        const QString t = in.readLine().trimmed();
        // A comment takes a whole line; a # or ; further on belongs to the value.
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';')))
            continue;
        lines.push_back({n, t});
    }
    return true;
}

[[noreturn]] void writeFailed(const QString& path, const QString& reason) {
    throw FileError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// What the system said: the failing call's errno when Qt's text says nothing, and never the
// name of the temporary file the user did not ask for.
QString systemReason(const QSaveFile& f, const QString& path, int err) {
    QString reason = f.errorString();
    // Cuts the text up to the last colon when the file's name stands before it: "aliases.conf.x:
    // No space left" becomes "No space left". Other texts with a colon are kept whole.
    const qsizetype colon = reason.lastIndexOf(QStringLiteral(": "));
    if (colon >= 0 && reason.left(colon).contains(QFileInfo(path).fileName()))
        reason = reason.mid(colon + 2);
    // Qt's "Unknown error" comes in the chosen language: compared with Qt's own text for it.
    if (reason.isEmpty() || reason == QLatin1String("Unknown error") || reason == QFile().errorString())
        reason =
            err ? QString::fromLocal8Bit(strerror(err)) : QStringLiteral("the file could not be written");
    return reason;
}

} // namespace

void ensureOwnerOnlyFolder(const QString& dir) {
    const QFileInfo info(dir);
    if (!info.exists()) {
        // Missing parent folders get the default permissions; the last folder alone is made
        // owner-only. A failing mkdir is accepted when the folder is there afterwards, as when
        // another process made it in between.
        QDir().mkpath(info.absolutePath());
        // Created owner-only: no moment in which others may look in.
        if (!QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(dir).isDir())
            writeFailed(dir, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // Our own folder is tightened when an older version left it open; any other folder a file
    // is saved in is the user's business.
    if (QFileInfo(dir).absoluteFilePath() == QFileInfo(ConfigPaths::configDir()).absoluteFilePath())
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void writeConfigFile(const QString& path, const QByteArray& data) {
    ensureOwnerOnlyFolder(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // Cancelling is asked for while the temporary file is open; after a failed open or commit
    // there is nothing left to cancel.
    auto fail = [&](bool cancel) {
        // Copied before anything else, because the calls below may change errno.
        const int err = errno;
        const QString reason = systemReason(f, path, err);
        if (cancel)
            f.cancelWriting();
        writeFailed(path, reason);
    };
    // Cleared so that the error of an earlier, unrelated call is not reported as the reason.
    errno = 0;
    if (!f.open(QIODevice::WriteOnly))
        fail(false);
    // Owner-only before the first byte: a password never stands in a file others may read.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(true);
    // A short write must not reach the file: nothing is committed unless every byte went out.
    if (f.write(data) != data.size() || !f.flush())
        fail(true);
    // QSaveFile syncs the new file before its rename, but not the folder after it.
    if (!f.commit())
        fail(false);
    // The rename is done by now: an error here means that the new text is in place but might not
    // survive a crash.
    if (const QString reason = durable::syncFoldersOf({path}); !reason.isEmpty())
        throw AppError(durable::describeFailure({durable::Failure::SyncFolder, reason}, path));
}

QVector<ConfigProblem> Aliases::load(const QString& path) {
    // Emptied first, so a file that is missing or cannot be read leaves no aliases from before.
    m_aliases.clear();
    QVector<ConfigProblem> problems;
    QVector<RawLine> lines;
    if (!readLines(path, lines, problems))
        return problems;
    // Points to the last element of m_aliases. That holds because finish() clears it before
    // another alias is appended, which could move the elements.
    AliasDef* current = nullptr;
    int currentLine = 0;
    bool skipping = false; // inside a section that was already reported
    auto finish = [&]() {
        if (current && current->driver.isEmpty()) {
            problems.push_back({path, currentLine,
                                QStringLiteral("alias \"%1\" has no DRIVER= line; it is left out").arg(current->name)});
            // The alias being finished is the last one, so this removes the right one.
            m_aliases.removeLast();
        }
        current = nullptr;
    };
    for (const auto& l : lines) {
        if (l.text.startsWith(QLatin1Char('['))) {
            finish();
            // Assumed bad until the header has passed all checks. The lines of a rejected section
            // are then passed over without a problem for each.
            skipping = true;
            // The shortest header has three characters, such as "[a]".
            if (!l.text.endsWith(QLatin1Char(']')) || l.text.size() < 3) {
                problems.push_back({path, l.number, QStringLiteral("not a section header: %1").arg(l.text)});
                continue;
            }
            const QString name = l.text.mid(1, l.text.size() - 2).trimmed();
            // "[ ]" names nothing: saved as "[]", it would not be read back.
            if (name.isEmpty()) {
                problems.push_back({path, l.number, QStringLiteral("not a section header: %1").arg(l.text)});
                continue;
            }
            // Ignores case, so [DB1] after [db1] is a duplicate and the first one stays. A first
            // one dropped for its missing DRIVER is already gone, and the second is then accepted.
            if (find(name)) {
                problems.push_back({path, l.number, QStringLiteral("alias \"%1\" is defined twice").arg(name)});
                continue;
            }
            m_aliases.push_back({name, {}, {}});
            current = &m_aliases.last();
            currentLine = l.number;
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        const qsizetype eq = l.text.indexOf(QLatin1Char('='));
        // Refuses a line without "=" and one with nothing before it.
        if (eq <= 0) {
            problems.push_back({path, l.number, QStringLiteral("expected NAME=value")});
            continue;
        }
        if (!current) {
            problems.push_back({path, l.number, QStringLiteral("parameter outside an [alias] section")});
            continue;
        }
        // Split at the first "=", so a value may hold more of them: "A=b=c" gives the name A and
        // the value "b=c".
        const QString key = l.text.left(eq).trimmed();
        const QString value = l.text.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            current->driver = value;
        else
            current->params << key + QLatin1Char('=') + value;
    }
    // No header follows the last section, so its DRIVER check is made here.
    finish();
    return problems;
}

// The file is written anew from the aliases in memory; comments added to it by hand are not kept.
void Aliases::save(const QString& path) const {
    QString text = QStringLiteral("# Velmor database aliases: one [NAME] section each, DRIVER= and the parameter lines.\n");
    for (const auto& a : m_aliases) {
        text += QStringLiteral("\n[%1]\nDRIVER=%2\n").arg(a.name, a.driver);
        for (const auto& p : a.params)
            text += p + QLatin1Char('\n');
    }
    writeConfigFile(path, text.toUtf8());
}

QStringList Aliases::names() const {
    QStringList n;
    for (const auto& a : m_aliases)
        n << a.name;
    // Sorts the copy; the aliases keep their order for save().
    n.sort(Qt::CaseInsensitive);
    return n;
}

// The pointer leads into the list and holds until the list is changed, for example by set() or
// load().
const AliasDef* Aliases::find(const QString& name) const {
    for (const auto& a : m_aliases)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

// An alias of the same name, ignoring case, is replaced where it stands and takes the new
// spelling; otherwise the new one goes to the end.
void Aliases::set(const AliasDef& alias) {
    for (auto& a : m_aliases)
        if (a.name.compare(alias.name, Qt::CaseInsensitive) == 0) {
            a = alias;
            return;
        }
    m_aliases.push_back(alias);
}

// Starts again from the defaults, so a setting that the file does not mention loses its earlier
// value.
QVector<ConfigProblem> Settings::load(const QString& path) {
    *this = Settings();
    QVector<ConfigProblem> problems;
    QVector<RawLine> lines;
    if (!readLines(path, lines, problems))
        return problems;
    for (const auto& l : lines) {
        const qsizetype eq = l.text.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            problems.push_back({path, l.number, QStringLiteral("expected name=value")});
            continue;
        }
        const QString key = l.text.left(eq).trimmed();
        const QString value = l.text.mid(eq + 1).trimmed();
        // Names must match in case here, unlike DRIVER in the alias file. When a setting appears
        // twice, the later accepted line wins; an unknown language is reported and changes
        // nothing.
        if (key == QLatin1String("ib_default_password"))
            ibDefaultPassword = value;
        else if (key == QLatin1String("debugSqlDir"))
            debugSqlDir = value;
        else if (key == QLatin1String("textEncoding"))
            textEncoding = value;
        else if (key == QLatin1String("language") && !language::resolve(value).isEmpty())
            language = value.toLower();
        else if (key == QLatin1String("language"))
            problems.push_back({path, l.number, QStringLiteral("language must be auto, hu or en")});
        else
            problems.push_back({path, l.number, QStringLiteral("unknown setting \"%1\"").arg(key)});
    }
    return problems;
}

void Settings::save(const QString& path) const {
    // All four values go into one arg() call, so a "%2" inside a password is not taken for a place
    // to fill.
    QString text = QStringLiteral(
        "# Velmor settings\n"
        "# Password used with user name sysdba when a Firebird/InterBase database is opened without one.\n"
        "ib_default_password=%1\n"
        "# Folder for debug copies of generated DELETE statements (empty: none).\n"
        "debugSqlDir=%2\n"
        "# Code page of SQL, script, log and export text files.\n"
        "textEncoding=%3\n"
        "# Language of the program: auto (the system's), hu or en.\n"
        "language=%4\n")
                       .arg(ibDefaultPassword, debugSqlDir, textEncoding, language);
    writeConfigFile(path, text.toUtf8());
}

// The first entry with the name counts. The value comes back untrimmed, and a missing name and an
// empty value both give an empty string.
QString paramValue(const QStringList& params, const QString& name) {
    for (const auto& p : params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return {};
}

// Changes the first matching entry in place, writing the name as given here, or appends a new one.
// Further entries of the same name stay, but paramValue does not reach them.
void setParamValue(QStringList& params, const QString& name, const QString& value) {
    for (auto& p : params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            p = name + QLatin1Char('=') + value;
            return;
        }
    }
    params << name + QLatin1Char('=') + value;
}
