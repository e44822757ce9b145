#pragma once

#include <QString>
#include <QStringList>

// The text rules of connecting, kept apart from the window.
namespace ConnectSteps {

// Parameter lines for a database file chosen in the file dialog.
QStringList fileParams(const QString& path);
// Parameter lines typed on the "Open database" page, exactly as typed.
QStringList typedServerParams(const QString& server, const QString& user, const QString& password);

// The "DB Info" lines of an alias. A password value is never shown.
QStringList aliasInfoLines(const QString& dbName, const QString& driverName, const QStringList& params);

// What the "Open database" page shows again after a failed connect: the value after the first
// "=" of the first line containing the key (letter case ignored), at most 100 characters.
QString refillValue(const QStringList& params, const QString& key);

// "Connected: yyyy.mm.dd hh:nn:ss"
QString connectedLine();

// The nine names never offered in the alias list (exact comparison), and the list itself.
QStringList hiddenAliasNames();
QStringList aliasListNames(const QStringList& databaseNames);

} // namespace ConnectSteps
