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
    Failed,     // ended early; rows written before the failure stay and are listed
    RowErrors,  // ran through, some rows were refused (with a temporary table nothing was copied)
    Done,       // every row imported, logged in BEOLOG when that table exists
};

struct ImportOutcome {
    ImportResult result = ImportResult::NotStarted;
    int errorRows = 0;
    int inserted = 0;
    int updated = 0;
    QString message; // the start-up message, or the failure's text
};

// Rows between two commits of the row loop.
inline constexpr int kImportCommitRows = 10000;

// Imports one worksheet into the target table by the definitions of params.Module and
// params.SqlTable, on the working connection. tempTable is the run's temporary table name kept
// by the caller between runs (empty until the first run with UseTempTable). Messages for the
// user go through the interaction seam.
ImportOutcome RunImport(const TXLSbeoparams& params, QString& tempTable, ImportSink& sink,
                        const SheetOpener& opener);
