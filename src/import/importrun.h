#pragma once

#include "import/importdefs.h"
#include "import/sheetreader.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

// Where a run puts what it finds: the error list ("Hibalista"), the list of processed rows
// ("Feldolgozott tételek"), its progress and its failures. The window shows them in its memos,
// the command line prints them, tests keep them.
class ImportSink {
public:
    virtual ~ImportSink() = default;
    virtual void clearErrors() = 0;
    virtual void appendError(const QString& line) = 0;
    virtual void clearDone() = 0;
    virtual void appendDone(const QString& line) = 0;
    virtual void progress(double fraction) = 0; // 0..1 of the sheet read
    virtual void processEvents() = 0;           // every tenth row: let the window breathe
    // A failure that ended the run, after its line went into the error list.
    virtual void reportError(std::exception_ptr error) = 0;
};

using SheetOpener = std::function<std::unique_ptr<SheetReader>(const QString& path, QString* error)>;

enum class ImportResult {
    NotStarted, // a start-up check stopped it; its message was shown, nothing else happened
    Failed,     // ended early; the target table was left as it was (the rows read are undone)
    RowErrors,  // ran through, some rows were refused (with a temporary table nothing was copied)
    Done,       // every row imported, logged in BEOLOG when that table exists
};

struct ImportOutcome {
    ImportResult result = ImportResult::NotStarted;
    int errorRows = 0;
    // Rows that reached the target table.
    int inserted = 0;
    int updated = 0;
    // Rows read and written that did not reach it: undone after a failure, or kept out because
    // of refused rows in a run through a temporary table.
    int heldBack = 0;
    QString message; // the start-up message, or the failure's text
};

// Imports one worksheet into the target table by the definitions of params.Module and
// params.SqlTable, on the working connection, in one transaction: a run that fails part-way
// (a damaged sheet, a row the database refuses) leaves the table as it was. A key that comes
// again further down the sheet is refused, naming the row that had it first. tempTable is the
// run's temporary table name kept by the caller between runs (empty until the first run with
// UseTempTable). Messages for the user go through the interaction seam.
ImportOutcome RunImport(const TXLSbeoparams& params, QString& tempTable, ImportSink& sink,
                        const SheetOpener& opener);
