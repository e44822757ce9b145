/*
 * Loads one worksheet into a database table, either directly or through a temporary table that is
 * copied to the target at the end. RunImport builds an ImportRunner, whose run() opens the sheet,
 * checks its header against the definitions, prepares the statements and writes the rows in one
 * transaction. Later steps read members that earlier ones fill, so their order matters. Row errors
 * are listed and counted while the run goes on; an exception in these steps ends in fail(), which
 * rolls back an open transaction and turns the error into the outcome.
 */
#include "import/importrun.h"

#include "common/altproc.h"
#include "common/interaction.h"
#include "common/sqlnames.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/persistence.h"
#include "framework/tdm.h"
#include "import/importsql.h"
#include "import/importvalue.h"
#include "schema/catalog.h"
#include "schema/tablescript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace {

// A function: the text is looked up in the language chosen at start.
QString doneMessage() {
    return QCoreApplication::translate("Import", "A beolvasás megtörtént");
}

// A failure whose message the user has already been shown.
class ShownFailure : public AppError {
public:
    using AppError::AppError;
};

// Lives as long as the program, so cellAt can return a reference to it.
const SheetCell kEmptyCell;

// A row may hold fewer cells than the definitions ask for; an index past its end, or -1, reads as
// an empty cell. The reference into cells lasts only until the next row is read into them.
const SheetCell& cellAt(const std::vector<SheetCell>& cells, int index) {
    return index >= 0 && size_t(index) < cells.size() ? cells[size_t(index)] : kEmptyCell;
}

// An empty value becomes a null that still carries the column's type.
void bindParam(Param& p, const QVariant& value, DataType type) {
    if (!value.isValid() || value.isNull())
        p.clear(type);
    else
        p.setValue(value);
}

// The parts add up to the limit exactly: 4 characters for "TMP_", at most 11 of the user name, 1
// underscore and 15 digits of time down to the millisecond make 31. Lengthening one part means
// shortening another.
QString tempTableName() {
    QString user;
    const QString folded =
        FoldAccents(Tdm::instance() ? Tdm::instance()->sessionUserName : QString()).toUpper();
    for (const QChar c : folded)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit() || c == QLatin1Char('_'))
            user += c;
    // Firebird 3 names hold at most 31 characters.
    return QStringLiteral("TMP_") + user.left(11) + QLatin1Char('_') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

// Serves a single run: the lists and counters are filled once and not reset. The constructor
// arguments are kept as references and must outlive the object.
class ImportRunner {
public:
    ImportRunner(const TXLSbeoparams& p, QString& tempTable, ImportSink& sink, const SheetOpener& opener)
        : m_p(p), m_tempTable(tempTable), m_sink(sink), m_opener(opener) {}

    // A failed startup check returns before the lists are touched, so the sink keeps its earlier
    // content. From the try block on, errors come back in the outcome and are not thrown to the
    // caller.
    ImportOutcome run() {
        if (!startupChecks())
            return m_outcome;
        m_title = QCoreApplication::translate("Import", "Beolvasás:") + m_p.SqlTable + QLatin1Char(' ') +
                  m_p.Module + QLatin1Char(' ') + m_p.SheetNo + QLatin1Char(' ') + m_p.SheetName;
        m_sink.clearErrors();
        m_sink.appendError(m_title);
        try {
            openSheet();
            checkHeader();
            prepareWorkTable();
            prepareStatements();
            startLists();
            importRows();
            finish();
        } catch (...) {
            fail(std::current_exception());
        }
        return m_outcome;
    }

private:
    // The returned outcome is dropped by startupChecks, which uses the comma operator to return
    // false; run() then hands out m_outcome, already filled here.
    ImportOutcome stop(const QString& message) {
        m_outcome.result = ImportResult::NotStarted;
        m_outcome.message = message;
        ui().information(message);
        return m_outcome;
    }

