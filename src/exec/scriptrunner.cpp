#include "exec/scriptrunner.h"

#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/statementcut.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <optional>

ScriptRunResult RunScriptFile(const QString& fileName, bool quiet, Query& query,
                              const std::function<void(const QStringList&)>& log,
                              const std::function<void(const QString&)>& show) {
    ScriptRunResult r;
    if (!QFileInfo::exists(fileName))
        return r;
    r.found = true;
    // A file that will not decode is found out before anything runs.
    TextFileReader::validate(fileName);
    TextFileReader in(fileName);
    const QString badName = fileName + QStringLiteral("_BAD.TXT");
    std::optional<TextFileWriter> bad;
    bad.emplace(badName);

    query.close();
    query.setParamCheck(false);
    query.setSql(QStringList());
    QStringList statement;
    QString collected;
    bool inComment = false;
    bool trigger = false;
    QString terminator = QStringLiteral(";");

    auto runStatement = [&]() {
        query.setSql(statement);
        try {
            query.execSql();
            ++r.executed;
        } catch (...) {
            ++r.failed;
            if (!quiet)
                show(fileName + QStringLiteral(" : Hibás SQL utasítás:") + QLatin1Char('\r') + collected);
            if (log)
                log(statement);
            for (const auto& l : statement)
                bad->writeLine(l);
        }
        query.close();
        query.setSql(QStringList());
        statement.clear();
        collected.clear();
    };

    QString raw;
    while (in.readLine(raw)) {
        const QString trimmed = raw.trimmed();
        const auto c = StatementCut::stripComments(trimmed, inComment);
        if (!c.textBeforeOpenComment.isEmpty()) {
            statement << c.textBeforeOpenComment;
            collected += c.textBeforeOpenComment;
        }
        const QString line = c.line;
        QString newTerminator;
        if (!inComment && StatementCut::isSetTerm(line, terminator, newTerminator)) {
            terminator = newTerminator;
            continue;
        }
        if (!line.isEmpty() && !inComment) {
            statement << line;
            collected += line;
            if (terminator == QLatin1String(";") && StatementCut::startsTriggerBody(line, statement.size()))
                trigger = true;
        }
        if (terminator != QLatin1String(";")) {
            if (!inComment && !line.isEmpty() && line.endsWith(terminator)) {
                QString& tail = statement.last();
                tail.chop(terminator.size());
                tail = tail.trimmed();
                if (tail.isEmpty())
                    statement.removeLast();
                if (!statement.isEmpty())
                    runStatement();
            }
            continue;
        }
        if ((line.endsWith(QLatin1Char(';')) && !trigger) ||
            (line.toUpper() == QLatin1String("END;") && !inComment))
            runStatement();
    }

    if (r.failed > 0) {
        bad->commit();
    } else {
        bad.reset();
        QFile::remove(badName);
    }
    r.renamedTo = fileName.left(fileName.size() - 4) + QStringLiteral("_done_") +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".sql");
    if (!QFile::rename(fileName, r.renamedTo))
        throw AppError(QStringLiteral("Cannot rename %1 to %2").arg(fileName, r.renamedTo));

    r.summary = fileName + QStringLiteral(" beolvasva :") + QLatin1Char('\r') + QString::number(r.executed) +
                QStringLiteral(" db végrehajtva,") + QLatin1Char('\r');
    if (r.failed < 1)
        r.summary += QStringLiteral("Nem volt hibás utasítás") + QLatin1Char('\r');
    else
        r.summary += QString::number(r.failed) + QStringLiteral(" db hibás utasítás, letárolva a ") + fileName +
                     QStringLiteral("_BAD.TXT fájlba.") + QLatin1Char('\r');
    show(r.summary);
    return r;
}
