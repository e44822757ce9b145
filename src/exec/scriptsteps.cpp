#include "exec/scriptsteps.h"

#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/errormap.h"
#include "engine/query.h"

#include <QRegularExpression>

namespace ScriptSteps {

ScriptDialect dialectOf(const Query& query) {
    try {
        if (const Connection* c = query.connection())
            return scriptDialectFor(c->activeDriverName().isEmpty() ? c->driverName()
                                                                    : c->activeDriverName());
    } catch (...) {
        // An unknown database: the statement itself will say so when it runs.
    }
    return ScriptDialect::Firebird;
}

qint64 run(Query& query, const CutPiece& piece, ScriptDialect dialect) {
    const bool control = piece.kind == PieceKind::Commit || piece.kind == PieceKind::Rollback;
    if (!control || dialect == ScriptDialect::MySql) {
        query.close();
        query.setParamCheck(false);
        query.setSql(piece.lines);
        return query.execSql();
    }
    query.close();
    Connection* c = query.connection();
    if (c && c->inTransaction()) {
        if (piece.kind == PieceKind::Commit)
            c->commit();
        else
            c->rollback();
    }
    return 0;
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
            if (entry.engineCode != engineCodeFor(EngineCondition::ServerSqlError))
                continue;
            // MySQL: gone away, lost during the query, killed; Firebird: a network error (-902).
            if (entry.nativeCode == 2006 || entry.nativeCode == 2013 || entry.nativeCode == 1927)
                return true;
            if (entry.nativeCode == -902 && firebirdNetwork.match(entry.message).hasMatch())
                return true;
        }
    } catch (...) {
    }
    return false;
}

QString notSentLine(const CutPiece& piece, const QString& why) {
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
