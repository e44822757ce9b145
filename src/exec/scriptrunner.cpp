/*
 * Runs a script file against a query in two passes. The first counts the lines and learns whether
 * the script has transaction statements of its own; the second feeds the cutter line by line and
 * hands the pieces it yields to a ScriptRun, which sends them, counts them and writes failures to
 * the companion file. Counts, stop state and messages gather in one ScriptRunResult that all the
 * steps share. The first pass has to come first because the transaction object takes
 * ownTransactions when it is built, and the summary comes last because it reports what the final
 * commit, the companion and the stop left in the result.
 */
#include "exec/scriptrunner.h"

#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/executor.h"
#include "exec/scriptsteps.h"
#include "exec/statementcut.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// The companion file: every write is checked; after the first failure nothing more is written
// and the failure is kept to be told, with the file's name and the system's reason.
class Companion {
public:
    Companion(const QString& path, const TextFileFormat& format) : m_writer(std::in_place, path, format) {}

    void write(const QStringList& lines) {
        if (!m_error.isEmpty())
            return;
        // Set before the first line is written, so a companion whose first write fails still
        // counts as used and close() does not remove it.
        m_used = true;
        try {
            for (const auto& l : lines)
                m_writer->writeLine(l);
        } catch (const AppError& e) {
            m_error = e.message();
        }
    }
    // Keeps the file when something went into it, else removes it.
    void close(const QString& path) {
        if (m_used && m_error.isEmpty()) {
            try {
                m_writer->commit();
            } catch (const AppError& e) {
                m_error = e.message();
            }
        }
        // Tested after the commit, since a failed commit sets m_error too. The writer is destroyed
        // before the file is removed, so it cannot still be holding it.
        if (!m_used || !m_error.isEmpty()) {
            m_writer.reset();
            if (!m_used)
                QFile::remove(path);
        }
    }
    const QString& error() const { return m_error; }

private:
    std::optional<TextFileWriter> m_writer;
    bool m_used = false;
    QString m_error;
};

// Lines are separated by a lone carriage return. The executed count and the line about failures
// are there in any case; the other lines appear only when their count, flag or message is set.
QString summaryOf(const QString& fileName, const ScriptRunResult& r) {
    const QChar cr = QLatin1Char('\r');
    QString s = fileName + QCoreApplication::translate("ScriptRunner", " beolvasva :") + cr +
                QString::number(r.executed) +
                QCoreApplication::translate("ScriptRunner", " db végrehajtva,") + cr;
    if (r.failed < 1)
        s += QCoreApplication::translate("ScriptRunner", "Nem volt hibás utasítás") + cr;
    else
        s += QString::number(r.failed) +
             QCoreApplication::translate("ScriptRunner", " db hibás utasítás, letárolva a ") + fileName +
             QCoreApplication::translate("ScriptRunner", "_BAD.TXT fájlba.") + cr;
    if (r.unknown > 0)
        s += QString::number(r.unknown) +
             QCoreApplication::translate(
                 "ScriptRunner",
                 " db utasítás kimenetele ismeretlen (megszakadt a kapcsolat), megjegyzésként letárolva a ") +
             fileName + QCoreApplication::translate("ScriptRunner", "_BAD.TXT fájlba.") + cr;
    if (r.directives > 0)
        s += QString::number(r.directives) +
             QCoreApplication::translate("ScriptRunner", " db kliensbeállítás (nem lett elküldve).") + cr;
    if (r.unsupported > 0)
        s += QString::number(r.unsupported) +
             QCoreApplication::translate("ScriptRunner", " db szkriptben nem támogatott parancs kihagyva.") +
             cr;
    // Shown for a script with its own transactions even when both counts are 0, and otherwise only
    // when something was rolled back.
    if (r.ownTransactions || r.rolledBack > 0)
        s += QCoreApplication::translate(
                 "ScriptRunner", "Tranzakciók: %1 utasítás véglegesítve (commit), %2 visszavonva (rollback).")
                 .arg(r.committed)
                 .arg(r.rolledBack) +
             cr;
    if (!r.finishError.isEmpty())
        s += QCoreApplication::translate("ScriptRunner", "A záró commit nem sikerült: ") + r.finishError + cr;
    if (r.halted)
        s += (r.bailed
                  ? QCoreApplication::translate("ScriptRunner", "Az első hibás utasításnál megállt (--bail)")
                  : QCoreApplication::translate("ScriptRunner", "Leállítva (Halt)")) +
             QCoreApplication::translate(
                 "ScriptRunner",
                 ": a %1. sortól a szkript többi része nem futott le, a szkript nem lett átnevezve.")
                 .arg(r.stoppedAtLine) +
             cr;
    if (!r.companionError.isEmpty())
        s += r.companionError + cr +
             QCoreApplication::translate("ScriptRunner", "A szkript nem lett átnevezve: ") + fileName + cr;
    if (!r.readingNotice.isEmpty())
        s += r.readingNotice + cr;
    return s;
}