    bool startupChecks() {
        if (m_p.FileName.trimmed().isEmpty())
            return stop(QCoreApplication::translate("Import", "Adja meg a beolvasandó fájl nevét! ")), false;
        if (!QFileInfo(m_p.FileName).isFile())
            return stop(QCoreApplication::translate("Import", "A megadott file nem létezik! ")), false;
        // An empty key list covers both an unknown table and one without a usable key, hence the
        // double wording of the message.
        const QString keys = GetPrimaryKeyFields(m_p.SqlTable).list;
        if (keys.isEmpty())
            return stop(QCoreApplication::translate("Import", "Az SQL tábla ") + m_p.SqlTable +
                        QCoreApplication::translate("Import",
                                                    " nem létezik, vagy hibás a kulcsmezők megadása ")),
                   false;
        m_keys = keys.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!LoadImportDefs(m_p.Module, m_p.SqlTable, m_defs, m_lastColumn))
            return stop(QCoreApplication::translate("Import", "Hiányzó adatok a beolvasás vezérlőben: ") +
                        m_p.Module + QStringLiteral(" / ") + m_p.SqlTable),
                   false;
        return true;
    }

    // The sheet number wins over the name, and with neither given the first sheet is taken.
    // Numbers are 1-based here: a name at list index 1 gives 2 and is opened as index 1. An
    // unknown name gives -1 + 1 = 0 and a number that does not parse is set to 0, so both fail the
    // range check below.
    void openSheet() {
        QString error;
        m_reader = m_opener(m_p.FileName, &error);
        if (!m_reader)
            throw AppError(error);
        const QStringList names = m_reader->sheetNames();
        int number = 1;
        if (!m_p.SheetNo.trimmed().isEmpty()) {
            bool ok = false;
            number = m_p.SheetNo.trimmed().toInt(&ok);
            if (!ok)
                number = 0;
        } else if (!m_p.SheetName.isEmpty()) {
            number = int(names.indexOf(m_p.SheetName)) + 1;
        }
        if (number < 1 || number > names.size())
            throw AppError(QCoreApplication::translate("Import", "Nincs ilyen munkalap a fájlban: ") +
                           (m_p.SheetNo.trimmed().isEmpty() ? m_p.SheetName : m_p.SheetNo.trimmed()));
        if (!m_reader->openSheet(number - 1, &error))
            throw AppError(error);
    }

    // Reads the next row of the sheet into m_cells; false at the end.
    bool readRow() {
        QString error;
        if (m_reader->nextRow(&m_rowNumber, &m_cells, &error))
            return true;
        // nextRow returns false both at the end of the sheet and on a read error; only the error
        // text tells them apart.
        if (!error.isEmpty())
            throw AppError(error);
        return false;
    }

    // Besides comparing headers, this fills ColIndex, IsKey, m_fieldNames and m_keyDefs, which the
    // later steps rely on. Mismatches are all listed before the run stops, so the user can correct
    // them in one go.
    void checkHeader() {
        std::vector<SheetCell> header;
        m_pending = readRow();
        // When the first row delivered has a higher number, the sheet has no header row: header
        // stays empty, every definition that expects a header text mismatches, and the row is kept
        // pending as data.
        if (m_pending && m_rowNumber == 1) {
            header = m_cells;
            m_pending = false;
        }
        int mismatches = 0;
        for (TXLSdef& d : m_defs) {
            if (d.XlsColumn != QLatin1String("-")) {
                d.ColIndex = ColumnIndex(d.XlsColumn);
                const QString found = cellAt(header, d.ColIndex).text.trimmed();
                if (!d.XlsHeader.isEmpty() && d.XlsHeader != found) {
                    m_sink.appendError(QCoreApplication::translate("Import", "Szerkezeti hiba :") +
                                       d.XlsColumn +
                                       QCoreApplication::translate("Import", " oszlop elvárt fejléce :") +
                                       d.XlsHeader + QCoreApplication::translate("Import", ", helyette  ") +
                                       found + QCoreApplication::translate("Import", " van"));
                    ++mismatches;
                }
            }
            d.IsKey = m_keys.contains(d.TableField, Qt::CaseInsensitive);
            m_fieldNames << d.TableField;
            // The position in m_defs is stored, which also indexes m_sql.values and m_columns.
            // m_defs must therefore keep its order and size from here on.
            if (d.IsKey)
                m_keyDefs.push_back(&d - m_defs.data());
        }
        if (mismatches > 0) {
            const QString message = QCoreApplication::translate(
                "Import", "A beolvasandó fájl szerkezete nem felel meg a definícióknak");
            ui().information(message);
            throw ShownFailure(message);
        }
    }

    // Without a temporary table the work table is the target itself. With one, an empty
    // m_tempTable receives a generated name, which the caller gets back through the reference; a
    // given name is used as it is and its old table is dropped.
    void prepareWorkTable() {
        m_workTable = m_p.SqlTable;
        if (!m_p.UseTempTable)
            return;
        if (m_tempTable.isEmpty())
            m_tempTable = tempTableName();
        m_workTable = m_tempTable;
        // A table left by an earlier run may have another structure (another target or template).
        if (TableExists(m_workTable))
            execute(QStringLiteral("DROP TABLE ") + sqlName(m_workTable));
        const QString source = m_p.TempTemplate.isEmpty() ? m_p.SqlTable : m_p.TempTemplate;
        bool made = false;
        try {
            made = BuildTableScript(source, m_workTable, true, QString(), false);
        } catch (const AppError&) {
            made = false;
        }
        // A false result, an AppError and a table that is not there afterwards all lead to the
        // same message.
        if (!made || !TableExists(m_workTable)) {
            const QString message =
                QCoreApplication::translate("Import", "Átmeneti tábla készítési hiba: ") + m_workTable;
            ui().information(message);
            throw ShownFailure(message);
        }
    }

    void execute(const QString& sql) {
        Query q(QStringLiteral("q_importddl"));
        q.setParamCheck(false);
        q.setSql(sql);
        q.execSql();
    }

    void prepareStatements();
    void startLists();
    void importRows();
    void importRow();
    bool masterHas(size_t def, const QString& value);
    bool exists(Query& q);
    QString keyText() const;
    void finish();
    void mergeIntoTarget();
    bool writeLog();
    void fail(std::exception_ptr error);

    const TXLSbeoparams& m_p;
    QString& m_tempTable;
    ImportSink& m_sink;
    const SheetOpener& m_opener;
    ImportOutcome m_outcome;

    QStringList m_keys;
    AXLSdef m_defs;
    QString m_lastColumn;
    QString m_title;
    QStringList m_fieldNames;
    // In the order of the definitions, not of the primary key; the key parameters of the existence
    // queries are bound in this order.
    std::vector<size_t> m_keyDefs;
    QString m_workTable;

    std::unique_ptr<SheetReader> m_reader;
    std::vector<SheetCell> m_cells;
    int m_rowNumber = 0;
    bool m_pending = false; // m_cells already holds the first data row
    QString m_rowText;      // the current row's list text, for the failure line

    ImportStatements m_sql;
    // The pointers come from m_sql.structure and depend on it staying as prepared.
    std::vector<const Field*> m_columns;         // per definition, the work table's column
    std::vector<QHash<QString, bool>> m_masters; // per definition, master values already checked
    // Null until prepareStatements has run; fail() tests it, because a bad sheet or header fails
    // earlier.
    Connection* m_connection = nullptr;
    QHash<QString, int> m_keyRows; // the row that brought each key in this run
};

