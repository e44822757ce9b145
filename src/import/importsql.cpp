/*
 * Builds, binds and releases the SQL of one import run. prepare opens an empty select over the
 * mapped columns of the work table, has the insert, update and delete built from it, and records
 * where the parameter of each definition sits. bind then fills one of those statements from values
 * for the current row, so prepare must have run first and values must keep the order of the
 * definitions. The free functions quote names, write the key conditions and the final MERGE, log
 * the run in BEOLOG and turn an exception into text.
 */
#include "import/importsql.h"

#include "common/sqlnames.h"
#include "engine/engineerror.h"
#include "framework/persistence.h"
#include "framework/tdm.h"
#include "schema/catalog.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
// Ignores case, because the definitions keep the spelling of the control table while ImportSqlName
// puts plain names in upper case. A missing name throws instead of giving -1, so bind can use the
// stored indexes without checking them.
int paramIndex(Query& q, const QString& name) {
    auto& params = q.params();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw DatabaseError(QStringLiteral("%1: Parameter '%2' not found").arg(q.name(), name));
}

// A missing value is cleared together with its type, so that the parameter still carries the type
// of its column when it is NULL.
void bindParam(Param& p, const QVariant& value, DataType type) {
    if (!value.isValid() || value.isNull())
        p.clear(type);
    else
        p.setValue(value);
}

} // namespace

// keyDefs holds indexes into defs, not field names. With definitions KOD and NEV as keys the lines
// are "WHERE KOD= :KEY1" and " AND NEV= :KEY2". Without keys the list is empty and a statement
// built from it has no WHERE.
QStringList ImportKeyConditions(const std::vector<size_t>& keyDefs, const AXLSdef& defs) {
    QStringList lines;
    // The markers are bound by position, so they get names of their own: a field name that is no
    // plain identifier ("NEV 2", "A OR 1=1") would not be one marker but marker and SQL text.
    for (size_t k = 0; k < keyDefs.size(); ++k)
        lines << (k == 0 ? QStringLiteral("WHERE ") : QStringLiteral(" AND ")) +
                     ImportSqlName(defs[keyDefs[k]].TableField) + QStringLiteral("= :KEY") +
                     QString::number(k + 1);
    return lines;
}

QString ImportSqlName(const QString& name) {
    // A name has to start with a letter to count as plain: "kod" goes on as KOD, while "NEV 2" or
    // "_kod" keeps its spelling and letter case for sqlName.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return sqlName(plain.match(name).hasMatch() ? name.toUpper() : name);
}

// A "$FIX" definition carries its constant in MasterField: "HU" there gives "HU" for each row,
// while a value starting with "$" gives an empty text, just as a definition that is not fixed
// does.
QString ImportFixedValue(const TXLSdef& d) {
    if (d.MasterTable != QLatin1String("$FIX") || d.MasterField.startsWith(QLatin1Char('$')))
        return {};
    return d.MasterField;
}

// "$FIX" has to be ruled out here because it fills the same two fields; otherwise master would
// build a count over a table of that name.
bool ImportHasMasterCheck(const TXLSdef& d) {
    return !d.MasterTable.isEmpty() && !d.MasterField.isEmpty() && d.MasterTable != QLatin1String("$FIX");
}