// Whether a line's bytes may begin a transaction statement: its first character, past ASCII
// blanks, is one such a statement begins with, or is not ASCII (then its text tells).
bool mayBeTransactionLine(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        // The letters stand for COMMIT, ROLLBACK and RELEASE, SAVEPOINT, SET and START, and BEGIN.
        // A new statement in isTransactionLine() needs its first letter here as well, or its line
        // may never be decoded and seen.
        switch (c) {
        case 'C':
        case 'c':
        case 'R':
        case 'r':
        case 'S':
        case 's':
        case 'B':
        case 'b':
            return true;
        default:
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and never reach 0x80.
            return static_cast<uchar>(c) >= 0x80;
        }
    }
    return false;
}

// One pass before anything runs: a file that will not decode is found out, the lines are counted
// for the progress, and the script's own transaction statements are seen. Only lines that may be
// transaction statements are decoded. Returns the encoding the file is read in.
QString lookOver(const QString& fileName, const QString& encoding, ScriptRunResult& r) {
    TextFileReader in(fileName, encoding);
    QString line;
    // Turns false for good once a transaction statement was seen; from then on the lines are only
    // counted.
    const auto wanted = [&r](QByteArrayView bytes) {
        return !r.ownTransactions && mayBeTransactionLine(bytes);
    };
    while (in.readLineIf(line, wanted)) {
        ++r.lines;
        if (!r.ownTransactions && isTransactionLine(line))
            r.ownTransactions = true;
    }
    r.readingNotice = in.notice();
    return in.encoding();
}

} // namespace

ScriptRunResult RunScriptFile(const QString& fileName, bool quiet, Query& query,
                              const std::function<void(const QStringList&)>& log,
                              const std::function<void(const QString&)>& show,
                              const std::function<void(const QString&)>& schemaChanged,
                              const QString& encoding, bool renameWhenDone,
                              const std::function<void(const ScriptRunResult&)>& progress) {
    // The hooks not set here keep their defaults: this form cannot be halted, does not bail, and
    // sends the notes of unsupported commands to log.
    ScriptRunHooks hooks;
    hooks.quiet = quiet;
    hooks.log = log;
    hooks.show = show;
    hooks.schemaChanged = schemaChanged;
    hooks.encoding = encoding;
    hooks.renameWhenDone = renameWhenDone;
    hooks.progress = progress;
    return RunScriptFile(fileName, query, hooks);
}

namespace {

// One run of a script file: the pieces the cutter hands out, one after another.
class ScriptRun {
public:
    // Reads r.ownTransactions at once, so lookOver() must have filled r before. The other
    // arguments are kept as references and must outlive the run.
    ScriptRun(const QString& fileName, Query& query, const ScriptRunHooks& hooks, ScriptRunResult& r,
              Companion& bad)
        : m_fileName(fileName), m_query(query), m_hooks(hooks), m_r(r), m_bad(bad),
          m_dialect(ScriptSteps::dialectOf(query)), m_transaction(query, m_dialect, r.ownTransactions) {}

