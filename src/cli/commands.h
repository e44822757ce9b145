#pragma once

#include "cli/clidatabase.h"
#include "cli/consoleio.h"

#include <QStringList>

// What every command gets: its own arguments (after the command name) and the common options.
struct CommandContext {
    QStringList positional;
    QString output;            // -o FILE
    QString format;            // --format
    bool update = false;       // check --update
    bool oneFile = false;      // data --one-file
    bool withDelete = false;   // data --with-delete
    bool keepName = false;     // run --keep-name
    bool bail = false;         // run --bail
    bool createTables = false; // clone --create-tables
    bool createFields = false; // clone --create-fields
    bool exact = false;        // compare --exact
    bool all = false;          // compare --all
    bool generators = false;   // clone --generators
    QString sheet;             // import --sheet
    bool tempTable = false;    // import --temp-table
    QString part;              // structure --part
    Verbosity verbosity = Verbosity::Normal;
    DatabaseOptions database;
};

// Each returns the exit code; CliError ends them early.
int runAliases(const CommandContext& c);
int runSql(const CommandContext& c);
int runScripts(const CommandContext& c);
int runStructure(const CommandContext& c);
int runCheck(const CommandContext& c);
int runData(const CommandContext& c);
int runCompare(const CommandContext& c);
int runClone(const CommandContext& c);
int runExport(const CommandContext& c);
int runImport(const CommandContext& c);
int runDump(const CommandContext& c);

// Lines to the file (the configured text encoding, written whole or not at all) or, without one,
// to stdout in UTF-8.
void writeLinesOut(const QStringList& lines, const QString& output);

// The script holds statements, not just comments and blank lines.
bool scriptHasStatements(const QStringList& lines);

// The statement returns rows (SELECT, WITH, SHOW, EXECUTE PROCEDURE ...), judged by its first
// word after comments.
bool statementReturnsRows(const QString& sql);
