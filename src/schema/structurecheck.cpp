#include "schema/structurecheck.h"

#include "common/interaction.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/catalog.h"
#include "schema/ibmetadata.h"
#include "schema/td.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace {
QString upTo(const QString& s, QChar c) {
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}

// A token of a definition line: a word, a quoted name, a string literal or one sign.
struct Token {
    QString text;      // as written
    qsizetype end = 0; // position after it in the line
    bool isName() const {
        return !text.isEmpty() && (text[0] == u'"' || text[0].isLetter() || text[0] == u'_');
    }
    // The name it stands for: a quoted name without its quotes, a word as it is (upper case).
    QString name() const {
        if (text.startsWith(u'"'))
            return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return text;
    }
};

QList<Token> tokens(const QString& line) {
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == u'"' || c == u'\'') {
            for (++i; i < n; ++i)
                if (line[i] == c) {
                    if (i + 1 < n && line[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            i = std::min(i + 1, n);
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            while (i < n && (line[i].isLetterOrNumber() || line[i] == u'_' || line[i] == u'$'))
                ++i;
        } else {
            ++i;
        }
        out.append({line.mid(start, i - start), i});
    }
    return out;
}

// The names between the parentheses that follow position `at`: "(A, \"b\")" gives A,b.
QString nameList(const QList<Token>& t, qsizetype at) {
    QStringList names;
    bool open = false;
    for (qsizetype i = at; i < t.size(); ++i) {
        if (t[i].text == QLatin1String("(")) {
            open = true;
        } else if (t[i].text == QLatin1String(")")) {
            if (open)
                break;
        } else if (open && t[i].isName()) {
            names << t[i].name();
        }
    }
    return names.join(QLatin1Char(','));
}

qsizetype indexOfWord(const QList<Token>& t, const char* word, qsizetype from = 0) {
    for (qsizetype i = from; i < t.size(); ++i)
        if (t[i].text == QLatin1String(word))
            return i;
    return -1;
}
} // namespace

QString processDefinitionLine(const QString& raw) {
    // Upper case and comments only outside quotes: quoted names and texts stay as written.
    QString line = raw.trimmed();
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'*') {
            line.truncate(i);
            break;
        } else if (c == u'\t') {
            line[i] = u' ';
        } else {
            line[i] = c.toUpper();
        }
    }
    return line.trimmed();
}

DefinitionLine parseDefinitionLine(const QString& line) {
    DefinitionLine d;
    const QList<Token> t = tokens(line);
    auto word = [&](qsizetype i) { return i < t.size() ? t[i].text : QString(); };
    auto nameAt = [&](qsizetype i) { return i < t.size() && t[i].isName() ? t[i].name() : QString(); };
    if (word(0) == QLatin1String("CREATE") && word(1) == QLatin1String("DOMAIN")) {
        d.kind = DefinitionLine::Domain;
        d.domainName = nameAt(2);
        if (word(3) == QLatin1String("AS") && t.size() > 3)
            d.domainType = line.mid(t[3].end, 200).trimmed();
        else if (t.size() > 2)
            d.domainType = line.mid(t[2].end, 200).trimmed();
    } else if (word(0) == QLatin1String("CREATE") && word(1) == QLatin1String("TABLE")) {
        d.kind = DefinitionLine::Create;
        d.table = nameAt(2);
    } else if (word(0) == QLatin1String("CREATE")) {
        qsizetype i = 1;
        for (; i < t.size(); ++i) {
            const QString w = t[i].text;
            if (w == QLatin1String("UNIQUE"))
                d.unique = true;
            else if (w == QLatin1String("DESC") || w == QLatin1String("DESCENDING"))
                d.descending = true;
            else if (w != QLatin1String("ASC") && w != QLatin1String("ASCENDING"))
                break;
        }
        if (word(i) != QLatin1String("INDEX"))
            return DefinitionLine();
        d.kind = DefinitionLine::Index;
        d.index = nameAt(i + 1);
        if (word(i + 2) == QLatin1String("ON")) {
            d.table = nameAt(i + 3);
            if (word(i + 4) == QLatin1String("COMPUTED")) {
                const qsizetype by = word(i + 5) == QLatin1String("BY") ? i + 5 : i + 4;
                QString expression = line.mid(t[by].end).trimmed();
                if (expression.endsWith(u';'))
                    expression.chop(1);
                d.expression = expression.trimmed();
            } else {
                d.columns = nameList(t, i + 4);
            }
        }
    } else if (word(0) == QLatin1String("ALTER") && word(1) == QLatin1String("TABLE")) {
        d.table = nameAt(2);
        qsizetype i = 3;
        if (word(i) != QLatin1String("ADD"))
            return d;
        ++i;
        if (word(i) == QLatin1String("CONSTRAINT")) {
            d.constraint = nameAt(i + 1);
            i += 2;
        }
        if (word(i) == QLatin1String("PRIMARY") && word(i + 1) == QLatin1String("KEY")) {
            d.kind = DefinitionLine::Primary;
            d.columns = nameList(t, i + 2);
        } else if (word(i) == QLatin1String("FOREIGN") && word(i + 1) == QLatin1String("KEY")) {
            d.kind = DefinitionLine::Foreign;
        }
    }
    return d;
}

