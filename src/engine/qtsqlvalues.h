#pragma once

#include "engine/qtsqlcolumns.h"

#include <QVariant>

// Values of Qt SQL result columns into the result store, each as its column's plan says.
namespace qtsql {

// Throws EngineError when the value does not fit the column (an unsigned BIGINT beyond the
// signed range, a decimal wider than the scaled integer holds).
void appendValue(ResultStore& store, int col, const ColumnPlan& plan, const QVariant& v);

} // namespace qtsql
