#include "exec/scriptrunner.h"

#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/scriptsteps.h"
#include "exec/statementcut.h"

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

QString summaryOf(const QString& fileName, const ScriptRunResult& r) {
    const QChar cr = QLatin1Char('\r');
    QString s = fileName + QStringLiteral(" beolvasva :") + cr + QString::number(r.executed) +
                QStringLiteral(" db végrehajtva,") + cr;
    if (r.failed < 1)
        s += QStringLiteral("Nem volt hibás utasítás") + cr;
    else
        s += QString::number(r.failed) + QStringLiteral(" db hibás utasítás, letárolva a ") + fileName +
             QStringLiteral("_BAD.TXT fájlba.") + cr;
    if (r.unknown > 0)
        s += QString::number(r.unknown) +
             QStringLiteral(
                 " db utasítás kimenetele ismeretlen (megszakadt a kapcsolat), megjegyzésként letárolva a ") +
             fileName + QStringLiteral("_BAD.TXT fájlba.") + cr;
    if (r.directives > 0)
        s += QString::number(r.directives) + QStringLiteral(" db kliensbeállítás (nem lett elküldve).") + cr;
    if (r.unsupported > 0)
        s += QString::number(r.unsupported) +
             QStringLiteral(" db szkriptben nem támogatott parancs kihagyva.") + cr;
    if (!r.companionError.isEmpty())
        s += r.companionError + cr + QStringLiteral("A szkript nem lett átnevezve: ") + fileName + cr;
    if (!r.readingNotice.isEmpty())
        s += r.readingNotice + cr;
    return s;
}

} // namespace

ScriptRunResult RunScriptFile(const QString& fileName, bool quiet, Query& query,
                              const std::function<void(const QStringList&)>& log,
                              const std::function<void(const QString&)>& show,
                              const std::function<void(const QString&)>& schemaChanged,
                              const QString& encoding, bool renameWhenDone,
                              const std::function<void(const ScriptRunResult&)>& progress) {
    ScriptRunResult r;
    if (!QFileInfo::exists(fileName))
        return r;
    r.found = true;
    // A file that will not decode is found out before anything runs.
    r.readingNotice = TextFileReader::validate(fileName, encoding);
    TextFileReader in(fileName, encoding);
    const QString badName = fileName + QStringLiteral("_BAD.TXT");
    Companion bad(badName, in.format());

    query.close();
    query.setParamCheck(false);
    query.setSql(QStringList());
    const ScriptDialect dialect = ScriptSteps::dialectOf(query);
    CutOptions cut;
    cut.dialect = dialect;
    StatementCutter cutter(cut);
    bool connectionDead = false;

    const auto report = [&](const CutPiece& piece, const QStringList& fileLines, const QString& message) {
        if (!quiet)
            show(fileName + QStringLiteral(" : Hibás SQL utasítás:") + QLatin1Char('\r') + message);
        if (log)
            log(piece.lines);
        bad.write(fileLines);
    };
    const auto handle = [&](const CutPiece& piece) {
        switch (piece.kind) {
        case PieceKind::Statement:
        case PieceKind::Commit:
        case PieceKind::Rollback:
            try {
                ScriptSteps::run(query, piece, dialect);
                ++r.executed;
                if (!piece.schema.isEmpty() && schemaChanged)
                    schemaChanged(piece.schema);
            } catch (...) {
                // Only the statement under which the connection died is in doubt; later ones
                // never reached the server.
                if (!connectionDead && ScriptSteps::connectionLost(std::current_exception())) {
                    connectionDead = true;
                    ++r.unknown;
                    report(piece, ScriptSteps::unknownOutcomeLines(piece.lines), piece.lines.join(QString()));
                } else {
                    ++r.failed;
                    report(piece, piece.lines, piece.lines.join(QString()));
                }
            }
            query.close();
            query.setSql(QStringList());
            if (progress)
                progress(r);
            break;
        case PieceKind::Directive:
            if (piece.terminator.isEmpty())
                ++r.directives;
            break;
        case PieceKind::Unsupported:
            ++r.unsupported;
            if (log)
                log(QStringList{ScriptSteps::notSentLine(piece, QStringLiteral("Not run: ") + piece.note)});
            break;
        case PieceKind::Unterminated:
            ++r.failed;
            report(piece,
                   QStringList{QStringLiteral("/* ") + piece.note + QStringLiteral(" */")} + piece.lines,
                   piece.note);
            break;
        }
    };

    QList<CutPiece> pieces;
    QString raw;
    while (in.readLine(raw)) {
        cutter.addLine(raw, pieces);
        for (const auto& piece : std::as_const(pieces))
            handle(piece);
        pieces.clear();
    }
    cutter.finish(pieces);
    for (const auto& piece : std::as_const(pieces))
        handle(piece);

    bad.close(badName);
    r.companionError = bad.error();
    if (r.companionError.isEmpty() && renameWhenDone) {
        r.renamedTo = fileName.left(fileName.size() - 4) + QStringLiteral("_done_") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                      QStringLiteral(".sql");
        if (!QFile::rename(fileName, r.renamedTo))
            throw AppError(QStringLiteral("Cannot rename %1 to %2").arg(fileName, r.renamedTo));
    }
    r.summary = summaryOf(fileName, r);
    show(r.summary);
    return r;
}
