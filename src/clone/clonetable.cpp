#include "clone/clonetable.h"

#include "clone/clonebatch.h"
#include "clone/clonestructure.h"
#include "common/sqlnames.h"
#include "compare/ibtable.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/field.h"
#include "engine/query.h"
#include "engine/session.h"
#include "exec/scriptsteps.h"

#include <QElapsedTimer>
#include <memory>
#include <optional>

namespace {

constexpr qint64 kEventsEveryMs = 50;
constexpr qsizetype kChunkRows = 4096;

// One field of the table being copied.
struct Tdatafields {
    QString fname;
    IbColumn source;
    IbColumn target; // the column the values go into
    QString ttype;   // target type name
    int tlength = 0; // target character length (VARCHAR)
    bool tnotnull = false;
    bool texists = false;
    bool deferNotNull = false; // added nullable, made NOT NULL after the copy
    // Worked out once per table from the above.
    bool textTarget = false; // VARCHAR or CHAR: the value goes as text
    bool cutTarget = false;  // VARCHAR: texts longer than tlength are cut
    QVariant nullValue;      // what a NULL becomes (invalid: NULL)
};

// Characters of a UTF-8 text: the bytes that do not continue a character.
qsizetype utf8Length(std::string_view b) {
    qsizetype n = 0;
    for (const char c : b)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool isType(const QString& t, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (t == QLatin1String(n))
            return true;
    return false;
}

class TableCopy {
public:
    TableCopy(const QString& table, const CloneOptions& o, bool created, CloneSink& sink)
        : m_table(table), m_t(sqlName(table)), m_o(o), m_sink(sink), m_created(created) {}

    CloneTableEnd run() {
        if (ibRelationExists(m_table, m_o.targetDb))
            m_source = readIbTable(m_table, m_o.sourceDb);
        if (!m_source.exists) {
            m_sink.log(m_table + QStringLiteral(" does not exist in target"));
            return CloneTableEnd::Done;
        }
        if (!prepareFields())
            return CloneTableEnd::Done;
        return copyRows();
    }

private:
    void ddl(const QStringList& lines) {
        Query q(QStringLiteral("q_clone_ddl"), m_o.targetDb);
        q.setParamCheck(false);
        q.setSql(lines);
        q.execSql();
    }

    // Array columns of the source: the engine's client reads no array slices, so their values
    // cannot be moved; the log says how many rows hold one.
    QStringList arrayColumns() {
        Query q(QStringLiteral("q_clone_arrays"), m_o.sourceDb);
        q.setTrimFixedChar(true);
        q.setSql(QStringLiteral("select rf.rdb$field_name from rdb$relation_fields rf join rdb$fields f on "
                                "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = :t "
                                "and coalesce(f.rdb$dimensions, 0) > 0"));
        q.paramByName(QStringLiteral("t")).setValue(m_table);
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(0)->asString();
        for (const QString& name : names) {
            Query n(QStringLiteral("q_clone_arrayrows"), m_o.sourceDb);
            n.setParamCheck(false);
            n.setSql(QStringLiteral("select count(*) from ") + m_t + QStringLiteral(" where ") +
                     sqlName(name) + QStringLiteral(" is not null"));
            n.open();
            m_sink.log(m_table + QLatin1Char('.') + name +
                       QStringLiteral(" is an array column: its values are not copied (%1 rows hold one)")
                           .arg(n.field(0)->asLargeInt()));
        }
        return names;
    }

    bool targetHasRows() {
        Query q(QStringLiteral("q_clone_rows"), m_o.targetDb);
        q.setParamCheck(false);
        q.setSql(QStringLiteral("select first 1 1 from ") + m_t);
        q.open();
        return !q.isEmpty();
    }

    bool prepareFields() {
        const IbTable target = readIbTable(m_table, m_o.targetDb);
        std::optional<bool> hasRows;
        const QStringList arrays = arrayColumns();
        for (const IbColumn& c : m_source.columns) {
            if (c.computed() || arrays.contains(c.name))
                continue; // the value comes from the expression, or cannot be read
            Tdatafields f;
            f.fname = c.name;
            f.source = c;
            if (const IbColumn* t = target.column(c.name)) {
                if (t->computed()) {
                    m_sink.log(m_table + QLatin1Char('.') + c.name +
                               QStringLiteral(" is computed in target, not copied"));
                    continue;
                }
                f.texists = true;
                f.target = *t;
                f.ttype = MapInterBaseTypeName(t->type.typeName);
                f.tlength = t->characterLength();
                f.tnotnull = t->notNull();
            } else if (m_o.createFields) {
                if (c.ownNotNull && !c.hasDefault()) {
                    if (!hasRows)
                        hasRows = targetHasRows();
                    f.deferNotNull = *hasRows;
                }
                try {
                    ddl({QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ADD ") + sqlName(c.name),
                         ibColumnDefinition(c, !f.deferNotNull)});
                } catch (const std::exception& e) {
                    m_sink.log(m_table + QLatin1Char('.') + c.name + QStringLiteral(" not added: ") +
                               wholeMessage(e));
                    continue;
                }
                f.texists = true;
                f.target = c;
                f.ttype = MapInterBaseTypeName(c.type.typeName);
                f.tlength = c.characterLength();
                f.tnotnull = c.notNull();
            } else {
                m_sink.log(m_table + QLatin1Char('.') + c.name +
                           QStringLiteral(" not in target, not copied"));
                continue;
            }
            settle(f);
            m_fields << f;
        }
        m_targetKey = target.keyFields;
        QStringList missing;
        for (const QString& k : m_targetKey) {
            bool found = false;
            for (const Tdatafields& f : m_fields)
                found = found || f.fname == k;
            if (!found)
                missing << k;
        }
        if (!missing.isEmpty()) {
            m_sink.log(m_table + QStringLiteral(": primary key field(s) ") + missing.join(QLatin1Char(',')) +
                       QStringLiteral(" not in source, table skipped"));
            return false;
        }
        if (m_fields.isEmpty()) {
            m_sink.log(m_table + QStringLiteral(": no field to copy, table skipped"));
            return false;
        }
        return true;
    }

    QStringList statement() const {
        // A table this run has just made is empty and has the source's own primary key, on which
        // the source rows are unique: a plain INSERT adds the same rows and spares the server a
        // key lookup per row.
        const bool insertOnly = m_targetKey.isEmpty() || m_created;
        QStringList lines{
            (insertOnly ? QStringLiteral("INSERT INTO ") : QStringLiteral("UPDATE OR INSERT INTO ")) + m_t +
            QLatin1Char('(')};
        for (int i = 0; i < m_fields.size(); ++i)
            lines << (i ? QStringLiteral(",") : QString()) + sqlName(m_fields[i].fname);
        lines << QStringLiteral(") values (");
        // Parameters by position: field names may hold blanks or differ only in letter case.
        for (int i = 0; i < m_fields.size(); ++i)
            lines << (i ? QStringLiteral(",:P") : QStringLiteral(":P")) + QString::number(i + 1);
        lines << QStringLiteral(")");
        return lines;
    }

    // The row's key (or its first two values) for the log.
    QString rowName(const Query& src, qsizetype row) const {
        QStringList parts;
        if (!m_source.keyFields.isEmpty()) {
            for (const QString& k : m_source.keyFields)
                for (int i = 0; i < m_fields.size(); ++i)
                    if (m_fields[i].fname == k)
                        parts << src.field(i)->textAt(row);
        }
        if (parts.isEmpty())
            for (int i = 0; i < std::min<int>(2, src.fieldCount()); ++i)
                parts << src.field(i)->textAt(row);
        return parts.join(QLatin1Char(' '));
    }

    static QString textOfValue(const Field& f, qsizetype row) {
        if (isTextType(f.dataType()))
            return f.textAt(row);
        if (f.isExactNumeric() || isIntegerType(f.dataType()) || f.dataType() == DataType::Float)
            return f.decimalTextAt(row);
        const QVariant v = exactParamValue(f, row);
        if (v.metaType().id() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v.toString();
    }

    static void settle(Tdatafields& d) {
        d.textTarget = isType(d.ttype, {"VARCHAR", "TEXT"});
        d.cutTarget = d.ttype == QLatin1String("VARCHAR") && d.tlength > 0;
        if (!d.tnotnull && !d.deferNotNull)
            d.nullValue = QVariant();
        else if (isType(d.ttype, {"VARCHAR", "TEXT", "CHAR", "BLOB", "MEMO", "CSTRING"}))
            d.nullValue = QString();
        else if (isType(d.ttype,
                        {"DOUBLE PRECISION", "FLOAT", "INTEGER", "SMALLINT", "INT64", "BIGINT", "D_FLOAT"}))
            d.nullValue = 0;
        // any other type has no substitute: the row fails and is logged
    }

    QVariant value(const Tdatafields& d, const Field& f, const Query& src, qsizetype row) {
        if (f.isNullAt(row))
            return d.nullValue;
        if (d.textTarget) {
            if (f.def().storeKind == StoreKind::Text && isTextType(f.dataType())) {
                // The stored UTF-8 goes as it is when it fits: no decoding and encoding per value.
                const std::string_view b = f.bytesAt(row);
                if (!d.cutTarget || qsizetype(b.size()) <= d.tlength || utf8Length(b) <= d.tlength)
                    return QByteArray(b.data(), qsizetype(b.size()));
            }
            QString text = textOfValue(f, row);
            if (d.cutTarget && text.size() > d.tlength) {
                qsizetype n = d.tlength;
                if (text[n - 1].isHighSurrogate())
                    --n;
                text.truncate(n);
                m_sink.log(m_table + QLatin1Char('.') + d.fname + QStringLiteral(" cut to ") +
                           QString::number(d.tlength) + QStringLiteral(" characters: ") + rowName(src, row));
            }
            return text;
        }
        return exactParamValue(f, row);
    }

    // The group statement for a table this run has just made (empty, no triggers of its own, the
    // source's key): nothing when rows go one by one.
    void prepareGroups(Connection* target) {
        m_groupRows = 1;
        m_block.reset();
        if (!m_created)
            return;
        QVector<IbColumn> columns;
        for (const Tdatafields& f : m_fields)
            columns << f.target;
        const int rows = cloneGroupRows(m_table, columns);
        if (rows < 2)
            return;
        try {
            m_block = target->driver()->prepare(cloneGroupStatement(m_table, columns, rows));
            m_groupRows = rows;
        } catch (const std::exception&) {
            // Rows one by one copy the same values, only slower.
        }
    }

    // One row through the single-row statement, its values already worked out; a failure is
    // counted and logged with the row's key.
    void insertRow(const Query& src, qsizetype row, const QVariant* values) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (values[i].isValid())
                m_params[size_t(i)]->setValue(values[i]);
            else
                m_params[size_t(i)]->clear(src.field(i)->dataType());
        }
        try {
            m_ins->execSqlUncounted();
            ++m_ok;
        } catch (const std::exception& e) {
            if (ScriptSteps::connectionLost(std::current_exception()))
                throw; // no row after this one can go in: the copy ends
            ++m_failed;
            m_sink.log(QStringLiteral("hiba: ") + rowName(src, row) + QStringLiteral(": ") + wholeMessage(e));
        }
    }

    // Rows [row, row + rows) of the chunk: a full group in one statement when there is a group
    // statement. The server undoes a failing group statement whole, so its rows are then sent
    // again one by one: just the failing rows fail, each logged as it would be alone.
    void sendRows(const Query& src, qsizetype row, int rows) {
        const int n = int(m_fields.size());
        m_values.resize(qsizetype(rows) * n);
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < n; ++i)
                m_values[r * n + i] = value(m_fields[i], *src.field(i), src, row + r);
        if (rows > 1) {
            try {
                m_block->execute(m_values);
                m_ok += rows;
                return;
            } catch (const std::exception&) {
                if (ScriptSteps::connectionLost(std::current_exception()))
                    throw;
            }
        }
        for (int r = 0; r < rows; ++r)
            insertRow(src, row + r, m_values.constData() + qsizetype(r) * n);
    }

