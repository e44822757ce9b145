#pragma once

#include <QString>
#include <QStringList>

class Query;

// What the structure script is made from.
struct StructureInput {
    QString dbName;        // alias, file path or server path
    QStringList infoLines; // the "DB Info" lines (connection parameters)
    QStringList tables;    // the table list, in list order (views included)
    QString driverName;    // as configured: "INTRBASE", "SQL Server", anything else
};

// The DDL script of the connected database (the "DB Structure" lines). probe: the query that
// opens "Select * From <table> where 1=2" on engines without a catalogue.
QStringList BuildStructureScript(const StructureInput& input, Query& probe);

// "CREATE TRIGGER <name> FOR <relation>" and the event words of a trigger type.
QString triggerTypeSuffix(int triggerType);
// "CONNECT", "TRANSACTION COMMIT" ... of a database trigger's type; "" for other types.
QString databaseTriggerEvent(int triggerType);