// A defined field that the work table lacks ends the run here, before a row is read into it. The
// target's catalogue is gentler: a field not found there is only marked "missing".
void ImportRunner::prepareStatements() {
    m_sql.prepare(m_defs, m_keyDefs, m_p.SqlTable, m_workTable, m_p.UseTempTable);
    m_columns.clear();
    for (const TXLSdef& d : m_defs) {
        const Field* f = m_sql.structure.findField(d.TableField);
        if (!f)
            throw DatabaseError(QStringLiteral("Field '%1' not found").arg(d.TableField));
        m_columns.push_back(f);
    }
    for (TXLSdef& d : m_defs) {
        const FieldDescription info = GetFieldInfo(m_p.SqlTable, d.TableField);
        d.FieldType = info.found ? info.typeName : QStringLiteral("missing");
    }
    m_masters.assign(m_defs.size(), {});
    m_connection = m_sql.insert.connection();
}

// The error list was already cleared in run(), so that header mismatches can go into it; it only
// gets its column line here. The done list is started afresh now that the statements are ready.
void ImportRunner::startLists() {
    m_sink.appendError(QStringLiteral("ROW;") + m_fieldNames.join(QLatin1Char(';')));
    m_sink.clearDone();
    m_sink.appendDone(m_title);
    m_sink.appendDone(QStringLiteral("ROW;METHOD;") + m_fieldNames.join(QLatin1Char(';')));
    m_sink.processEvents();
}

