#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// Where a clone run writes: the log, the table in work, the progress bar; and how it learns that
// the user asked it to stop.
class CloneSink {
public:
    virtual ~CloneSink() = default;
    virtual void clearLog() = 0;
    virtual void log(const QString& line) = 0;
    virtual void setTable(const QString& table) = 0;
    virtual void progressStart(qint64 maximum) = 0;
    virtual void progressSet(qint64 position) = 0;
    virtual void processEvents() = 0;
    virtual bool stopRequested() = 0;
};

struct CloneTable {
    QString name; // as the catalogue holds it
    bool checked = false;
};

struct CloneOptions {
    QString sourcePath;
    QString targetPath;
    QVector<CloneTable> tables; // in list order
    bool createTables = false;
    bool createFields = false;
    QString sourceDb = QStringLiteral("dbo");
    QString targetDb = QStringLiteral("dbc");
    int commitEvery = 10000;
};

enum class CloneEnd { NotStarted, Completed, Stopped };

// Opens a Firebird connection for a path ("host:path" for a server) as sysdba with the configured
// default password. An empty path fails at once; a failed connect says so and answers false.
bool ConnectCloneDb(Connection& connection, const QString& path);

// The tables (not views) of the source, by name; without the TMP_ ones when asked.
QStringList CloneSourceTables(const QString& databaseName, bool ignoreTmp);

// Copies the checked tables of the source into the target: checks and connects both databases
// (messages for empty or missing paths, nothing written then), creates missing tables and fields
// when asked, and copies every row with one prepared statement per table, committing every
// commitEvery rows and at each table's end. Every failing row, every cut text and every skipped
// table is logged.
CloneEnd CloneRun(const CloneOptions& options, CloneSink& sink);
