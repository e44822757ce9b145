#include "schema/structurecheck.h"

#include "common/interaction.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "framework/tdm.h"
#include "schema/catalog.h"
#include "schema/td.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {
QString upTo(const QString& s, QChar c) {
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}
QString columnList(QString s) {
    for (const char* c : {"(", ")", ";", " "})
        s.remove(QLatin1String(c));
    return s;
}
} // namespace

QString processDefinitionLine(const QString& raw) {
    QString line = raw.trimmed().toUpper();
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const qsizetype comment = line.indexOf(QLatin1String("/*"));
    if (comment >= 0)
        line = line.left(comment);
    return line;
}

DefinitionLine parseDefinitionLine(const QString& line) {
    DefinitionLine d;
    if (line.startsWith(QLatin1String("CREATE DOMAIN"))) {
        d.kind = DefinitionLine::Domain;
        const qsizetype p = line.indexOf(QLatin1String("AS")); // 0-based position of the first "AS"
        if (p >= 0) {
            d.domainName = line.mid(14, std::max<qsizetype>(0, p - 15)).trimmed();
            d.domainType = line.mid(p + 3, 200).trimmed();
        }
    } else if (line.startsWith(QLatin1String("CREATE TABLE"))) {
        d.kind = DefinitionLine::Create;
        d.table = upTo(line.mid(13, 30), QLatin1Char('(')).trimmed();
    } else if (line.startsWith(QLatin1String("CREATE INDEX"))) {
        d.kind = DefinitionLine::Index;
        const QString rest = line.mid(13, 200);
        d.index = upTo(rest, QLatin1Char(' '));
        const qsizetype on = rest.indexOf(QLatin1String("ON"));
        const QString tablePart = on < 0 ? QString() : rest.mid(on + 3, 130).trimmed();
        // The table name ends at the first blank or "(" (the structure script writes no blank).
        qsizetype end = tablePart.size();
        for (QChar c : {QLatin1Char(' '), QLatin1Char('(')}) {
            const qsizetype i = tablePart.indexOf(c);
            if (i >= 0)
                end = std::min(end, i);
        }
        d.table = tablePart.left(end);
        d.columns = columnList(tablePart.mid(end, 130).trimmed());
    } else if (line.startsWith(QLatin1String("ALTER TABLE"))) {
        const QString rest = line.mid(12, 130);
        d.table = upTo(rest, QLatin1Char(' '));
        const qsizetype c = line.indexOf(QLatin1String("CONSTRAINT"));
        if (c >= 0) {
            const QString after = line.mid(c + 11);
            d.constraint = upTo(after, QLatin1Char(' '));
            const qsizetype pk = after.indexOf(QLatin1String("PRIMARY KEY"));
            if (pk >= 0) {
                d.kind = DefinitionLine::Primary;
                d.columns = columnList(after.mid(pk + 12).trimmed());
            } else if (after.contains(QLatin1String("FOREIGN KEY"))) {
                d.kind = DefinitionLine::Foreign;
            }
        }
    }
    return d;
}

