/*
 * Compares a definition file with the connected database and collects the statements that would
 * bring the database to what the file declares; none of them is run here. compareStructure()
 * gathers the file's lines into statements, puts the parsed names into Checker::names and then
 * lets table(), primary() or index() read the catalogue and append to the result. The order of the
 * file counts, since a domain is known only to tables that come after it. Firebird's foreign keys
 * are settled at the end, when all declared keys are known, and its catalogue reads share one
 * transaction.
 */
#include "schema/structurecheck.h"

#include "common/interaction.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/catalog.h"
#include "schema/definitionline.h"
#include "schema/foreignkeycheck.h"
#include "schema/ibmetadata.h"
#include "schema/td.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <memory>

using namespace definition;

namespace {
// Without the character the whole text comes back, so a type of a single word passes unchanged.
QString upTo(const QString& s, QChar c) {
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}

// Column type as the catalogue gives it, in the form definitionTypeText reads a definition.
QString databaseTypeText(const QString& source, const QString& type) {
    // The catalogue's type goes through definitionTypeText() like the file's, so that equal types
    // come out as equal text and a plain string comparison will do.
    return definitionTypeText(ibColumnTypeText(readIbFieldType(source, type, QString()), false));
}

// Holds the state of one comparison. Its methods take their input from names, which the caller
// fills before each call, and give their answer by appending to result.
struct Checker {
    Checker(QStringList& r, EngineKind e, const QString& prefix) : result(r), engine(e), typePrefix(prefix) {}

    // The caller's own list. While the file is being read it may only grow at its end, because the
    // foreign key slots in compareStructure() remember positions in it.
    QStringList& result;
    EngineKind engine;
    // Stands between the column name and the new type: " TYPE " for Firebird, empty for the other
    // engines.
    QString typePrefix;
    QSet<QString> notNull; // "TABLE\nFIELD"
    // Name and type in the order of the file, added as the lines are read.
    QList<std::pair<QString, QString>> domains;
    DefinitionLine names;             // parsed names, kept from statement to statement
    std::unique_ptr<IbMetadata> meta; // Firebird's types with array bounds, read when first needed
    // A foreign key declared inside the CREATE TABLE of an existing table, as an ALTER TABLE.
    std::function<void(const QString&)> onForeignKey;
    // Firebird refuses to drop a primary key while a foreign key refers to it, so at the end the
    // foreign keys on these tables have to be released as well.
    QSet<QString> droppedPrimaryKeys; // tables whose primary key is dropped and made again

    // A table the database lacks is taken over whole; of an existing one every line is compared
    // through column(). Columns that only the database has are never looked at, so nothing is
    // dropped for them.
    void table(const QStringList& lines) {
        const QString t = names.table;
        bool missing = false;
        Td* d = Td::instance();
        switch (engine) {
        case EngineKind::InterBase: {
            Query& q = d->query(QStringLiteral("q_IBtable"));
            q.paramByName(QStringLiteral("tname")).setValue(t);
            q.open();
            missing = q.field(0)->asLargeInt() == 0;
            q.close();
            break;
        }
        case EngineKind::SqlServer: {
            Query& q = d->query(QStringLiteral("q_MSobjectid"));
            q.paramByName(QStringLiteral("pobjectname")).setValue(t);
            q.open();
            // An unknown name may come back as a NULL id or as 0; both count as missing.
            missing = q.field(0)->isNull() || q.field(0)->asLargeInt() == 0;
            q.close();
            break;
        }
        case EngineKind::Oracle: {
            Query& q = d->query(QStringLiteral("q_Oratable"));
            q.paramByName(QStringLiteral("tname")).setValue(t);
            q.open();
            missing = q.isEmpty();
            q.close();
            break;
        }
        // Nothing is asked here, so the table is taken as existing and goes on to the column
        // comparison.
        case EngineKind::Other:
            break;
        }
        if (missing) {
            // The file's own lines create the table, with the keys declared inside it; those do
            // not pass through onForeignKey or primary().
            result << lines;
            return;
        }
        Query& columns = d->query(QStringLiteral("q_IBtabledef"));
        // A query of this call alone, so its text can be changed freely.
        Query probe(QStringLiteral("q_torzs"));
        probe.setParamCheck(false);
        // Opens what lookUp() will read: the catalogue's columns for Firebird, an empty select for
        // engines without such a query. SQL Server needs neither, as lookUp() asks it column by
        // column.
        if (engine == EngineKind::InterBase) {
            columns.paramByName(QStringLiteral("tname")).setValue(t);
            columns.open();
        } else if (engine != EngineKind::SqlServer) {
            probe.setSql(QStringLiteral("Select * From ") + t + QStringLiteral(" Where 1=2"));
            probe.open();
        }
        for (qsizetype i = 1; i < lines.size(); ++i)
            column(t, lines[i], columns, probe);
        columns.close();
    }

