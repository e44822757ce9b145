#pragma once

#include "engine/query.h"
#include "import/importdefs.h"

#include <QStringList>
#include <QVariant>
#include <exception>
#include <memory>
#include <vector>

class Field;

// The statements of one import run, prepared once and bound per row.
struct ImportStatements {
    Query structure{QStringLiteral("q_select")}; // "SELECT fields FROM work table WHERE 1=2"
    Query insert{QStringLiteral("q_insert")};
    Query update{QStringLiteral("q_update")};
    Query del{QStringLiteral("q_delete")};
    Query existsInWork{QStringLiteral("q_exists")};   // the key in the work table
    Query existsInTarget{QStringLiteral("q_target")}; // the key in the target (temporary-table runs)
    std::vector<std::unique_ptr<Query>> masters;      // per definition, made on first use
    std::vector<QVariant> values;                     // the current row's bound values, per definition

    void prepare(const AXLSdef& defs, const std::vector<size_t>& keyDefs, const QString& target,
                 const QString& workTable, bool withTempTable);
    // Binds the row's values to the insert, or to the update with its old key values.
    void bind(Query& statement, const std::vector<const Field*>& columns, bool isUpdate);
    Query& master(size_t def, const TXLSdef& d);
    // Lets go of every statement on the work table (so that it can be dropped).
    void releaseWorkStatements();

private:
    std::vector<int> m_insertParam, m_updateParam, m_oldKeyParam;
    std::vector<size_t> m_keyDefs;
};

// A table or column name from the control table in generated SQL: a plain name in any letter case
// names the upper-case object, as it would typed into a statement; anything else is quoted.
QString ImportSqlName(const QString& name);

// The WHERE lines that find a row by the key definitions: "WHERE KOD= :KEY1", " AND ... :KEY2";
// their markers are bound by position, in the order of keyDefs.
QStringList ImportKeyConditions(const std::vector<size_t>& keyDefs, const AXLSdef& defs);

// The value of a definition that does not come from the sheet: the fixed value of a "$FIX"
// definition ("$name" values come from the customisation hook, which supplies none), else empty.
QString ImportFixedValue(const TXLSdef& d);
bool ImportHasMasterCheck(const TXLSdef& d);

// One MERGE that brings the temporary table's rows into the target with explicit column lists:
// rows whose key is there update it, the others are inserted. Without key fields a plain
// INSERT ... SELECT with the same column list.
QString ImportMergeStatement(const QString& target, const QString& temp, const QStringList& fields,
                             const std::vector<size_t>& keyDefs, const AXLSdef& defs);

// The BEOLOG row of a completed run.
void WriteImportLog(const QString& fileName, const QString& table);

QString ImportErrorText(std::exception_ptr error);