QString definitionTypeText(const QString& definition) {
    QString d = definition.trimmed().toUpper();
    // The type ends where the column's other clauses begin.
    static const QRegularExpression clause(
        QStringLiteral("\\s(NOT\\s+NULL|DEFAULT|CHARACTER\\s+SET|COLLATE|CHECK|IDENTITY|GENERATED|PRIMARY|"
                       "REFERENCES|UNIQUE|COMPUTED|"
                       "CONSTRAINT)\\b.*$"));
    d.remove(clause);
    if (d.endsWith(QLatin1Char(',')) || d.endsWith(QLatin1Char(';')))
        d.chop(1);
    d = d.trimmed();
    d.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    d.replace(QRegularExpression(QStringLiteral("\\s*\\(\\s*")), QStringLiteral("("));
    d.replace(QRegularExpression(QStringLiteral("\\s*,\\s*")), QStringLiteral(","));
    d.replace(QRegularExpression(QStringLiteral("\\s*\\)")), QStringLiteral(")"));
    // The spellings Firebird stores the same way.
    static const QList<std::pair<QRegularExpression, QString>> synonyms{
        {QRegularExpression(QStringLiteral("^INT$")), QStringLiteral("INTEGER")},
        {QRegularExpression(QStringLiteral("^CHARACTER VARYING\\(")), QStringLiteral("VARCHAR(")},
        {QRegularExpression(QStringLiteral("^CHARACTER\\(")), QStringLiteral("CHAR(")},
        {QRegularExpression(QStringLiteral("^(NUMERIC|DECIMAL)\\((\\d+)\\)$")), QStringLiteral("\\1(\\2,0)")},
        {QRegularExpression(QStringLiteral("^BLOB$")), QStringLiteral("BLOB SUB_TYPE 0")},
        {QRegularExpression(QStringLiteral("^BLOB SUB_TYPE TEXT")), QStringLiteral("BLOB SUB_TYPE 1")},
        {QRegularExpression(QStringLiteral(" SEGMENT SIZE \\d+$")), QString()},
    };
    for (const auto& [re, by] : synonyms)
        d.replace(re, by);
    return d;
}

namespace {
// Column type as the catalogue gives it, in the form definitionTypeText reads a definition.
QString databaseTypeText(const QString& source, const QString& type) {
    return definitionTypeText(ibColumnTypeText(readIbFieldType(source, type, QString()), false));
}

struct Checker {
    Checker(QStringList& r, EngineKind e, const QString& prefix) : result(r), engine(e), typePrefix(prefix) {}