    // What the database says about a column (engine by engine).
    struct DbColumn {
        // While this is false the other members say nothing, and column() answers with an ADD.
        bool found = false;
        QString type; // "VARCHAR", "INTEGER" ... for the classic comparison
        // Filled for VARCHAR only; other types leave it at 0.
        int length = 0;
        bool notNull = false;
        QString typeText; // Firebird: the whole type as definitionTypeText writes it
    };

    // Relies on what table() has opened: columns for Firebird, probe for the engines of the
    // default branch. Only SQL Server runs a query of its own here.
    DbColumn lookUp(const QString& t, const QString& f, Query& columns, Query& probe) {
        DbColumn c;
        switch (engine) {
        case EngineKind::InterBase:
            c.notNull = notNull.contains(t + QLatin1Char('\n') + f);
            // Moves the shared query to the column's row, which the reads below then use.
            c.found = columns.locate(QStringLiteral("FIELD_NAME"), {f});
            if (c.found) {
                c.type = MapCompareTypeName(textOf(columns, "FIELD_TYPE"));
                // A primary key or identity column is NOT NULL by its flag alone, without a
                // constraint of its own; the structure script writes it so.
                if (const Field* flag = columns.fieldByName(QStringLiteral("NULL_FLAG"));
                    flag && !flag->isNull() && flag->asLargeInt() == 1)
                    c.notNull = true;
                if (c.type == QLatin1String("VARCHAR"))
                    c.length = intOf(columns, "FIELD_LENGTH");
                // Made at the first column found and kept for the rest of the run, so a file whose
                // tables are all missing never pays for it.
                if (!meta)
                    meta = std::make_unique<IbMetadata>();
                // The metadata read once holds every column's type; a query per column only
                // where it does not.
                if (const IbFieldSource* source = meta->source(textOf(columns, "FIELD_SOURCE")))
                    c.typeText = definitionTypeText(meta->typeText(*source, false, false));
                else
                    c.typeText =
                        databaseTypeText(textOf(columns, "FIELD_SOURCE"), textOf(columns, "FIELD_TYPE"));
            }
            break;
        case EngineKind::SqlServer: {
            Query& q = Td::instance()->query(QStringLiteral("q_MStablefield"));
            q.paramByName(QStringLiteral("ptable")).setValue(t);
            q.paramByName(QStringLiteral("pmezonev")).setValue(f);
            q.open();
            c.found = !q.isEmpty();
            if (c.found) {
                c.notNull = intOf(q, "ISNULLABLE") == 0;
                // A type outside this list leaves the name empty; column() then has no type to
                // compare and looks at NOT NULL alone.
                switch (intOf(q, "XTYPE")) {
                case 167:
                    c.type = QStringLiteral("VARCHAR");
                    c.length = intOf(q, "LENGTH");
                    break;
                case 56:
                    c.type = QStringLiteral("INTEGER");
                    break;
                case 52:
                    c.type = QStringLiteral("SMALLINT");
                    break;
                case 62:
                    c.type = QStringLiteral("FLOAT");
                    break;
                default:
                    break;
                }
            }
            q.close();
            break;
        }
        default:
            if (const Field* field = probe.findField(f)) {
                c.found = true;
                // A text blob has no length to compare, so it is kept out of VARCHAR and its type
                // stays empty.
                if (isTextType(field->dataType()) && !isBlobType(field->dataType())) {
                    c.type = QStringLiteral("VARCHAR");
                    c.length = field->displayWidth();
                } else if (field->dataType() == DataType::Smallint ||
                           field->dataType() == DataType::Integer ||
                           field->dataType() == DataType::Largeint) {
                    c.type = QStringLiteral("INTEGER");
                } else if (field->dataType() == DataType::Float) {
                    c.type = QStringLiteral("FLOAT");
                }
            }
            break;
        }
        return c;
    }