    // False when the run stops here (halted, or bail after a failure).
    bool handle(const CutPiece& piece) {
        // Checked ahead of each piece, so a halt takes effect between statements. Relaxed order is
        // enough because only the flag itself is read, and no other data is handed over through
        // it.
        if (m_hooks.halt && m_hooks.halt->load(std::memory_order_relaxed)) {
            stop(piece.line, false);
            return false;
        }
        switch (piece.kind) {
        case PieceKind::Statement:
        case PieceKind::Commit:
        case PieceKind::Rollback:
            return statement(piece);
        case PieceKind::Directive:
            // The transaction object needs to see directives because SET AUTODDL changes how it
            // runs later DDL.
            m_transaction.directive(piece);
            // A directive that carries a terminator is left out of the count of client settings.
            if (piece.terminator.isEmpty())
                ++m_r.directives;
            return true;
        case PieceKind::Unsupported:
            ++m_r.unsupported;
            if (m_hooks.note)
                m_hooks.note(ScriptSteps::notSentLine(piece, QStringLiteral("Not run: ") + piece.note));
            else if (m_hooks.log)
                m_hooks.log(
                    QStringList{ScriptSteps::notSentLine(piece, QStringLiteral("Not run: ") + piece.note)});
            return true;
        case PieceKind::Unterminated:
            // This text was never sent, yet it counts as failed. The note is wrapped in an
            // AppError so that the failed hook gets an exception here as it does for a server
            // error.
            ++m_r.failed;
            report(piece,
                   QStringList{QStringLiteral("/* ") + piece.note + QStringLiteral(" */")} + piece.lines,
                   piece.note, std::make_exception_ptr(AppError(piece.note)), false);
            // With bail the comma expression records the stop and yields false. The stop is at the
            // piece's own first line, since none of it ran.
            return !m_hooks.bail || (stop(piece.line, true), false);
        }
        return true;
    }

    void finish() {
        // Needed after a stop as well: halted makes an open Firebird transaction of the script's
        // roll back instead of commit. The second argument has a MySQL transaction left open
        // rolled back even when the script ran to its end. The counts are copied afterwards
        // because this call can change them.
        m_r.finishError = m_transaction.finish(m_r.halted, true);
        m_r.committed = m_transaction.committed();
        m_r.rolledBack = m_transaction.rolledBack();
    }

private:
    bool statement(const CutPiece& piece) {
        ScriptStatement done;
        // The time is read and formatted only for a log that shows it.
        if (m_hooks.done)
            done.start = logTime();
        bool ok = true;
        try {
            // A failure arrives as an exception, so the count below takes in only pieces that
            // succeeded, COMMIT and ROLLBACK among them.
            done.outcome = m_transaction.run(piece);
            ++m_r.executed;
            if (!piece.schema.isEmpty() && m_hooks.schemaChanged)
                m_hooks.schemaChanged(piece.schema);
        } catch (...) {
            ok = false;
            const std::exception_ptr error = std::current_exception();
            // A statement cancelled by a halt was undone: it is one of those not run.
            if (m_hooks.halt && m_hooks.halt->load()) {
                m_query.close();
                m_query.setSql(QStringList());
                // Leaves before any failure is counted or reported, and gives the statement's own
                // line as the first one not run.
                stop(piece.line, false);
                return false;
            }
            // Only the statement under which the connection died is in doubt; later ones
            // never reached the server.
            if (!m_connectionDead && ScriptSteps::connectionLost(error)) {
                // Stays set for the rest of the run. If statement 5 loses the connection and 6 and
                // 7 then fail with the same kind of error, unknown ends at 1 and failed grows by
                // 2.
                m_connectionDead = true;
                ++m_r.unknown;
                report(piece, ScriptSteps::unknownOutcomeLines(piece.lines), piece.lines.join(QString()),
                       error, true);
            } else {
                ++m_r.failed;
                report(piece, QStringList{ScriptSteps::errorComment(error)} + piece.lines,
                       piece.lines.join(QString()), error, false);
            }
        }
        // Done after success and failure alike, so that the next piece and the hooks below find
        // the query closed and without text.
        m_query.close();
        m_query.setSql(QStringList());
        if (ok && m_hooks.done) {
            done.end = logTime();
            done.lines = piece.lines;
            m_hooks.done(done);
        }
        // Refreshed before the progress hook reads them. Statements in a transaction still open
        // are in neither count until it ends.
        m_r.committed = m_transaction.committed();
        m_r.rolledBack = m_transaction.rolledBack();
        if (m_hooks.progress)
            m_hooks.progress(m_r);
        if (!ok && m_hooks.bail) {
            stop(piece.line + piece.lines.size(), true);
            return false;
        }
        return true;
    }

