/*
 * Builds and reads the "KEY=value" connection parameters, and prepares the texts and the alias
 * list for connecting. The functions share no state. Parameters made by the first two can go to
 * aliasInfoLines for display or to refillValue to get a value back.
 */
#include "app/connectsteps.h"

#include <QCoreApplication>
#include <QDateTime>

namespace ConnectSteps {

QStringList fileParams(const QString& path) {
    return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=sysdba")};
}

QStringList typedServerParams(const QString& server, const QString& user, const QString& password) {
    return {QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + user,
            QStringLiteral("PASSWORD=") + password};
}

QStringList aliasInfoLines(const QString& dbName, const QString& driverName, const QStringList& params) {
    QStringList lines{QCoreApplication::translate("Tvelmor2fm", "Alias name= ") + dbName,
                      QCoreApplication::translate("Tvelmor2fm", "Driver name=") + driverName,
                      QCoreApplication::translate("Tvelmor2fm", "Database parameters:")};
    for (const auto& p : params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        // The key is trimmed and compared without case, so "Password = x" is shown as "Password
        // =********". The mask has a fixed length and does not tell how long the password is.
        if (eq > 0 && p.left(eq).trimmed().compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            lines << p.left(eq + 1) + QStringLiteral("********");
        else
            lines << p;
    }
    return lines;
}

QString refillValue(const QStringList& params, const QString& key) {
    for (const auto& p : params) {
        // The first entry containing the key decides, even when it has no equals sign and gives an
        // empty value. Values are cut to 100 characters.
        if (!p.contains(key, Qt::CaseInsensitive))
            continue;
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : p.mid(eq + 1, 100);
    }
    return {};
}

QString connectedLine() {
    return QCoreApplication::translate("Tvelmor2fm", "Connected: ") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

QStringList hiddenAliasNames() {
    return {QStringLiteral("d_alap"),       QStringLiteral("d_velmor"),  QStringLiteral("dBASE fájlok"),
            QStringLiteral("DBDEMOS"),      QStringLiteral("DefaultDD"), QStringLiteral("Excel fájlok"),
            QStringLiteral("IBLocal"),      QStringLiteral("LocalServer"),
            QStringLiteral("MS Access adatbázis")};
}

// Hiding needs the exact case, so "dbdemos" stays listed while "DBDEMOS" does not. Sorting ignores
// case.
QStringList aliasListNames(const QStringList& databaseNames) {
    const QStringList hidden = hiddenAliasNames();
    QStringList out;
    for (const auto& n : databaseNames)
        if (!hidden.contains(n, Qt::CaseSensitive))
            out << n;
    out.sort(Qt::CaseInsensitive);
    return out;
}

} // namespace ConnectSteps