QString definitionTypeText(const QString& definition) {
    QString d = definition.trimmed().toUpper();
    // The type ends where the column's other clauses begin.
    static const QRegularExpression clause(QStringLiteral(
        "\\s(NOT\\s+NULL|DEFAULT|CHARACTER\\s+SET|COLLATE|CHECK|IDENTITY|PRIMARY|REFERENCES|UNIQUE|COMPUTED|CONSTRAINT)\\b.*$"));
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
    QStringList& result;
    EngineKind engine;
    QString typePrefix;
    QSet<QString> notNull; // "TABLE\nFIELD"
    QList<std::pair<QString, QString>> domains;
    DefinitionLine names; // parsed names, kept from statement to statement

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
        const bool defNotNull = line.contains(QLatin1String("NOT NULL")) || line.contains(QLatin1String("IDENTITY"));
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
        const QString f = upTo(line, QLatin1Char(' '));
        if (f == QLatin1String("CONSTRAINT")) {
            const QString rest = line.mid(11).trimmed();
            names.constraint = upTo(rest, QLatin1Char(' '));
            const qsizetype pk = rest.indexOf(QLatin1String("PRIMARY KEY"));
            if (pk >= 0) {
                names.kind = DefinitionLine::Primary;
                names.columns = columnList(rest.mid(pk + 12).trimmed());
            }
            return;
        }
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
                case 56: dbType = QStringLiteral("INTEGER"); break;
                case 52: dbType = QStringLiteral("SMALLINT"); break;
                case 62: dbType = QStringLiteral("FLOAT"); break;
                default: break;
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
                } else if (field->dataType() == DataType::Smallint || field->dataType() == DataType::Integer ||
                           field->dataType() == DataType::Largeint) {
                    dbType = QStringLiteral("INTEGER");
                } else if (field->dataType() == DataType::Float) {
                    dbType = QStringLiteral("FLOAT");
                }
            }
            break;
        }
        if (!found) {
            result << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + line + QLatin1Char(';');
            return;
        }
        QString d = line.mid(f.size() + 1, 250).trimmed();
        const QString w = upTo(d, QLatin1Char(','));
        for (const auto& [name, type] : domains)
            if (name == w) {
                const qsizetype at = d.indexOf(w);
                if (at >= 0)
                    d.replace(at, w.size(), type);
            }
        QString defType;
        int defLength = 0;
        const qsizetype open = d.indexOf(QLatin1Char('('));
        if (open >= 0 && !d.contains(QLatin1Char(','))) {
            defType = d.left(open).trimmed();
            const qsizetype close = d.indexOf(QLatin1Char(')'));
            const QString number = d.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
            bool ok = false;
            defLength = number.toInt(&ok);
            if (!ok)
                throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        } else {
            defType = upTo(d, QLatin1Char(' '));
        }
        bool changed = false;
        const QString head = QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER COLUMN ") + f + typePrefix;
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
        } else if (dbType == QLatin1String("VARCHAR") && defType == QLatin1String("VARCHAR") && dbLength != defLength) {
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
                    result << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD CHECK (") + f +
                                  QStringLiteral(" IS NOT NULL);");
            } else {
                result << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER COLUMN ") + f + QLatin1Char(' ') +
                              d + QLatin1Char(';');
            }
        }
    }

    void primary() {
        const QString t = names.table, k = names.constraint, l = names.columns;
        bool missing = false;
        bool read = false;
        QString dbList;
        Td* d = Td::instance();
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
            result << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP CONSTRAINT ") + k + QLatin1Char(';');
            missing = true;
        }
        if (missing)
            result << QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD CONSTRAINT ") + k +
                          QStringLiteral(" PRIMARY KEY (") + l + QStringLiteral(");");
    }

    void index() {
        bool missing = false;
        bool read = false;
        QString dbList;
        if (engine == EngineKind::InterBase) {
            Query& q = Td::instance()->query(QStringLiteral("q_IBindex"));
            q.paramByName(QStringLiteral("indexname")).setValue(names.index);
            q.open();
            QStringList fields;
            for (q.first(); !q.eof(); q.next())
                fields << textOf(q, "FIELD_NAME");
            q.close();
            missing = fields.isEmpty();
            dbList = fields.join(QLatin1Char(','));
            read = true;
        }
        if (!missing && (!read || dbList != names.columns)) {
            result << QStringLiteral("DROP INDEX ") + names.index + QLatin1Char(';');
            missing = true;
        }
        if (missing)
            result << QStringLiteral("CREATE INDEX ") + names.index + QStringLiteral(" ON ") + names.table +
                          QLatin1Char('(') + names.columns + QStringLiteral(");");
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
    Checker c{result, engine, engine == EngineKind::InterBase ? QStringLiteral(" TYPE ") : QString(), {}, {}, {}};
    Td* d = Td::instance();
    if (engine == EngineKind::InterBase) {
        // Every foreign key goes first; those of the definition are added again as they are read.
        Query& f = d->query(QStringLiteral("q_IBforeigns"));
        f.open();
        for (f.first(); !f.eof(); f.next())
            result << QStringLiteral("ALTER TABLE ") + textOf(f, "TABLENAME") + QStringLiteral(" DROP CONSTRAINT ") +
                          textOf(f, "FKEY") + QLatin1Char(';');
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
    while (more) {
        QStringList lines;
        DefinitionLine::Kind kind = DefinitionLine::None;
        bool ended = false;
        while (!ended && (more = in.readLine(raw))) {
            const QString line = processDefinitionLine(raw);
            if (line.isEmpty())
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