    void report(const CutPiece& piece, const QStringList& fileLines, const QString& message,
                std::exception_ptr error, bool unknown) {
        // Quiet silences only this message; the log and failed hooks and the companion file still
        // get the failure. The hooks receive the bare statement, while fileLines already carries
        // the comment meant for the file.
        if (!m_hooks.quiet && m_hooks.show)
            m_hooks.show(m_fileName + QCoreApplication::translate("Exec", " : Hibás SQL utasítás:") +
                         QLatin1Char('\r') + message);
        if (m_hooks.log)
            m_hooks.log(piece.lines);
        if (m_hooks.failed)
            m_hooks.failed(piece.lines, error, unknown);
        m_bad.write(fileLines);
    }

    // Only records the stop. The caller must also return false, which is what ends the reading
    // loop.
    void stop(qint64 line, bool bailed) {
        m_r.halted = true;
        m_r.bailed = bailed;
        m_r.stoppedAtLine = std::max<qint64>(line, 1);
    }

    const QString& m_fileName;
    Query& m_query;
    const ScriptRunHooks& m_hooks;
    ScriptRunResult& m_r;
    Companion& m_bad;
    // Must stay declared before m_transaction, whose initialiser reads it: members are initialised
    // in the order of their declaration.
    ScriptDialect m_dialect;
    ScriptTransaction m_transaction;
    bool m_connectionDead = false;
};

} // namespace

ScriptRunResult RunScriptFile(const QString& fileName, Query& query, const ScriptRunHooks& hooks) {
    ScriptRunResult r;
    // A missing file returns with found false, before the query is touched or a hook is called.
    if (!QFileInfo::exists(fileName))
        return r;
    r.found = true;
    // A file found to be UTF-8 need not be looked over for it again.
    const QString readAs = lookOver(fileName, hooks.encoding, r);
    TextFileReader in(fileName, readAs == QLatin1String("UTF-8") ? readAs : hooks.encoding);
    const QString badName = fileName + QStringLiteral("_BAD.TXT");
    // The companion is written in the format the script was read in.
    Companion bad(badName, in.format());

    query.close();
    query.setParamCheck(false);
    query.setSql(QStringList());
    CutOptions cut;
    cut.dialect = ScriptSteps::dialectOf(query);
    StatementCutter cutter(cut);
    ScriptRun run(fileName, query, hooks, r, bad);

    QList<CutPiece> pieces;
    QString raw;
    bool going = true;
    while (going && in.readLine(raw)) {
        r.line = in.lineNumber();
        cutter.addLine(raw, pieces);
        // One line may yield several pieces or none. After a stop, the remaining pieces of the
        // same line are dropped too.
        for (qsizetype i = 0; going && i < pieces.size(); ++i)
            going = run.handle(pieces[i]);
        // Emptied so that no piece already handled is still in the list when the next line is cut.
        pieces.clear();
    }
    // Only a run that was not stopped asks for the text left over at the end; after a stop that
    // text belongs to the part not run.
    if (going) {
        cutter.finish(pieces);
        for (qsizetype i = 0; going && i < pieces.size(); ++i)
            going = run.handle(pieces[i]);
    }
    run.finish();

    // Must come before error() is read, since the commit in close() can be what fails, and that
    // failure prevents the rename.
    bad.close(badName);
    r.companionError = bad.error();
    // A script stopped half way is not done: it keeps its name, to be run again once mended.
    if (r.companionError.isEmpty() && hooks.renameWhenDone && !r.halted) {
        // A script run again within the same second must neither fail nor replace the earlier one.
        const QString stem = fileName.left(fileName.size() - 4) + QStringLiteral("_done_") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
        r.renamedTo = stem + QStringLiteral(".sql");
        // If the stamped name is taken, tries the endings _2, _3 and so on until one is free.
        for (int n = 2; QFile::exists(r.renamedTo); ++n)
            r.renamedTo = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".sql");
        // The statements have already run at this point; the exception leaves before the summary
        // is made or shown.
        if (!QFile::rename(fileName, r.renamedTo))
            throw AppError(
                QCoreApplication::translate("Exec", "Cannot rename %1 to %2").arg(fileName, r.renamedTo));
    }
    r.summary = summaryOf(fileName, r);
    if (hooks.show)
        hooks.show(r.summary);
    return r;
}
