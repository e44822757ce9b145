#pragma once

#include "compare/ibtable.h"

#include <QString>
#include <QVector>

// Copying into a table the run has just made sends a group of rows per statement: one prepared
// EXECUTE BLOCK with an INSERT per row, so a server costs one round trip per group, not per row.

// Rows per group for the target columns the rows go into: at most 16, fewer when their values
// would make the statement's input message or text too large for the server; 1 (no groups)
// for blob columns, whose values are written one by one anyway.
int cloneGroupRows(const QString& table, const QVector<IbColumn>& targetColumns);

// The group statement: each row's values as input parameters typed as the target columns (with
// their character sets), bound by position in row order, and one INSERT per row.
QString cloneGroupStatement(const QString& table, const QVector<IbColumn>& targetColumns, int rows);
