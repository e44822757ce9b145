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
    bool moveGenerators = false; // sequences and identity columns get the source's values
    QString sourceDb = QStringLiteral("dbo");
    QString targetDb = QStringLiteral("dbc");
    int commitEvery = 10000;
};

enum class CloneEnd {
    NotStarted, // a path was missing or wrong: nothing written
    Completed,
    Stopped, // by the user
    Failed,  // a table's copy could not go on (a lost connection ...); the log says what is in
};

// Opens a Firebird connection for a path ("host:path" for a server) as sysdba with the configured
// default password. An empty path fails at once; a failed connect says so and answers false.
bool ConnectCloneDb(Connection& connection, const QString& path);

// The tables (not views) of the source, by name; without the TMP_ ones when asked.
QStringList CloneSourceTables(const QString& databaseName, bool ignoreTmp);

// Copies the checked tables of the source into the target: checks and connects both databases
// (messages for empty or missing paths, nothing written then), makes missing tables (with what
// they need: domains, sequences ...; see CloneStructure) and fields when asked, and copies every
// row with one prepared statement per table, committing every commitEvery rows and at each
// table's end. Tables go parents first by the target's foreign keys; in a target that had the
// tables, their triggers are inactive and the keys of cycles dropped while the rows go in
// (CloneTargetGuard). Every failing row, every cut text and every skipped table is logged; after
// a fault the log says how many rows of the table are committed, and the run ends.
CloneEnd CloneRun(const CloneOptions& options, CloneSink& sink);
