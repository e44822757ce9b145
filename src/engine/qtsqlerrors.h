#pragma once

#include "engine/engineerror.h"

#include <QString>

class QSqlError;

// Qt SQL errors as engine errors, with the password kept out of every text.
namespace qtsql {

int nativeCodeOf(const QSqlError& e);
QString messageOf(const QSqlError& e, const QString& password);
// A failed statement: a server's SQL error, or a lost connection when the link broke down.
EngineError statementError(const QSqlError& e, const QString& password);

} // namespace qtsql