// May be called again for another run: the texts, values, master queries and index lists are all
// replaced. The select has to be open before BuildRecordStatements gets it, and the parameters can
// be looked up only after that call has filled the statements.
void ImportStatements::prepare(const AXLSdef& defs, const std::vector<size_t>& keyDefs, const QString& target,
                               const QString& workTable, bool withTempTable) {
    QStringList names, keys;
    for (const TXLSdef& d : defs)
        names << ImportSqlName(d.TableField);
    // The key list takes bare upper-case names, without the quoting that ImportSqlName may add to
    // the entries of names.
    for (size_t k : keyDefs)
        keys << defs[k].TableField.toUpper();
    const QString fieldList = names.join(QLatin1Char(','));
    // The condition is false for any row, so opening this reads the columns without fetching data.
    structure.setSql(QStringList{QStringLiteral("SELECT ") + fieldList + QStringLiteral(" FROM ") +
                                     ImportSqlName(workTable),
                                 QStringLiteral("WHERE 1=2")});
    structure.open();
    BuildRecordStatements(structure, insert, update, del, keys.join(QLatin1Char(',')));
    const QStringList conditions = ImportKeyConditions(keyDefs, defs);
    // The look-ups ask only whether a row exists, so one key column is enough to select; without
    // keys the whole field list takes its place.
    const QString firstKey = keyDefs.empty() ? fieldList : names[int(keyDefs.front())];
    existsInWork.setSql(QStringList{QStringLiteral("SELECT ") + firstKey + QStringLiteral(" FROM ") +
                                    ImportSqlName(workTable)} +
                        conditions);
    // Only a run through a temporary table has to look in the target separately; otherwise this
    // statement is left without text.
    existsInTarget.setSql(withTempTable ? QStringList{QStringLiteral("SELECT ") + firstKey +
                                                      QStringLiteral(" FROM ") + ImportSqlName(target)} +
                                              conditions
                                        : QStringList());
    values.assign(defs.size(), QVariant());
    // Resizing alone would keep the queries of an earlier run, whose SQL belongs to other
    // definitions.
    masters.clear();
    masters.resize(defs.size());
    m_keyDefs = keyDefs;
    m_insertParam.clear();
    m_updateParam.clear();
    m_oldKeyParam.clear();
    // One index per definition, in the same order as values, which lets bind walk them side by
    // side.
    for (const TXLSdef& d : defs) {
        m_insertParam.push_back(paramIndex(insert, d.TableField));
        m_updateParam.push_back(paramIndex(update, d.TableField));
    }
    // The update finds its row through separate "OLD_" parameters, because the plain name is
    // already taken by the new value of the column.
    for (size_t k : keyDefs)
        m_oldKeyParam.push_back(paramIndex(update, QStringLiteral("OLD_") + defs[k].TableField));
}

// columns must run parallel to values, and isUpdate must fit the statement passed in, since insert
// and update have their own parameter positions.
void ImportStatements::bind(Query& statement, const std::vector<const Field*>& columns, bool isUpdate) {
    auto& params = statement.params();
    const std::vector<int>& index = isUpdate ? m_updateParam : m_insertParam;
    for (size_t i = 0; i < values.size(); ++i)
        bindParam(params[size_t(index[i])], values[i], columns[i]->dataType());
    if (!isUpdate)
        return;
    // Old and new key are the same value, as the import finds a row by its key and does not change
    // it: for KOD 5 both KOD and OLD_KOD are bound to 5.
    for (size_t k = 0; k < m_keyDefs.size(); ++k)
        bindParam(params[size_t(m_oldKeyParam[k])], values[m_keyDefs[k]], columns[m_keyDefs[k]]->dataType());
}

// The query is built at the first call for a definition and kept, so d is not read again later and
// must be the definition at index def. The caller binds ERTEK and reads the count from DB.
Query& ImportStatements::master(size_t def, const TXLSdef& d) {
    auto& q = masters[def];
    if (!q) {
        q = std::make_unique<Query>(QStringLiteral("Q_beoszot"));
        q->setSql(QStringList{QStringLiteral("SELECT COUNT(*) DB"), QStringLiteral("FROM"),
                              ImportSqlName(d.MasterTable), QStringLiteral("WHERE"),
                              ImportSqlName(d.MasterField) + QStringLiteral(" = :ERTEK")});
    }
    return *q;
}

// existsInTarget stays as it is because it reads the target. After this call prepare has to run
// again before the next bind.
void ImportStatements::releaseWorkStatements() {
    for (Query* q : {&structure, &insert, &update, &del, &existsInWork})
        q->setSql(QStringList());
}