void ImportRunner::importRows() {
    m_sink.progress(0);
    m_connection->startTransaction();
    int rows = 0;
    // m_pending is tested first so that the row checkHeader read ahead is not overwritten by the
    // next read. With a header in row 1 nothing is pending and the first read brings the first
    // data row.
    while (m_pending || readRow()) {
        m_pending = false;
        if (m_rowNumber < 2)
            continue;
        importRow();
        // Blank rows count here too, so progress keeps moving through long empty stretches.
        if (++rows % 10 == 0) {
            m_sink.progress(m_reader->progress());
            m_sink.processEvents();
        }
    }
    m_rowText.clear();
    m_connection->commit();
    m_sink.progress(1);
}

// Valid only after importRow has bound the whole row without an error; otherwise m_sql.values may
// still hold values of an earlier row.
QString ImportRunner::keyText() const {
    QString key;
    for (const size_t i : m_keyDefs) {
        key += m_sql.values[i].toString();
        key += QChar(0x1F); // no cell holds it: "A" + "BC" never meets "AB" + "C"
    }
    return key;
}

// Remembers misses as well as hits, so a value repeated over a thousand rows costs one query per
// definition. The answer is a number in the first field of the result, and anything above 0 means
// the value exists.
bool ImportRunner::masterHas(size_t def, const QString& value) {
    const TXLSdef& d = m_defs[def];
    // A master table the run itself writes changes under it: no cache then.
    const bool cacheable = d.MasterTable.compare(m_p.SqlTable, Qt::CaseInsensitive) != 0 &&
                           d.MasterTable.compare(m_workTable, Qt::CaseInsensitive) != 0;
    auto& cache = m_masters[def];
    if (cacheable) {
        const auto it = cache.constFind(value);
        if (it != cache.constEnd())
            return it.value();
    }
    Query& q = m_sql.master(def, d);
    q.params().front().setValue(value);
    q.open();
    const bool found = q.field(0)->asLargeInt() > 0;
    q.close();
    if (cacheable)
        cache.insert(value, found);
    return found;
}

