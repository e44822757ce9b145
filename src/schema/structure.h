#pragma once

#include <QString>
#include <QStringList>

class Query;

// Which statements of the structure a script holds. A restore into an empty database runs the
// part before the data, then the data scripts, then the part after the data: the rows go into
// tables that have no triggers and no foreign keys yet, and sequences get their values last.
enum class StructurePart {
    All,        // the whole structure in one script
    BeforeData, // what the rows need: types, sequences, tables with their keys, routines, views
    AfterData,  // foreign keys, indexes, triggers, sequence values, rights and comments
};

// What the structure script is made from.
struct StructureInput {
    QString dbName;        // alias, file path or server path
    QStringList infoLines; // the "DB Info" lines (connection parameters)
    QStringList tables;    // the table list, in list order (views included)
    QString driverName;    // as configured: "INTRBASE", "SQL Server", anything else
    StructurePart part = StructurePart::All; // other engines have tables only: their after part is empty
};

// "before", "after", "all" (and nothing for All) of the command line and the file names.
bool parseStructurePart(const QString& text, StructurePart& part);

// The DDL script of the connected database (the "DB Structure" lines). probe: the query that
// opens "Select * From <table> where 1=2" on engines without a catalogue.
QStringList BuildStructureScript(const StructureInput& input, Query& probe);

// "CREATE TRIGGER <name> FOR <relation>" and the event words of a trigger type.
QString triggerTypeSuffix(int triggerType);
// "CONNECT", "TRANSACTION COMMIT" ... of a database trigger's type; "" for other types.
QString databaseTriggerEvent(int triggerType);
// "BEFORE ANY DDL STATEMENT", "AFTER CREATE TABLE OR ALTER TABLE" of a DDL trigger's type; "" when
// the type is no DDL trigger's.
QString ddlTriggerEvents(qint64 triggerType);
