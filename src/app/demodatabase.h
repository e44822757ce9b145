#pragma once

#include <QString>
#include <QStringList>

// The demo database a new user starts with: a small Firebird file (embedded engine) with a
// sample schema and Hungarian data, and the alias DEMO for it.
namespace DemoDatabase {

// The statements that build and fill the demo database, in order (trigger bodies included).
QStringList script();

// Creates the demo file at path and runs script() into it. Throws on failure.
void create(const QString& path);

// On a first start (no alias file yet): creates the demo database in the data folder, writes
// the alias DEMO and a settings file with the defaults. An existing alias file is never
// touched. Returns true when it created something.
bool ensureOnFirstStart();

} // namespace DemoDatabase