// Expects one parameter per key definition, in the order of m_keyDefs. The query is closed again
// so that it can be reopened with the key of the next row.
bool ImportRunner::exists(Query& q) {
    for (size_t k = 0; k < m_keyDefs.size(); ++k) {
        const size_t i = m_keyDefs[k];
        bindParam(q.params()[k], m_sql.values[i], m_columns[i]->dataType());
    }
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

void ImportRunner::importRow() {
    bool any = false;
    // Only columns the definitions read are looked at: a row with text elsewhere counts as blank,
    // and fixed values do not make a row count as filled.
    for (const TXLSdef& d : m_defs)
        if (d.ColIndex >= 0 && !ImportValueText(cellAt(m_cells, d.ColIndex)).isEmpty()) {
            any = true;
            break;
        }
    if (!any)
        return; // a blank row: skipped without a list line
    m_rowText.clear();
    int errors = 0;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        const TXLSdef& d = m_defs[i];
        const SheetCell* cell = d.ColIndex >= 0 ? &cellAt(m_cells, d.ColIndex) : nullptr;
        const QString value = cell ? ImportValueText(*cell) : ImportFixedValue(d);
        // A key field must have a value even when its definition says it may stay empty. This test
        // comes before the errors check below, so all empty fields of a row get listed, while
        // master checks and conversions stop at the first error. With fields A and C empty and B
        // wrong, the list shows A and C only.
        if ((d.IsKey || !d.Storable) && value.isEmpty()) {
            ++errors;
            m_rowText += d.TableField + QCoreApplication::translate("Import", " üres;");
            continue;
        }
        if (errors > 0)
            continue;
        // An optional field left empty needs no match in the master table.
        if (!value.isEmpty() && ImportHasMasterCheck(d) && !masterHas(i, value)) {
            ++errors;
            m_rowText += d.TableField + QCoreApplication::translate("Import", " nincs a törzsben;");
            continue;
        }
        // Added before the conversion, so a value that cannot be converted is listed in front of
        // its own error text, and a database error later in the row still finds the row's text in
        // m_rowText.
        m_rowText += value + QLatin1Char(';');
        try {
            m_sql.values[i] = ImportBindValue(*m_columns[i], cell, value);
        } catch (const ConvertError&) {
            ++errors;
            m_rowText += d.TableField + QCoreApplication::translate("Import", " hibás érték;");
        }
    }
    const QString number = QString::number(m_rowNumber);
    QString key;
    // Checked only for a row without errors, since the key is built from bound values, and a row
    // with errors may have skipped binding some.
    if (errors == 0 && !m_keyDefs.empty()) {
        // A second row with the same key would overwrite the first one just written.
        key = keyText();
        const auto first = m_keyRows.constFind(key);
        if (first != m_keyRows.constEnd()) {
            QStringList names;
            for (const size_t k : m_keyDefs)
                names << m_defs[k].TableField;
            m_rowText += names.join(QLatin1Char(',')) +
                         QCoreApplication::translate("Import", " ismétlődő kulcs, már a ") +
                         QString::number(first.value()) +
                         QCoreApplication::translate("Import", ". sorban szerepelt;");
            ++errors;
        }
    }
    // A row with errors is not written but does not stop the run. Without a temporary table the
    // good rows around it are still committed; with one, finish() holds them all back.
    if (errors > 0) {
        m_sink.appendError(number + QStringLiteral(";ERROR;") + m_rowText);
        ++m_outcome.errorRows;
        m_rowText.clear();
        return;
    }
    // With a temporary table the row goes there; the method listed is what the target will see.
    const bool inWork = !m_keyDefs.empty() && exists(m_sql.existsInWork);
    // inWork picks the statement, inTarget the word in the list and the counter. For example, a
    // key present in the target but not in the temporary table is inserted into the temporary
    // table, yet listed as UPDATE and counted as updated, because the final copy will change an
    // existing row.
    const bool inTarget =
        m_p.UseTempTable ? (!m_keyDefs.empty() && exists(m_sql.existsInTarget)) || inWork : inWork;
    Query& statement = inWork ? m_sql.update : m_sql.insert;
    m_sql.bind(statement, m_columns, inWork);
    statement.execSqlUncounted();
    // Recorded only after the write, so a rejected row does not claim its key and a later good row
    // with the same key is accepted.
    if (!m_keyDefs.empty())
        m_keyRows.insert(key, m_rowNumber);
    (inTarget ? m_outcome.updated : m_outcome.inserted) += 1;
    m_sink.appendDone(number + (inTarget ? QStringLiteral(";UPDATE;") : QStringLiteral(";INSERT;")) +
                      m_rowText);
    m_rowText.clear(); // a failure from here on belongs to no row
}

// The result is set before the copy; should the copy throw, fail() replaces it. Rows held back end
// the run without a log entry or a message: 7 inserted and 2 updated become 9 held back and 0 of
// each.
void ImportRunner::finish() {
    m_sink.appendDone(QString());
    m_sink.appendError(QString());
    m_outcome.result = m_outcome.errorRows > 0 ? ImportResult::RowErrors : ImportResult::Done;
    if (m_p.UseTempTable && m_outcome.errorRows > 0) {
        // Nothing reaches the target; the temporary table keeps the rows.
        m_outcome.heldBack = m_outcome.inserted + m_outcome.updated;
        m_outcome.inserted = m_outcome.updated = 0;
        return;
    }
    if (m_p.UseTempTable)
        mergeIntoTarget();
    // A failed log entry suppresses the success message only; the rows are already committed and
    // the result stays.
    if (writeLog())
        ui().information(doneMessage());
}