    // "FOREIGN KEY (..) REFERENCES .." or "CONSTRAINT K FOREIGN KEY ..": a table constraint line.
    static bool isForeignKeyLine(const QList<Token>& t) {
        // With CONSTRAINT and a name in front the two words are tokens 2 and 3, otherwise 0 and 1;
        // a shorter line fails the size test before it is indexed.
        const qsizetype at = !t.isEmpty() && t.first().text == QLatin1String("CONSTRAINT") ? 2 : 0;
        return at + 1 < t.size() && t[at].text == QLatin1String("FOREIGN") &&
               t[at + 1].text == QLatin1String("KEY");
    }

    // A column on a domain: the domain's type stands for the first word, whatever follows it (the
    // column's own DEFAULT or NOT NULL).
    QString withDomainType(QString d) const {
        // With a domain D of VARCHAR(30), "D NOT NULL" becomes "VARCHAR(30) NOT NULL". A first
        // word that is no known domain leaves the text as it was.
        const QList<Token> defTokens = tokens(d);
        if (defTokens.isEmpty() || !defTokens.first().isName())
            return d;
        const QString w = defTokens.first().name();
        for (const auto& [name, type] : domains)
            if (name == w)
                return d.replace(0, defTokens.first().end, type);
        return d;
    }

    // "VARCHAR(30)" gives VARCHAR and 30; a type without one length gives its first word and 0.
    static void typeAndLength(const QString& typePart, QString& type, int& length) {
        // "INTEGER NOT NULL" gives INTEGER and 0. A comma, as in "NUMERIC(10,2)", means there is
        // no single length, so the text up to the first blank stays together as the type, brackets
        // included.
        const qsizetype open = typePart.indexOf(QLatin1Char('('));
        if (open < 0 || typePart.contains(QLatin1Char(','))) {
            type = upTo(typePart, QLatin1Char(' '));
            length = 0;
            return;
        }
        type = typePart.left(open).trimmed();
        const qsizetype close = typePart.indexOf(QLatin1Char(')'));
        // Without a closing bracket the rest of the text is taken as the number.
        const QString number = typePart.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
        bool ok = false;
        length = number.toInt(&ok);
        // A length that is no number, as in "VARCHAR(X)", ends the whole comparison: nothing here
        // catches the error.
        if (!ok)
            throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    }

