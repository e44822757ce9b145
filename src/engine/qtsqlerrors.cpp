#include "engine/qtsqlerrors.h"

#include "engine/errormap.h"

#include <QRegularExpression>
#include <QSqlError>

namespace qtsql {
namespace {

// Never let a password reach a message, a log or an error file.
QString withoutSecrets(QString text, const QString& password) {
    static const QRegularExpression pwd(QStringLiteral("(PWD\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    text.replace(pwd, QStringLiteral("\\1****"));
    // Very short passwords would match ordinary words of the message.
    if (password.size() >= 3)
        text.replace(password, QStringLiteral("****"));
    return text;
}

bool isBrokenLink(const QSqlError& e, int native) {
    // MySQL client: server gone away, lost connection. ODBC: communication link failure.
    if (native == 2006 || native == 2013)
        return true;
    const QString text = e.databaseText();
    return text.contains(QLatin1String("08S01")) || text.contains(QLatin1String("08003"));
}

} // namespace

int nativeCodeOf(const QSqlError& e) {
    // One number, or with some Qt versions one per diagnostic record ("0;20009").
    const QStringList parts = e.nativeErrorCode().split(QLatin1Char(';'));
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        if (ok && n != 0)
            return n;
    }
    return 0;
}

QString messageOf(const QSqlError& e, const QString& password) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Database error");
    return withoutSecrets(text, password);
}

EngineError statementError(const QSqlError& e, const QString& password) {
    const int native = nativeCodeOf(e);
    const EngineCondition c =
        isBrokenLink(e, native) ? EngineCondition::LostConnection : EngineCondition::ServerSqlError;
    return engineError(c, native, messageOf(e, password));
}

} // namespace qtsql
