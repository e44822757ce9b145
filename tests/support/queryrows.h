#pragma once

#include <QString>
#include <QStringList>

// What a query gives on the named connection, a row per line: its fields joined by '|', a null as
// "<null>", fixed-width texts without their trailing blanks.
QStringList queryRows(const QString& sql, const QString& connection = QStringLiteral("d_alap"));
