#pragma once

#include "framework/persistence.h"

#include <QString>

class Query;
class QObject;
class QWidget;

// The points where a customer's build of the program adds its own behaviour to the master data
// window, the generated forms and the import. This build adds none: each hook does nothing beyond
// the result it must give.
namespace CustomHooks {
// Before a row is deleted; false keeps the row.
bool BeforeDelete(const QString& table, const QString& keyFields, Query& rows);
// After the checks of a post, before the row is stored.
bool BeforePost(const QString& table, Query& rows, EditState state);
// After a stored row was reloaded.
void AfterPost(const QString& table, Query& insertStatement, Query& rows, EditState state);
// After a new row was started (empty or copied from the current one).
void AfterInsert(Query& rows, QWidget* dataArea);
// After editing of the current row began.
bool OnEdit(const QString& table);
// A "Karton"/"Ügyfél" button or a dictionary pick whose KEYNUM is not 0.
QObject* Component(QObject* component);
// A validation code the program does not know.
void Validation();
// An imported master value beginning with "$".
QString Value(const QString& first, const QString& second);
} // namespace CustomHooks
