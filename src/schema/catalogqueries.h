#pragma once

#include <QString>
#include <QStringList>

// The fixed catalogue query texts, line by line, by the name of the query object that holds
// them ("Tdm.q_IBtable", "Td.q_IBdomains" ...). Parameters are written with a leading colon.
QStringList catalogQuery(const QString& name);

// Every name catalogQuery knows.
QStringList catalogQueryNames();