// The insert columns come from fields but the SET and ON parts from defs, so both must describe
// the same columns. With KOD as key and NEV beside it, ON is "T.KOD = S.KOD" and SET is "NEV =
// S.NEV".
QString ImportMergeStatement(const QString& target, const QString& temp, const QStringList& fields,
                             const std::vector<size_t>& keyDefs, const AXLSdef& defs) {
    QStringList columns, sourceColumns, sets, on;
    for (const QString& f : fields) {
        columns << ImportSqlName(f);
        sourceColumns << QStringLiteral("S.") + ImportSqlName(f);
    }
    // Without keys there is nothing to put into ON, so each temporary row is simply inserted.
    if (keyDefs.empty())
        return QStringLiteral("INSERT INTO %1 (%2)\nSELECT %3 FROM %4")
            .arg(ImportSqlName(target), columns.join(QStringLiteral(", ")),
                 columns.join(QStringLiteral(", ")), ImportSqlName(temp));
    for (size_t i = 0; i < defs.size(); ++i) {
        const QString n = ImportSqlName(defs[i].TableField);
        // Key columns go into ON only; in a matched row they are equal already and need no update.
        if (std::find(keyDefs.begin(), keyDefs.end(), i) != keyDefs.end())
            on << QStringLiteral("T.%1 = S.%1").arg(n);
        else
            sets << QStringLiteral("%1 = S.%1").arg(n);
    }
    // One arg call with several texts replaces the markers in a single pass, so a "%2" inside a
    // quoted name is not taken for a marker.
    QString sql = QStringLiteral("MERGE INTO %1 T\nUSING %2 S\nON (%3)\n")
                      .arg(ImportSqlName(target), ImportSqlName(temp), on.join(QStringLiteral(" AND ")));
    // When every field is a key there is nothing to set, and an empty SET list would be no valid
    // SQL; matched rows then stay as they are.
    if (!sets.isEmpty())
        sql += QStringLiteral("WHEN MATCHED THEN UPDATE SET ") + sets.join(QStringLiteral(", ")) +
               QLatin1Char('\n');
    sql += QStringLiteral("WHEN NOT MATCHED THEN INSERT (%1)\nVALUES (%2)")
               .arg(columns.join(QStringLiteral(", ")), sourceColumns.join(QStringLiteral(", ")));
    return sql;
}

void WriteImportLog(const QString& fileName, const QString& table) {
    Query q(QStringLiteral("qi_beolog"));
    q.setSql(
        QStringList{QStringLiteral("INSERT INTO BEOLOG ("),
                    QStringLiteral(" FILENEV, MIKOR, TABLANEV, STATUS, TOROLMIKOR, JELLEG, JUZER"),
                    QStringLiteral(")"), QStringLiteral("VALUES ("),
                    QStringLiteral(" :FILENEV, :MIKOR, :TABLANEV, :STATUS, :TOROLMIKOR, :JELLEG, :JUZER"),
                    QStringLiteral(")")});
    // Without a Tdm instance the row is written with an empty user name.
    const QString user = Tdm::instance() ? Tdm::instance()->sessionUserName : QString();
    // Names and values are paired by position, so a new column needs its entry at the same place
    // in both lists. MIKOR is passed as local time in text form.
    QparamOpen(q,
               {QStringLiteral("filenev"), QStringLiteral("mikor"), QStringLiteral("tablanev"),
                QStringLiteral("status"), QStringLiteral("torolmikor"), QStringLiteral("jelleg"),
                QStringLiteral("juzer")},
               {fileName, QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")), table,
                QStringLiteral("B"), QString(QLatin1String("")), QStringLiteral("N"), user},
               true);
}

// Rethrowing is the way to get at the type behind an exception_ptr; error must hold an exception,
// as rethrowing a null one is undefined. AppError is caught first so that its own message is used,
// not the bytes of what().
QString ImportErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