    qint64 sourceCount() {
        Query count(QStringLiteral("q_clone_count"), m_o.sourceDb);
        count.setParamCheck(false);
        count.setSql(QStringLiteral("select count(*) darab From ") + m_t);
        count.open();
        return count.field(0)->asLargeInt();
    }

    void commit(Connection* target, bool again) {
        target->commit();
        m_committed = m_ok;
        if (again)
            target->startTransaction();
    }

    CloneTableEnd copyRows() {
        Connection* target = Session::instance().connection(m_o.targetDb);
        Query ins(QStringLiteral("q_clone"), m_o.targetDb);
        ins.setSql(statement());
        m_ins = &ins;
        m_params.clear();
        for (int i = 0; i < m_fields.size(); ++i)
            m_params.push_back(&ins.paramByName(QStringLiteral("P") + QString::number(i + 1)));

        QStringList names;
        for (const Tdatafields& f : m_fields)
            names << sqlName(f.fname);
        const qint64 total = sourceCount();
        m_sink.progressStart(total);
        m_sink.progressSet(1);

        Query src(QStringLiteral("q_clone_source"), m_o.sourceDb);
        src.setParamCheck(false);
        src.setSql(QStringLiteral("select ") + names.join(QLatin1Char(',')) + QStringLiteral(" From ") + m_t);
        qint64 seen = 0, sinceCommit = 0;
        bool stopped = false;
        QElapsedTimer events;
        events.start();
        try {
            target->startTransaction();
            // The whole copy runs in the explicit transaction: statements leave it open.
            prepareGroups(target);
            src.openChunked(kChunkRows, [&] {
                const qsizetype chunk = src.recordCount();
                for (qsizetype row = 0; row < chunk && !stopped;) {
                    const int rows = chunk - row >= m_groupRows ? m_groupRows : 1;
                    sendRows(src, row, rows);
                    row += rows;
                    seen += rows;
                    // Commits fall between groups: at most commitEvery rows and one group wait.
                    sinceCommit += rows;
                    if (sinceCommit >= m_o.commitEvery) {
                        commit(target, true);
                        sinceCommit = 0;
                    }
                    if (events.elapsed() >= kEventsEveryMs) {
                        m_sink.progressSet(seen);
                        m_sink.processEvents();
                        events.restart();
                    }
                    stopped = m_sink.stopRequested();
                }
                if (stopped)
                    throw StopCopy();
            });
            m_block.reset();
            commit(target, false);
        } catch (const StopCopy&) {
            m_block.reset();
            commit(target, false);
        } catch (const std::exception& e) {
            m_block.reset();
            fault(target, e, total, seen);
            return CloneTableEnd::Failed;
        }
        m_sink.progressSet(seen);
        for (const Tdatafields& f : m_fields)
            if (f.deferNotNull)
                setNotNull(f.fname);
        QString line = m_table + (stopped ? QStringLiteral(" stopped, ") : QStringLiteral(" done, ")) +
                       QString::number(m_ok) + QStringLiteral(" records copied");
        if (m_failed > 0)
            line += QStringLiteral(", ") + QString::number(m_failed) + QStringLiteral(" failed");
        m_sink.log(line + QStringLiteral(". Primary key= ") + m_targetKey.join(QLatin1Char(',')));
        return stopped ? CloneTableEnd::Stopped : CloneTableEnd::Done;
    }