    QStringList& result;
    EngineKind engine;
    QString typePrefix;
    QSet<QString> notNull; // "TABLE\nFIELD"
    QList<std::pair<QString, QString>> domains;
    DefinitionLine names;             // parsed names, kept from statement to statement
    std::unique_ptr<IbMetadata> meta; // Firebird's types with array bounds, read when first needed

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
        case EngineKind::Other:
            break;
        }
        if (missing) {
            result << lines;
            return;
        }
        Query& columns = d->query(QStringLiteral("q_IBtabledef"));
        Query probe(QStringLiteral("q_torzs"));
        probe.setParamCheck(false);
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

    void column(const QString& t, const QString& raw, Query& columns, Query& probe) {
        QString line = raw.trimmed();
        // Firebird's identity columns carry no NOT NULL of their own; SQL Server's always do.
        const bool defNotNull = line.contains(QLatin1String("NOT NULL")) ||
                                (engine != EngineKind::InterBase && line.contains(QLatin1String("IDENTITY")));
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
        if (lineTokens.first().text == QLatin1String("CONSTRAINT")) {
            names.constraint = lineTokens.size() > 1 ? lineTokens[1].name() : QString();
            const qsizetype pk = indexOfWord(lineTokens, "PRIMARY");
            if (pk >= 0 && pk + 1 < lineTokens.size() && lineTokens[pk + 1].text == QLatin1String("KEY")) {
                names.kind = DefinitionLine::Primary;
                names.columns = nameList(lineTokens, pk + 2);
            }
            return;
        }
        if (lineTokens.first().text == QLatin1String("PRIMARY") ||
            lineTokens.first().text == QLatin1String("UNIQUE") ||
            lineTokens.first().text == QLatin1String("FOREIGN") ||
            lineTokens.first().text == QLatin1String("CHECK"))
            return; // a table constraint without a name: not a column
        QString dbType;
        int dbLength = 0;
        bool dbNotNull = false;
        bool found = false;
        QString dbTypeText; // the whole type, for Firebird
        switch (engine) {
        case EngineKind::InterBase:
            dbNotNull = notNull.contains(t + QLatin1Char('\n') + f);
            found = columns.locate(QStringLiteral("FIELD_NAME"), {f});
            if (found) {
                dbType = MapCompareTypeName(textOf(columns, "FIELD_TYPE"));
                if (dbType == QLatin1String("VARCHAR"))
                    dbLength = intOf(columns, "FIELD_LENGTH");
                dbTypeText = databaseTypeText(textOf(columns, "FIELD_SOURCE"), textOf(columns, "FIELD_TYPE"));
                if (!meta)
                    meta = std::make_unique<IbMetadata>();
                if (const IbFieldSource* source = meta->source(textOf(columns, "FIELD_SOURCE")))
                    dbTypeText = definitionTypeText(meta->typeText(*source, false, false));
            }
            break;
        case EngineKind::SqlServer: {
            Query& q = Td::instance()->query(QStringLiteral("q_MStablefield"));
            q.paramByName(QStringLiteral("ptable")).setValue(t);
            q.paramByName(QStringLiteral("pmezonev")).setValue(f);
            q.open();
            found = !q.isEmpty();
            if (found) {
                dbNotNull = intOf(q, "ISNULLABLE") == 0;
                switch (intOf(q, "XTYPE")) {
                case 167:
                    dbType = QStringLiteral("VARCHAR");
                    dbLength = intOf(q, "LENGTH");
                    break;
                case 56:
                    dbType = QStringLiteral("INTEGER");
                    break;
                case 52:
                    dbType = QStringLiteral("SMALLINT");
                    break;
                case 62:
                    dbType = QStringLiteral("FLOAT");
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
                found = true;
                if (isTextType(field->dataType()) && !isBlobType(field->dataType())) {
                    dbType = QStringLiteral("VARCHAR");
                    dbLength = field->displayWidth();
                } else if (field->dataType() == DataType::Smallint ||
                           field->dataType() == DataType::Integer ||
                           field->dataType() == DataType::Largeint) {
                    dbType = QStringLiteral("INTEGER");
                } else if (field->dataType() == DataType::Float) {
                    dbType = QStringLiteral("FLOAT");
                }
            }
            break;
        }
        if (!found) {
            result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD ") + line +
                          QLatin1Char(';');
            return;
        }
        QString d = line.mid(lineTokens.first().end, 250).trimmed();
        // A column on a domain: the domain's type stands for the first word, whatever follows it
        // (the column's own DEFAULT or NOT NULL).
        const QList<Token> defTokens = tokens(d);
        if (!defTokens.isEmpty() && defTokens.first().isName()) {
            const QString w = defTokens.first().name();
            for (const auto& [name, type] : domains)
                if (name == w) {
                    d.replace(0, defTokens.first().end, type);
                    break;
                }
        }
        QString defType;
        int defLength = 0;
        // Firebird reads the type alone: a CHECK or DEFAULT after it may hold parentheses too.
        const QString typePart = engine == EngineKind::InterBase ? definitionTypeText(d) : d;
        const qsizetype open = typePart.indexOf(QLatin1Char('('));
        if (open >= 0 && !typePart.contains(QLatin1Char(','))) {
            defType = typePart.left(open).trimmed();
            const qsizetype close = typePart.indexOf(QLatin1Char(')'));
            const QString number = typePart.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
            bool ok = false;
            defLength = number.toInt(&ok);
            if (!ok)
                throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        } else {
            defType = upTo(typePart, QLatin1Char(' '));
        }
        bool changed = false;
        const QString head = QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ALTER COLUMN ") +
                             sqlName(f) + typePrefix;
        if (engine == EngineKind::InterBase) {
            // Firebird: the whole column type is compared, as the catalogue writes it.
            const QString defTypeText = definitionTypeText(d);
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
                result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ALTER COLUMN ") +
                              sqlName(f) + QLatin1Char(' ') + d + QLatin1Char(';');
            }
        }
    }

    void primary() {
        const QString t = names.table, l = names.columns;
        QString k = names.constraint;
        bool missing = false;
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
                dbName = textOf(q, "RDB$CONSTRAINT_NAME");
                fields << textOf(q, "RDB$FIELD_NAME");
            }
            q.close();
            missing = fields.isEmpty();
            dbList = fields.join(QLatin1Char(','));
            read = true;
            if (!missing && dbList != l)
                result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" DROP CONSTRAINT ") +
                              sqlName(dbName) + QLatin1Char(';');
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
            missing = true;
        }
        if (missing)
            result << QStringLiteral("ALTER TABLE ") + sqlName(t) + QStringLiteral(" ADD CONSTRAINT ") +
                          sqlName(k) + QStringLiteral(" PRIMARY KEY (") + quotedList(l) +
                          QStringLiteral(");");
    }

    static QString quotedList(const QString& names) {
        QStringList list = names.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (auto& n : list)
            n = sqlName(n);
        return list.join(QLatin1Char(','));
    }

    static QString normalExpression(QString text) {
        text = text.toUpper();
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        while (text.startsWith(u'(') && text.endsWith(u')'))
            text = text.mid(1, text.size() - 2);
        return text;
    }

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
                if (details.locate(QStringLiteral("INDEX_NAME"), {names.index}) &&
                    !details.fieldByName(QStringLiteral("EXPRESSION_SOURCE"))->isNull())
                    dbExpression = details.fieldByName(QStringLiteral("EXPRESSION_SOURCE"))->asString();
                details.close();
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
        if (!names.expression.isEmpty())
            line += QStringLiteral(" COMPUTED BY ") + names.expression + QLatin1Char(';');
        else
            line += QLatin1Char('(') + quotedList(names.columns) + QStringLiteral(");");
        result << line;
    }
};
} // namespace