    // Handles one line of a CREATE TABLE, so a column must stand on a line of its own. The
    // punctuation of the list is taken off first, then constraint lines are sorted out, and only
    // what is left is looked up and compared as a column.
    void column(const QString& t, const QString& raw, Query& columns, Query& probe) {
        QString line = raw.trimmed();
        // Firebird's identity columns carry no NOT NULL of their own; SQL Server's always do.
        const bool defNotNull = line.contains(QLatin1String("NOT NULL")) ||
                                (engine != EngineKind::InterBase && line.contains(QLatin1String("IDENTITY")));
        // Brackets and commas around a line belong to the list, not to the column: "(ID INTEGER,"
        // becomes "ID INTEGER", and a lone ");" becomes empty and is passed over.
        if (line.startsWith(QLatin1Char('(')))
            line = line.mid(1).trimmed();
        if (line.startsWith(QLatin1String(");")))
            line = line.mid(2).trimmed();
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        if (line.startsWith(QLatin1Char(',')))
            line = line.mid(1);
        if (line.isEmpty())
            return;
        const QList<Token> lineTokens = tokens(line);
        if (lineTokens.isEmpty())
            return;
        const QString f = lineTokens.first().name();
        // Tested before the other constraints, since a named foreign key begins with CONSTRAINT
        // too and would be swallowed by that branch.
        if (isForeignKeyLine(lineTokens)) {
            // The last line may close the table too: "... REFERENCES P (ID));".
            QString key = line;
            if (key.endsWith(u';'))
                key.chop(1);
            // Closing brackets without an opening one belong to the table: "FOREIGN KEY (A)
            // REFERENCES P (ID))" has three against two and loses the last.
            while (key.endsWith(u')') && key.count(u')') > key.count(u'('))
                key.chop(1);
            // Set for Firebird only; with the other engines a key declared inside an existing
            // table is passed over.
            if (onForeignKey)
                onForeignKey(QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD ") + key);
            return;
        }
        // A named primary key is only noted here. Changing names.kind makes compareStructure()
        // call primary() once table() has returned.
        if (lineTokens.first().text == QLatin1String("CONSTRAINT")) {
            names.constraint = lineTokens.size() > 1 ? lineTokens[1].name() : QString();
            const qsizetype pk = indexOfWord(lineTokens, "PRIMARY");
            if (pk >= 0 && pk + 1 < lineTokens.size() && lineTokens[pk + 1].text == QLatin1String("KEY")) {
                names.kind = DefinitionLine::Primary;
                // The column list starts behind the words PRIMARY and KEY.
                names.columns = nameList(lineTokens, pk + 2);
            }
            return;
        }
        if (lineTokens.first().text == QLatin1String("PRIMARY") ||
            lineTokens.first().text == QLatin1String("UNIQUE") ||
            lineTokens.first().text == QLatin1String("FOREIGN") ||
            lineTokens.first().text == QLatin1String("CHECK"))
            return; // a table constraint without a name: not a column
        const DbColumn db = lookUp(t, f, columns, probe);
        const QString& dbType = db.type;
        const int dbLength = db.length;
        const bool dbNotNull = db.notNull;
        const QString& dbTypeText = db.typeText;
        // A column the database lacks is added with the file's own text, so its DEFAULT and NOT
        // NULL come along.
        if (!db.found) {
            result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD ") + line +
                          QLatin1Char(';');
            return;
        }
        // The definition behind the name, at most 250 characters of it. A domain is replaced by
        // its type, so the column is compared by what it really holds.
        const QString d = withDomainType(line.mid(lineTokens.first().end, 250).trimmed());
        QString defType;
        int defLength = 0;
        // Firebird reads the type alone: a CHECK or DEFAULT after it may hold parentheses too.
        typeAndLength(engine == EngineKind::InterBase ? definitionTypeText(d) : d, defType, defLength);
        // Once a type change is written, the NOT NULL comparison further down is skipped, so a
        // column gets at most one statement.
        bool changed = false;
        const QString head = QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ALTER COLUMN ") +
                             sqlName(f) + typePrefix;
        if (engine == EngineKind::InterBase) {
            // Firebird: the whole column type is compared, as the catalogue writes it.
            const QString defTypeText = definitionTypeText(d);
            // For two VARCHAR types the statement is built from the length: 20 in the database and
            // 30 in the file asks for VARCHAR(30). Otherwise the file's whole type is written.
            if (defTypeText != dbTypeText) {
                changed = true;
                if (dbType == QLatin1String("VARCHAR") && defType == QLatin1String("VARCHAR"))
                    result << head + QStringLiteral(" VARCHAR(%1);").arg(defLength);
                else
                    result << head + QLatin1Char(' ') + defTypeText + QLatin1Char(';');
            }
        } else if (dbType == QLatin1String("VARCHAR") && defType == QLatin1String("VARCHAR") &&
                   dbLength != defLength) {
            changed = true;
            result << head + QStringLiteral(" VARCHAR(%1);").arg(defLength);
        } else if ((dbType == QLatin1String("INTEGER") && defType != QLatin1String("INTEGER")) ||
                   (dbType == QLatin1String("SMALLINT") && defType != QLatin1String("SMALLINT")) ||
                   (dbType == QLatin1String("FLOAT") && defType != QLatin1String("FLOAT") &&
                    defType != QLatin1String("TORT")) ||
                   (dbType == QLatin1String("BLOB") && defType != QLatin1String("BLOB"))) {
            // The type itself differs, so the file's full definition goes into the statement, not
            // just its first word.
            changed = true;
            result << head + QLatin1Char(' ') + d + QLatin1Char(';');
        }
        if (!changed && defNotNull != dbNotNull) {
            if (engine == EngineKind::InterBase) {
                // Only the missing NOT NULL is added; an extra one in the database is left alone.
                if (defNotNull && !dbNotNull)
                    result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD CHECK (") +
                                  sqlName(f) + QStringLiteral(" IS NOT NULL);");
            } else {
                // These engines get the whole definition again, which holds NOT NULL or lacks it,
                // so the statement works in both directions.
                result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ALTER COLUMN ") +
                              sqlName(f) + QLatin1Char(' ') + d + QLatin1Char(';');
            }
        }
    }

    // Compares the key described in names with the database's as comma-joined column lists, so the
    // same columns in another order count as a different key. A key that differs is dropped and
    // added, a missing one only added, an equal one gives nothing.
    void primary() {
        const QString t = names.table, l = names.columns;
        QString k = names.constraint;
        bool missing = false;
        // Tells an empty list from one that was never read. Engines without a branch below leave
        // it false, and their key is dropped and made again each time.
        bool read = false;
        QString dbList;
        Td* d = Td::instance();
        if (engine == EngineKind::InterBase && k.isEmpty()) {
            // A key the engine names: the table's primary key, whatever it is called.
            Query& q = catalogQueryOn(QStringLiteral("q_IBtablekeys"));
            q.paramByName(QStringLiteral("pkeytype")).setValue(QStringLiteral("PRIMARY KEY"));
            q.paramByName(QStringLiteral("ptable")).setValue(t);
            q.open();
            QStringList fields;
            QString dbName;
            for (q.first(); !q.eof(); q.next()) {
                // The file has no name for this key, so the one the database uses is kept for the
                // DROP CONSTRAINT.
                dbName = textOf(q, "RDB$CONSTRAINT_NAME");
                fields << textOf(q, "RDB$FIELD_NAME");
            }
            q.close();
            missing = fields.isEmpty();
            dbList = fields.join(QLatin1Char(','));
            read = true;
            // With A in the database and A,B in the file the key is dropped here and added below;
            // without any key only the ADD is written.
            if (!missing && dbList != l) {
                result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" DROP CONSTRAINT ") +
                              sqlName(dbName) + QLatin1Char(';');
                droppedPrimaryKeys.insert(t);
            }
            if (missing || dbList != l)
                result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD PRIMARY KEY (") +
                              quotedList(l) + QStringLiteral(");");
            return;
        }
        if (engine == EngineKind::InterBase) {
            Query& q = d->query(QStringLiteral("q_IBprimarykey"));
            q.paramByName(QStringLiteral("primarykey")).setValue(k);
            q.open();
            QStringList fields;
            for (q.first(); !q.eof(); q.next())
                fields << textOf(q, "RDB$FIELD_NAME");
            q.close();
            missing = fields.isEmpty();
            dbList = fields.join(QLatin1Char(','));
            read = true;
        } else if (engine == EngineKind::SqlServer) {
            // Opened for the order of its fields alone: the index gives column numbers, which are
            // turned into names through it.
            Query probe(QStringLiteral("q_torzs"));
            probe.setParamCheck(false);
            probe.setSql(QStringLiteral("Select * From ") + t + QStringLiteral(" Where 1=2"));
            probe.open();
            Query& id = d->query(QStringLiteral("q_MSobjectid"));
            id.paramByName(QStringLiteral("pobjectname")).setValue(k);
            id.open();
            missing = id.field(0)->isNull() || id.field(0)->asLargeInt() == 0;
            id.close();
            if (!missing) {
                // The same shared query now fetches the id of the table, after the key's own id
                // was read and the query closed.
                id.paramByName(QStringLiteral("pobjectname")).setValue(t);
                id.open();
                const qint64 object = id.field(0)->asLargeInt();
                id.close();
                Query& keys = d->query(QStringLiteral("q_MSsysindex"));
                keys.paramByName(QStringLiteral("pobjectid")).setValue(object);
                keys.paramByName(QStringLiteral("pindexname")).setValue(k);
                keys.open();
                QStringList fields;
                for (keys.first(); !keys.eof(); keys.next()) {
                    const int col = intOf(keys, "COLID");
                    // Column numbers count from 1 and fields from 0, so number 1 is field 0. A
                    // number outside the table's fields is left out.
                    if (col >= 1 && col <= probe.fieldCount())
                        fields << probe.field(col - 1)->fieldName();
                }
                keys.close();
                dbList = fields.join(QLatin1Char(','));
                read = true;
            }
        }
        if (!missing && (!read || dbList != l)) {
            result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" DROP CONSTRAINT ") +
                          sqlName(k) + QLatin1Char(';');
            droppedPrimaryKeys.insert(t);
            // After the drop the key is missing in fact, and the statement below adds it again.
            missing = true;
        }
        if (missing)
            result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD CONSTRAINT ") +
                          sqlName(k) + QStringLiteral(" PRIMARY KEY (") + quotedList(l) +
                          QStringLiteral(");");
    }

    // Turns the parsed list "A,B" into names fit for a statement, each passed through sqlName();
    // empty parts are dropped.
    static QString quotedList(const QString& names) {
        QStringList list = names.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (auto& n : list)
            n = sqlName(n);
        return list.join(QLatin1Char(','));
    }

    // Makes two spellings of an expression comparable: "( a + b )" and "((A+B))" both become
    // "A+B". The result serves the comparison only; the statement takes the expression as the file
    // has it.
    static QString normalExpression(QString text) {
        text = text.toUpper();
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        while (text.startsWith(u'(') && text.endsWith(u')'))
            text = text.mid(1, text.size() - 2);
        return text;
    }

    // An index that is missing is created, one that differs is dropped first, and an equal one
    // gives nothing. Firebird compares uniqueness and direction first, then the expression if the
    // file declares one, else the column list.
    void index() {
        bool missing = false;
        bool differs = false;
        if (engine == EngineKind::InterBase) {
            Td* d = Td::instance();
            Query& kind = d->query(QStringLiteral("q_IBindexof"));
            kind.paramByName(QStringLiteral("indexname")).setValue(names.index);
            kind.open();
            missing = kind.isEmpty();
            if (!missing) {
                // A NULL flag counts as not set, so such an index is neither unique nor
                // descending.
                const auto flag = [&](const char* f) {
                    return !kind.fieldByName(QString::fromLatin1(f))->isNull() && intOf(kind, f) == 1;
                };
                differs = flag("UNIQUE_FLAG") != names.unique || flag("INDEX_TYPE") != names.descending;
            }
            kind.close();
            if (!missing && !names.expression.isEmpty()) {
                Query& details = d->query(QStringLiteral("q_IBindexdetails"));
                details.open();
                QString dbExpression;
                // This query takes no index name as a parameter; the wanted row is looked up in
                // its result. If there is none or its source is NULL, the database's expression
                // stays empty and differs from the file's.
                if (details.locate(QStringLiteral("INDEX_NAME"), {names.index}) &&
                    !details.fieldByName(QStringLiteral("EXPRESSION_SOURCE"))->isNull())
                    dbExpression = details.fieldByName(QStringLiteral("EXPRESSION_SOURCE"))->asString();
                details.close();
                // A difference already found in the flags is kept, whatever the expressions say.
                differs = differs || normalExpression(dbExpression) != normalExpression(names.expression);
            } else if (!missing) {
                Query& q = d->query(QStringLiteral("q_IBindex"));
                q.paramByName(QStringLiteral("indexname")).setValue(names.index);
                q.open();
                QStringList fields;
                for (q.first(); !q.eof(); q.next())
                    fields << textOf(q, "FIELD_NAME");
                q.close();
                differs = differs || fields.join(QLatin1Char(',')) != names.columns;
            }
        } else {
            differs = true; // other engines: the index cannot be read, so it is made again
        }
        // For other engines missing is never set, so their CREATE INDEX is always preceded by a
        // DROP INDEX.
        if (!missing && differs)
            result << QStringLiteral("DROP INDEX ") + sqlName(names.index) + QLatin1Char(';');
        if (!missing && !differs)
            return;
        QString line = QStringLiteral("CREATE ");
        if (names.unique)
            line += QStringLiteral("UNIQUE ");
        if (names.descending)
            line += QStringLiteral("DESCENDING ");
        line +=
            QStringLiteral("INDEX ") + sqlName(names.index) + QStringLiteral(" ON ") + sqlName(names.table);
        // The expression goes in as it was parsed, with no brackets added; a column list gets its
        // brackets here.
        if (!names.expression.isEmpty())
            line += QStringLiteral(" COMPUTED BY ") + names.expression + QLatin1Char(';');
        else
            line += QLatin1Char('(') + quotedList(names.columns) + QStringLiteral(");");
        result << line;
    }
};
} // namespace

namespace {
// The check's catalogue reads in one transaction of their own. Each of its thousands of small
// queries would otherwise start and commit one, and Firebird writes and syncs its header page
// at every start: at 2,000 tables that waiting took most of the check's time.
class CatalogueReads {
public:
    // A transaction is started only on an open connection that has none. One that is already
    // running belongs to someone else and is neither committed nor rolled back here.
    explicit CatalogueReads(Connection& c) : m_c(c), m_own(c.connected() && !c.inTransaction()) {
        if (m_own)
            m_c.startTransaction();
    }
    ~CatalogueReads() {
        if (!m_own)
            return;
        // This runs while another error may be on its way; a second one leaving the destructor
        // would end the program.
        try {
            m_c.rollback(); // only read: nothing to keep, and the error being thrown is the news
        } catch (...) {
        }
    }
    // To be called when the reading went well. If the commit throws, m_own is still true and the
    // destructor rolls back; after a commit that succeeds it has nothing left to do.
    void finish() {
        if (m_own)
            m_c.commit();
        m_own = false;
    }

private:
    Connection& m_c;
    bool m_own;
};

// The outer loop takes one statement of the file per round, the inner one gathers its lines. The
// answers gather in result in file order, and for Firebird the list is rebuilt at the end with the
// foreign key drops in front.
bool compareStructure(const QString& fileName, QStringList& result, EngineKind engine) {
    Checker c(result, engine, engine == EngineKind::InterBase ? QStringLiteral(" TYPE ") : QString());
    Td* d = Td::instance();
    // Firebird: a foreign key the file declares as the database has it stays; every other key of
    // the database is dropped first, and the declared keys it lacks are added where they are read.
    std::optional<ForeignKeyMatcher> foreignKeys;
    struct ForeignKeySlot {
        qsizetype line; // in result
        // -1 marks a statement that could not be read as a foreign key.
        int databaseKey;
    };
    QList<ForeignKeySlot> keySlots;
    // The statement goes into result at once, to hold its place in the file's order; its slot lets
    // the last step take it out again if the database already has the key. It uses foreignKeys
    // unasked, so it may be called for Firebird only.
    const auto declareForeignKey = [&](const QString& statement) {
        const std::optional<DeclaredForeignKey> k = parseForeignKey(statement);
        // A key taken from inside a CREATE TABLE arrives without its semicolon.
        result << statement + (statement.endsWith(u';') ? QString() : QStringLiteral(";"));
        keySlots << ForeignKeySlot{result.size() - 1, k ? foreignKeys->match(*k) : -1};
    };
    if (engine == EngineKind::InterBase) {
        // The database's keys have to be there before the first line is read, because each
        // declared key is matched on the spot.
        foreignKeys.emplace(readForeignKeys());
        c.onForeignKey = declareForeignKey;
        Query& n = d->query(QStringLiteral("q_IBnotnull"));
        n.open();
        for (n.first(); !n.eof(); n.next())
            c.notNull.insert(textOf(n, "TABLA") + QLatin1Char('\n') + textOf(n, "MEZO"));
        n.close();
    }

    TextFileReader in(fileName);
    QString raw;
    bool more = true;
    bool inTermBlock = false; // procedure and trigger bodies between SET TERM lines say nothing here
    while (more) {
        QStringList lines;
        DefinitionLine::Kind kind = DefinitionLine::None;
        bool ended = false;
        // At the end of the file more turns false, but lines gathered so far are still handled as
        // a last statement.
        while (!ended && (more = in.readLine(raw))) {
            const QString line = processDefinitionLine(raw);
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("SET TERM "))) {
                // "SET TERM !! ;" has "!!" behind the words and opens a block; "SET TERM ; !!" has
                // ";" there and closes it.
                inTermBlock = !line.mid(9).trimmed().startsWith(QLatin1Char(';'));
                // Lines gathered before the SET TERM are closed off as a statement of their own.
                ended = !lines.isEmpty();
                continue;
            }
            if (inTermBlock)
                continue;
            lines << line;
            const DefinitionLine parsed = parseDefinitionLine(line);
            switch (parsed.kind) {
            case DefinitionLine::Domain:
                kind = parsed.kind;
                c.domains.append({parsed.domainName, parsed.domainType});
                break;
            case DefinitionLine::Create:
                kind = parsed.kind;
                // Copied field by field rather than as a whole, so that later lines, which parse
                // to nothing, do not wipe out the statement's names.
                c.names.table = parsed.table;
                break;
            case DefinitionLine::Index:
                kind = parsed.kind;
                c.names.index = parsed.index;
                c.names.table = parsed.table;
                c.names.columns = parsed.columns;
                c.names.unique = parsed.unique;
                c.names.descending = parsed.descending;
                c.names.expression = parsed.expression;
                break;
            case DefinitionLine::Primary:
            case DefinitionLine::Foreign:
                kind = parsed.kind;
                c.names.table = parsed.table;
                c.names.constraint = parsed.constraint;
                if (parsed.kind == DefinitionLine::Primary)
                    c.names.columns = parsed.columns;
                else if (!foreignKeys)
                    result << line; // read whole at the statement's end where the keys are compared
                break;
            case DefinitionLine::None:
                if (line.startsWith(QLatin1String("ALTER TABLE"))) {
                    c.names.table = parsed.table;
                    c.names.constraint = parsed.constraint;
                }
                break;
            }
            // A semicolon anywhere in the line ends the statement; whatever follows it on that
            // line is not split off.
            ended = line.contains(QLatin1Char(';'));
        }
        if (lines.isEmpty())
            continue;
        // Set anew for each statement, before table() may turn it into Primary.
        c.names.kind = kind;
        // The key may run over several lines, so it is parsed from all of them joined.
        if (kind == DefinitionLine::Foreign && foreignKeys)
            declareForeignKey(lines.join(QLatin1Char(' ')));
        if (kind == DefinitionLine::Create)
            c.table(lines);
        // Asks names.kind and not kind: a CREATE TABLE with a named primary key inside has become
        // Primary by now, and its key is compared after its columns. If the table was missing, the
        // kind is still Create and the key is not added twice.
        if (c.names.kind == DefinitionLine::Primary)
            c.primary();
        else if (c.names.kind == DefinitionLine::Index)
            c.index();
    }
    if (foreignKeys) {
        // Comes before drops() and kept(), whose answers depend on which keys have been released.
        foreignKeys->releaseKeysReferencing(c.droppedPrimaryKeys);
        // The drops lead the new list, so the old foreign keys are gone before a later statement
        // touches the primary keys or columns they rest on.
        QStringList statements = foreignKeys->drops();
        qsizetype next = 0; // the next slot, in result order
        // Slots were noted while result grew, so their positions rise and one pass is enough. A
        // statement whose key the database keeps is left out, and all others are copied in order.
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (next < keySlots.size() && keySlots[next].line == i) {
                const bool kept = foreignKeys->kept(keySlots[next++].databaseKey);
                if (kept)
                    continue;
            }
            statements << result[i];
        }
        result = statements;
    }
    return true;
}
} // namespace

// False means only that the file does not exist, and result is then left as it was. True says that
// the comparison ran through; an empty result then means there is nothing to change.
bool CompareStructure(const QString& fileName, QStringList& result) {
    if (!QFileInfo::exists(fileName)) {
        ui().information(
            QCoreApplication::translate("Schema", "Definíciós file: %1 nem található").arg(fileName));
        return false;
    }
    result.clear();
    const QString kindName = Tdm::instance()->workingEngineKind;
    // An engine kind that is not set counts as Firebird.
    const EngineKind engine = kindName.isEmpty() ? EngineKind::InterBase : engineKindOf(kindName);
    if (engine != EngineKind::InterBase)
        return compareStructure(fileName, result, engine);
    CatalogueReads reads(Tdm::instance()->d_alap);
    const bool done = compareStructure(fileName, result, engine);
    // Reached only when the comparison did not throw; otherwise the destructor of reads ends the
    // transaction with a rollback.
    reads.finish();
    return done;
}
