/*
 * Chooses the driver for a configured driver name and the column type for a DECIMAL. Both are
 * chains of tests in which the first match wins, so the order of the tests matters in
 * decimalColumn, where later branches rely on earlier ones having returned.
 */
#include "engine/configfiles.h"
#include "engine/decimalcolumn.h"

#include <algorithm>
#include "engine/driver.h"
#include "engine/errormap.h"
#include "engine/firebirddriver.h"
#include "engine/mariadbdriver.h"
#include "engine/qtsqldriver.h"
#include "engine/standarddriver.h"

QString ConnectParams::value(const QString& name) const { return paramValue(lines, name); }

std::unique_ptr<DriverConnection> createDriver(const QString& driverName) {
    const QString upper = driverName.toUpper();
    if (upper == QLatin1String("INTRBASE"))
        return createFirebirdDriver();
    if (upper.startsWith(QLatin1String("MYSQL")))
        return createMariaDbDriver(); // hands an alias with ODBC DSN on to Qt's ODBC driver
    if (upper == QLatin1String("SQL SERVER"))
        return createQtSqlDriver(QtSqlFlavor::SqlServer);
    if (upper.startsWith(QLatin1String("ORACLE")))
        return createQtSqlDriver(QtSqlFlavor::Oracle);
    if (upper == QLatin1String("STANDARD") || upper.isEmpty())
        return createStandardDriver();
    // Every other configured driver is reached through its ODBC data source.
    return createQtSqlDriver(QtSqlFlavor::GenericOdbc);
}

DecimalColumn decimalColumn(int precision, int scale, int widest) {
    precision = std::max(precision, 1);
    scale = std::max(scale, 0);
    // An integer column must hold at least its declared digits, so a smaller widest is raised to
    // the precision.
    widest = std::max(widest, precision);
    // 18 nines fit in a signed 64-bit integer, whose limit is about 9.22e18; 19 nines do not.
    if (precision > 18)
        return {DataType::Float, StoreKind::Double, false, false, precision, scale};
    // With scale 2, 123.45 is stored as 12345, although the column still presents itself as Float.
    if (scale > 0)
        return {DataType::Float, StoreKind::Int64, true, true, precision, scale};
    // 9999 fits in 16 bits but 99999 does not, so precision 4 with widest 5 becomes an Integer.
    if (widest <= 4)
        return {DataType::Smallint, StoreKind::Int16, true, false, precision, scale};
    if (widest <= 9)
        return {DataType::Integer, StoreKind::Int32, true, false, precision, scale};
    return {DataType::Largeint, StoreKind::Int64, true, false, precision, scale};
}
