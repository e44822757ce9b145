/*
 * Gives a script run what it needs to know about its connection and its errors: the dialect to cut
 * by, readable error lines, whether the connection was lost, and comment text for logs and files.
 * The functions keep no state between calls. Errors arrive as exception_ptr and are rethrown here
 * to be sorted by type.
 */
#include "exec/scriptsteps.h"

#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/errormap.h"
#include "engine/query.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ScriptSteps {

ScriptDialect dialectOf(const Query& query) {
    try {
        // The active driver's name decides; the connection's driverName() serves only while that
        // is empty.
        if (const Connection* c = query.connection())
            return scriptDialectFor(c->activeDriverName().isEmpty() ? c->driverName()
                                                                    : c->activeDriverName());
    } catch (...) {
        // An unknown database: the statement itself will say so when it runs.
    }
    return ScriptDialect::Firebird;
}

QStringList errorLines(std::exception_ptr error) {
    QStringList out;
    const auto add = [&out](const QString& text, const QString& prefix = QString()) {
        bool first = true;
        for (const auto& line : text.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.isEmpty())
                continue;
            // Only the first line that is not blank gets the prefix: code -104 with two lines of
            // text gives "SQL error -104: " before the first and nothing before the second.
            out << (first ? prefix : QString()) + t;
            first = false;
        }
    };
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const EngineError& e) {
        for (const auto& entry : e.entries())
            add(entry.message,
                entry.nativeCode != 0 ? QStringLiteral("SQL error %1: ").arg(entry.nativeCode) : QString());
    } catch (const AppError& e) {
        add(e.message());
    } catch (const std::exception& e) {
        add(QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
    // A null pointer, an exception of a foreign type and a blank message all end here, so callers
    // get at least one line.
    if (out.isEmpty())
        out << QCoreApplication::translate("Exec", "unknown error");
    return out;
}

QString errorComment(std::exception_ptr error) {
    QString text = errorLines(error).join(QLatin1Char(' '));
    text.replace(QLatin1String("*/"), QLatin1String("* /"));
    return QStringLiteral("/* ") + text + QStringLiteral(" */");
}

bool connectionLost(std::exception_ptr error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const EngineError& e) {
        static const QRegularExpression firebirdNetwork(
            QStringLiteral(
                "connection (lost|shutdown|rejected)|error (reading|writing) data (from|to) the connection|"
                "unable to complete network request|connection (was )?killed"),
            QRegularExpression::CaseInsensitiveOption);
        for (const auto& entry : e.entries()) {
            if (entry.engineCode == engineCodeFor(EngineCondition::LostConnection))
                return true;
            // The native numbers below are compared only for errors the engine reports as plain
            // server errors.
            if (entry.engineCode != engineCodeFor(EngineCondition::ServerSqlError))
                continue;
            // MySQL: gone away, lost during the query, killed; Firebird: a network error (-902).
            if (entry.nativeCode == 2006 || entry.nativeCode == 2013 || entry.nativeCode == 1927)
                return true;
            // Firebird uses -902 for other failures too, so the message must also speak of the
            // network or the connection.
            if (entry.nativeCode == -902 && firebirdNetwork.match(entry.message).hasMatch())
                return true;
        }
    } catch (...) {
    }
    return false;
}

QString notSentLine(const CutPiece& piece, const QString& why) {
    // simplified() folds line breaks and runs of blanks into single spaces and trims the end, so
    // the semicolon is the last character when the check looks for it.
    QString text = piece.lines.join(QLatin1Char(' ')).simplified();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    text.replace(QLatin1String("*/"), QLatin1String("* /"));
    return QStringLiteral("/* ") + why + QStringLiteral(": ") + text + QStringLiteral(" */");
}

QStringList unknownOutcomeLines(const QStringList& statement) {
    QStringList out{
        QStringLiteral("-- OUTCOME UNKNOWN: the connection was lost while this statement ran, so it may"),
        QStringLiteral("-- have been stored. Check the database; run it again only if it was not stored,"),
        QStringLiteral("-- by removing the \"-- \" in front of its lines.")};
    for (const auto& line : statement)
        out << QStringLiteral("-- ") + line;
    return out;
}

} // namespace ScriptSteps