bool CompareStructure(const QString& fileName, QStringList& result) {
    if (!QFileInfo::exists(fileName)) {
        ui().information(QStringLiteral("Definíciós file: ") + fileName + QStringLiteral(" nem található"));
        return false;
    }
    result.clear();
    const QString kindName = Tdm::instance()->workingEngineKind;
    const EngineKind engine = kindName.isEmpty() ? EngineKind::InterBase : engineKindOf(kindName);
    Checker c(result, engine, engine == EngineKind::InterBase ? QStringLiteral(" TYPE ") : QString());
    Td* d = Td::instance();
    if (engine == EngineKind::InterBase) {
        // Every foreign key goes first; those of the definition are added again as they are read.
        Query& f = d->query(QStringLiteral("q_IBforeigns"));
        f.open();
        for (f.first(); !f.eof(); f.next())
            result << QStringLiteral("ALTER TABLE ") + sqlName(textOf(f, "TABLENAME")) +
                          QStringLiteral(" DROP CONSTRAINT ") + sqlName(textOf(f, "FKEY")) + QLatin1Char(';');
        f.close();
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
        while (!ended && (more = in.readLine(raw))) {
            const QString line = processDefinitionLine(raw);
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("SET TERM "))) {
                inTermBlock = !line.mid(9).trimmed().startsWith(QLatin1Char(';'));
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
                else
                    result << line;
                break;
            case DefinitionLine::None:
                if (line.startsWith(QLatin1String("ALTER TABLE"))) {
                    c.names.table = parsed.table;
                    c.names.constraint = parsed.constraint;
                }
                break;
            }
            ended = line.contains(QLatin1Char(';'));
        }
        if (lines.isEmpty())
            continue;
        c.names.kind = kind;
        if (kind == DefinitionLine::Create)
            c.table(lines);
        if (c.names.kind == DefinitionLine::Primary)
            c.primary();
        else if (c.names.kind == DefinitionLine::Index)
            c.index();
    }
    return true;
}

