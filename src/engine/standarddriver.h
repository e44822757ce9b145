#pragma once

#include "engine/driver.h"

#include <QString>
#include <QStringList>

// The "STANDARD" driver: every dBase (.dbf) and Paradox (.db) table of the folder named by the
// PATH parameter, reachable with SQL. The tables are virtual tables of an in-memory SQLite
// database, named after their files; connecting reads their structure, the first statement
// that uses a table reads its rows. INSERT, UPDATE and DELETE change the rows in memory and
// write the whole table file back when the transaction commits (each statement on its own
// outside an explicit transaction), with the file's own structure, never over a change another
// program made since. A table file whose header cannot be read is left out at connect and
// reported, naming the file, when a statement uses it. SQL does not create, alter or drop
// tables, views, indexes or triggers there.
std::unique_ptr<DriverConnection> createStandardDriver();

class StandardDriver {
public:
    // The tables of a folder as the driver offers them, in file name order, Paradox's control
    // files left out: each named by its file name without extension, except where another file
    // already has that name (x.db and x.dbf, SQL names being case-insensitive): the file that
    // sorts first is "x", the other is named with its extension, "x.dbf" (quoted in SQL).
    static QStringList tableNames(const QString& folder);
    // The file behind a table name of tableNames(folder); empty when there is none.
    static QString tableFile(const QString& folder, const QString& table);
};
