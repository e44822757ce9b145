#pragma once

#include <QString>
#include <QStringList>

#include "schema/definitionline.h"

// Compares the connected database with a definition file (an SQL script such as the structure
// script) and writes the statements that bring the database up to it into result. False, after
// a message, when the file does not exist (result unchanged).
bool CompareStructure(const QString& fileName, QStringList& result);