namespace {
// The index or constraint a drop statement names, and the table for a constraint.
bool dropTarget(const QString& statement, QString& kind, QString& table, QString& name) {
    const QList<Token> t = tokens(statement);
    auto word = [&](qsizetype i) { return i < t.size() ? t[i].text : QString(); };
    if (word(0) == QLatin1String("DROP") && word(1) == QLatin1String("INDEX") && t.size() > 2) {
        kind = QStringLiteral("INDEX");
        name = t[2].name();
        return true;
    }
    if (word(0) == QLatin1String("ALTER") && word(1) == QLatin1String("TABLE") &&
        word(3) == QLatin1String("DROP") && word(4) == QLatin1String("CONSTRAINT") && t.size() > 5) {
        kind = QStringLiteral("CONSTRAINT");
        table = t[2].name();
        name = t[5].name();
        return true;
    }
    return false;
}

bool recreates(const QString& statement, const QString& kind, const QString& table, const QString& name) {
    const DefinitionLine d = parseDefinitionLine(statement);
    if (kind == QLatin1String("INDEX"))
        return d.kind == DefinitionLine::Index && d.index == name;
    return d.kind == DefinitionLine::Primary && d.table == table &&
           (d.constraint == name || d.constraint.isEmpty());
}

QString withoutTerminator(QString statement) {
    statement = statement.trimmed();
    if (statement.endsWith(u';'))
        statement.chop(1);
    return statement;
}
} // namespace

QStringList atomicDropCreatePairs(const QStringList& statements) {
    QStringList out;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QString kind, table, name;
        if (i + 1 < statements.size() && dropTarget(statements[i], kind, table, name) &&
            recreates(statements[i + 1], kind, table, name)) {
            out << QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT ") +
                       sqlStringLiteral(withoutTerminator(statements[i])) +
                       QStringLiteral("; EXECUTE STATEMENT ") +
                       sqlStringLiteral(withoutTerminator(statements[i + 1])) + QStringLiteral("; END;");
            ++i;
            continue;
        }
        out << statements[i];
    }
    return out;
}