    // The copy cannot go on (a lost connection, a failed commit, an unreadable source): the rows
    // sent since the last commit are lost with their transaction unless it still commits.
    void fault(Connection* target, const std::exception& e, qint64 total, qint64 seen) {
        m_sink.log(m_table + QStringLiteral(" failed: ") + wholeMessage(e));
        // A lost connection's transaction went with it: nothing more is asked of it here.
        if (!ScriptSteps::connectionLost(std::current_exception())) {
            try {
                target->commit();
                m_committed = m_ok;
            } catch (const std::exception&) {
                try {
                    if (target->inTransaction())
                        target->rollback();
                } catch (const std::exception&) {
                }
            }
        }
        const qint64 lost = m_ok - m_committed;
        m_sink.log(m_table + QStringLiteral(": %1 records committed; %2 rows sent since the last commit were "
                                            "not copied; %3 rows not sent")
                                 .arg(m_committed)
                                 .arg(lost)
                                 .arg(std::max<qint64>(0, total - seen)));
        m_sink.log(
            m_targetKey.isEmpty()
                ? m_table + QStringLiteral(" has no primary key in the target: a second run inserts the "
                                           "committed rows again")
                : m_table + QStringLiteral(": a second run takes up from here (rows already in the target "
                                           "are updated, not doubled)"));
    }