// The work table's statements are released first, as Firebird refuses to drop a table still in
// use. importRows has committed its own transaction, so the copy gets a new one, which is rolled
// back before the error travels on to fail().
void ImportRunner::mergeIntoTarget() {
    m_sql.releaseWorkStatements();
    m_connection->startTransaction();
    try {
        execute(ImportMergeStatement(m_p.SqlTable, m_workTable, m_fieldNames, m_keyDefs, m_defs));
        m_connection->commit();
    } catch (...) {
        m_connection->rollback();
        throw;
    }
    // The rows are in the target now; the table is made again by the next run.
    try {
        // The copy is committed, so a failed drop must not turn the run into a failure; the table
        // then simply stays.
        execute(QStringLiteral("DROP TABLE ") + sqlName(m_workTable));
    } catch (const AppError&) {
    }
}

// A database without the BEOLOG table keeps no log, which counts as success. Errors are listed and
// reported here and not passed on, because fail() would mark a committed import as failed.
bool ImportRunner::writeLog() {
    try {
        if (!TableExists(QStringLiteral("BEOLOG")))
            return true;
        WriteImportLog(m_p.FileName, m_p.SqlTable);
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        m_sink.appendError(QStringLiteral("BEOLOG: ") + ImportErrorText(error));
        m_sink.reportError(error);
        return false;
    }
}

void ImportRunner::fail(std::exception_ptr error) {
    // The run is one transaction: what it wrote goes, and the table is as it was before.
    bool undone = false;
    // After a failed copy the transaction is already closed by mergeIntoTarget, so undone stays
    // false and UseTempTable alone moves the counts below. In a direct import, 5 rows inserted
    // before the error become 5 held back and 0 inserted once the rollback succeeds.
    if (m_connection && m_connection->inTransaction()) {
        try {
            m_connection->rollback();
            undone = true;
        } catch (...) {
        }
    }
    // Through a temporary table nothing reached the target before the final copy, which is
    // undone with the rest or was never made.
    if (undone || m_p.UseTempTable) {
        m_outcome.heldBack = m_outcome.inserted + m_outcome.updated;
        m_outcome.inserted = m_outcome.updated = 0;
    }
    m_outcome.result = ImportResult::Failed;
    m_outcome.message = ImportErrorText(error);
    bool shown = false;
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. A ShownFailure is
        // neither listed nor reported again, though the outcome still carries its message.
        std::rethrow_exception(error);
    } catch (const ShownFailure&) {
        shown = true;
    } catch (...) {
    }
    if (shown)
        return;
    // Text left in m_rowText means the error struck while that row was being processed, so the
    // line gets its number. A failed commit or copy finds it empty and is listed without one.
    if (!m_rowText.isEmpty())
        m_sink.appendError(QString::number(m_rowNumber) + QStringLiteral(";ERROR;") + m_rowText +
                           m_outcome.message);
    else
        m_sink.appendError(m_outcome.message);
    if (m_outcome.heldBack > 0)
        m_sink.appendError(QCoreApplication::translate(
                               "Import", "A tábla változatlan maradt: a hiba előtt feldolgozott %1 sor "
                                         "nem került be.")
                               .arg(m_outcome.heldBack));
    m_sink.reportError(error);
}

} // namespace

// tempTable may come back with a generated name, which the caller needs to find the rows a
// held-back run leaves there.
ImportOutcome RunImport(const TXLSbeoparams& params, QString& tempTable, ImportSink& sink,
                        const SheetOpener& opener) {
    ImportRunner runner(params, tempTable, sink, opener);
    return runner.run();
}