    void setNotNull(const QString& field) {
        try {
            ddl({QStringLiteral("ALTER TABLE ") + m_t + QStringLiteral(" ALTER ") + sqlName(field) +
                 QStringLiteral(" SET NOT NULL")});
        } catch (const std::exception& e) {
            m_sink.log(m_table + QLatin1Char('.') + field + QStringLiteral(" stays nullable: ") +
                       wholeMessage(e));
        }
    }

    struct StopCopy {};

    QString m_table;
    QString m_t;
    const CloneOptions& m_o;
    CloneSink& m_sink;
    IbTable m_source;
    QVector<Tdatafields> m_fields;
    QStringList m_targetKey;
    bool m_created = false; // the target table was made by this run
    // The copy loop's state.
    Query* m_ins = nullptr; // the single-row statement
    std::vector<Param*> m_params;
    std::unique_ptr<DriverStatement> m_block; // the group statement, when rows go in groups
    int m_groupRows = 1;
    QVector<QVariant> m_values; // a group's values, row after row
    qint64 m_ok = 0;            // rows the target took, committed or not
    qint64 m_committed = 0;     // of them, committed
    qint64 m_failed = 0;
};

} // namespace

CloneTableEnd CloneOneTable(const QString& table, const CloneOptions& options, bool created,
                            CloneSink& sink) {
    return TableCopy(table, options, created, sink).run();
}
