/*
 * Runs SQL text with named parameters against a named connection and offers the rows through
 * fields and a movable cursor. Setting the text rewrites ":name" to "?" and records which
 * parameter each marker takes; running it closes the old result, opens the connection if needed,
 * prepares or reuses the statement, binds and executes. Rows can be loaded whole, in chunks that
 * replace each other, or streamed while another thread reads them. Fields point into the query's
 * own store and cursor, so they follow every move but die with close(). Each run reports its
 * outcome through finishStatement.
 */
#include "engine/query.h"

#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/session.h"

namespace {
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Types without a case of their own, texts among them, count as String.
DataType typeOfVariant(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Bool: return DataType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort: return DataType::Smallint;
    case QMetaType::Int:
    case QMetaType::UInt: return DataType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return DataType::Largeint;
    case QMetaType::Double:
    case QMetaType::Float: return DataType::Float;
    case QMetaType::QDate: return DataType::Date;
    case QMetaType::QTime: return DataType::Time;
    case QMetaType::QDateTime: return DataType::DateTime;
    case QMetaType::QByteArray: return DataType::Blob;
    default: return DataType::String;
    }
}
// The most bytes one value of a column can take in the store, from its declared size: texts are
// kept as UTF-8, up to four bytes a character. Unknown (0) for blobs and undeclared sizes.
std::vector<size_t> maxValueBytes(const std::vector<FieldDef>& defs) {
    std::vector<size_t> bytes;
    for (const auto& def : defs) {
        const size_t size = def.size > 0 ? size_t(def.size) : 0;
        // A text column of size 10 may need 40 bytes and a binary one 10; other kinds give 0.
        bytes.push_back(def.storeKind == StoreKind::Text ? size * 4 : def.storeKind == StoreKind::Binary ? size : 0);
    }
    return bytes;
}

std::vector<StoreKind> storeKinds(const std::vector<FieldDef>& defs) {
    std::vector<StoreKind> kinds;
    kinds.reserve(defs.size());
    for (const auto& def : defs)
        kinds.push_back(def.storeKind);
    return kinds;
}

} // namespace

void Param::setValue(const QVariant& v) {
    value = v;
    // An invalid variant leaves the data type as it was, so a parameter keeps its type when its
    // value is taken away.
    if (v.isValid())
        dataType = typeOfVariant(v);
}

void Param::clear(DataType type) {
    value = QVariant();
    dataType = type;
}

// Quoted pieces and comments are copied unchanged, so a colon in them is no parameter. "a = :id or
// b = :id" becomes "a = ? or b = ?" with the names id, id: one entry per marker, repeats included,
// in the order of the text.
QString translateParamMarkers(const QString& sql, QStringList& names) {
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && sql[j] != c)
                ++j;
            // With no closing quote, mid() stops at the end of the text and i lands beyond n,
            // which ends the loop.
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1]) &&
                   (i == 0 || (!isNameChar(sql[i - 1]) && sql[i - 1] != QLatin1Char(':')))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Query::Query(const QString& name, const QString& databaseName) : m_name(name), m_databaseName(databaseName) {}

Query::~Query() = default;

void Query::setDatabaseName(const QString& name) {
    // The same name in other letter case changes nothing, so open rows and the prepared statement
    // stay.
    if (name.compare(m_databaseName, Qt::CaseInsensitive) == 0)
        return;
    close();
    m_statement.reset();
    m_databaseName = name;
}

void Query::setSql(const QStringList& lines) {
    close();
    m_sql = lines;
    // prepared() compares only the connection and its generation, not the text, so without this
    // reset the old statement would run again.
    m_statement.reset();
    parseParams();
}

void Query::setSql(const QString& text) { setSql(text.split(QLatin1Char('\n'))); }

void Query::setParamCheck(bool on) {
    if (on == m_paramCheck)
        return;
    m_paramCheck = on;
    m_statement.reset();
    parseParams();
}

// m_markerParams maps each marker to its parameter, so a repeated name shares one value: ":a, :b,
// :A" gives the parameters a and b and the map 0, 1, 0. With the check off, the text goes to the
// driver unchanged and the parameters are dropped together with their values.
void Query::parseParams() {
    std::vector<Param> old = std::move(m_params);
    m_params.clear();
    m_markerParams.clear();
    const QString text = sqlText();
    if (!m_paramCheck) {
        m_driverSql = text;
        return;
    }
    QStringList names;
    m_driverSql = translateParamMarkers(text, names);
    for (const auto& n : names) {
        int index = -1;
        for (size_t i = 0; i < m_params.size(); ++i)
            if (m_params[i].name.compare(n, Qt::CaseInsensitive) == 0)
                index = int(i);
        if (index < 0) {
            Param p;
            p.name = n;
            // Values bound before the text changed stay bound (parameters are set before or after).
            for (const auto& o : old)
                if (o.name.compare(n, Qt::CaseInsensitive) == 0)
                    p = o;
            m_params.push_back(p);
            index = int(m_params.size() - 1);
        }
        m_markerParams.push_back(index);
    }
}

Param* Query::findParam(const QString& name) {
    for (auto& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// The reference points into m_params, which parseParams rebuilds, so it must not be kept across
// setSql or setParamCheck.
Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("%1: Parameter '%2' not found").arg(m_name, name));
}

Connection* Query::connection() const { return Session::instance().connection(m_databaseName); }

// Reuses the statement while the connection and its generation are the same. The trim setting is
// passed on both ways, so a change takes effect without preparing again.
DriverStatement* Query::prepared(Connection* c) {
    if (m_statement && m_preparedOn == c && m_preparedGeneration == c->generation()) {
        m_statement->setTrimFixedChar(m_trimChar);
        return m_statement.get();
    }
    // The old statement goes before the new one is made; if prepare throws, none is left and the
    // next call tries again.
    m_statement.reset();
    m_statement = c->driver()->prepare(m_driverSql);
    m_statement->setTrimFixedChar(m_trimChar);
    m_preparedOn = c;
    m_preparedGeneration = c->generation();
    return m_statement.get();
}

// Gives one value per marker, not per parameter: for the map 0, 1, 0 the first value appears
// twice. Nulls go out as invalid variants, without a type.
QVector<QVariant> Query::boundValues() const {
    QVector<QVariant> values;
    values.reserve(qsizetype(m_markerParams.size()));
    for (int index : m_markerParams)
        values << (m_params[size_t(index)].isNull() ? QVariant() : m_params[size_t(index)].value);
    return values;
}

// Callers do this before their try block, so a refused login does not reach finishStatement: no
// statement has begun yet.
DriverConnection* Query::openedDriver() {
    close();
    Connection* c = connection();
    if (!c->connected() && !c->open())
        throw DatabaseError(QStringLiteral("Login cancelled"));
    return c->driver();
}

void Query::executeStatement(DriverStatement* s) {
    s->execute(boundValues());
    m_statementType = s->type();
}

// Only appends, so m_fields must be empty beforehand; the close() in openedDriver sees to that.
// The fields keep the addresses of m_store and m_current and therefore need no update when rows or
// cursor change.
void Query::makeFields(const std::vector<FieldDef>& defs) {
    for (size_t i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(defs[i], int(i), &m_store, &m_current));
}

// The columns are read after executing, and the store is laid out from them before any row is
// fetched. Without counting, m_rowsAffected is -1.
void Query::run(bool withRows, bool countRows) {
    DriverConnection* d = openedDriver();
    try {
        DriverStatement* s = prepared(connection());
        executeStatement(s);
        if (withRows) {
            const auto defs = s->columns();
            m_store.reset(storeKinds(defs), maxValueBytes(defs));
            s->fetchAll(m_store);
            m_store.finishWriting();
            makeFields(defs);
        }
        m_rowsAffected = countRows ? s->rowsAffected() : -1;
        d->finishStatement(true);
    } catch (...) {
        m_fields.clear();
        m_store.clear();
        // A failure while finishing is swallowed, so that the throw below passes on the error that
        // came first.
        try {
            d->finishStatement(false);
        } catch (...) {
        }
        throw;
    }
}

// The store holds one chunk at a time, so onChunk must take what it needs before it returns. The
// fields are made once and serve all chunks.
void Query::openChunked(qsizetype chunkRows, const std::function<void()>& onChunk) {
    DriverConnection* d = openedDriver();
    try {
        DriverStatement* s = prepared(connection());
        executeStatement(s);
        const auto defs = s->columns();
        const std::vector<StoreKind> kinds = storeKinds(defs);
        makeFields(defs);
        m_active = true;
        bool more = true;
        const std::vector<size_t> valueBytes = maxValueBytes(defs);
        while (more) {
            m_store.reset(kinds, valueBytes);
            more = s->fetchSome(m_store, chunkRows);
            // Puts the cursor on the new chunk's first row, since the old position belonged to
            // rows that are gone. An empty chunk is not reported.
            first();
            if (m_store.rowCount() > 0)
                onChunk();
        }
        m_rowsAffected = s->rowsAffected();
        d->finishStatement(true);
    } catch (...) {
        close();
        try {
            d->finishStatement(false);
        } catch (...) {
        }
        throw;
    }
    // Leaves the query closed, though m_rowsAffected and the statement type remain readable.
    close();
}

// Leaves the cursor as close() set it, before any row, and moving it is left to the owner.
// firstRows is called once on success, on the thread that runs this, even if no row came.
void Query::openStreaming(const std::atomic<bool>& stop, const std::function<void()>& firstRows) {
    // A screenful first, so that the grid has something to show at once; then steps large enough
    // to cost nothing, between which a stop is seen.
    constexpr qsizetype firstStep = 64;
    constexpr qsizetype laterStep = 4096;
    DriverConnection* d = openedDriver();
    try {
        DriverStatement* s = prepared(connection());
        executeStatement(s);
        const auto defs = s->columns();
        m_store.reset(storeKinds(defs), maxValueBytes(defs));
        // Switched on before the first fetch, because rows may be read from another thread while
        // later steps still append. It stays on until endStreaming.
        m_store.setSharedReads(true);
        makeFields(defs);
        m_active = true;
        bool more = true;
        bool shown = false;
        try {
            for (qsizetype step = firstStep; more && !stop.load(std::memory_order_relaxed);
                 step = laterStep) {
                more = s->fetchSome(m_store, step);
                if (!shown) {
                    shown = true;
                    firstRows();
                }
            }
        } catch (...) {
            // Stopped by cancelling the statement on the server: the rows that came stay. With
            // none read yet it is just a cancelled statement.
            if (!stop.load() || m_store.rowCount() == 0)
                throw;
        }
        // Still true when the stop flag ended the loop or a cancelled fetch was caught above; the
        // result is then marked as incomplete.
        if (more) {
            m_fetchHalted = true;
            try {
                s->dropRows();
            } catch (const EngineError&) {
                // The rows read are whole; a broken connection shows with the next statement.
            }
        }
        m_store.finishWriting();
        // Reached when the stop was set before the first step, so the caller still gets its one
        // call.
        if (!shown)
            firstRows();
        m_rowsAffected = m_store.rowCount();
        d->finishStatement(true);
    } catch (...) {
        // The owner's thread may be reading the fields and rows: it closes the query.
        try {
            d->finishStatement(false);
        } catch (...) {
        }
        throw;
    }
}

// Meant for after openStreaming is done with the store, as that method does not switch shared
// reads off itself.
void Query::endStreaming() {
    m_store.setSharedReads(false);
}

void Query::open() {
    run(true, true);
    // Set only once run() has succeeded; after an exception the query stays inactive, with no
    // fields or rows.
    m_active = true;
    first();
}

qint64 Query::execSql() {
    run(false, true);
    return m_rowsAffected;
}

void Query::execSqlUncounted() {
    run(false, false);
}

// Learns the statement's type without executing it. The prepared statement is kept, so a run that
// follows on the same connection and generation uses it again.
StatementType Query::prepare() {
    close();
    Connection* c = connection();
    if (!c->connected() && !c->open())
        throw DatabaseError(QStringLiteral("Login cancelled"));
    DriverConnection* d = c->driver();
    try {
        m_statementType = prepared(c)->type();
        d->finishStatement(true); // preparing may have started the statement's own transaction
    } catch (...) {
        try {
            d->finishStatement(false);
        } catch (...) {
        }
        throw;
    }
    return m_statementType;
}

// Keeps the text, the parameters and the prepared statement, so the query can run again cheaply.
// Field pointers handed out earlier are invalid from here on.
void Query::close() {
    m_active = false;
    m_fetchHalted = false;
    m_fields.clear();
    m_store.clear();
    m_current = -1;
    m_bof = m_eof = true;
}

// If two columns share a name, the first one wins. The query owns the field.
Field* Query::findField(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Query::fieldByName(const QString& name) const {
    if (Field* f = findField(name))
        return f;
    throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

// Rows count from zero and the target is clamped: with 10 rows, 15 goes to row 9 and -3 to row 0.
void Query::setRecNo(qsizetype row) {
    const qsizetype n = m_store.rowCount();
    if (n == 0) {
        m_current = -1;
        m_bof = m_eof = true;
        return;
    }
    m_current = std::clamp<qsizetype>(row, 0, n - 1);
    m_bof = m_eof = false;
}

void Query::first() {
    setRecNo(0);
    // Set after setRecNo, which clears both flags.
    m_bof = true;
    m_eof = m_store.rowCount() == 0;
}

void Query::last() {
    setRecNo(m_store.rowCount() - 1);
    m_eof = true;
    m_bof = m_store.rowCount() == 0;
}

// On the last row the cursor stays there and only m_eof is set: with 3 rows, the third call from
// row 0 leaves it at row 2. Loops must therefore test the flag, not the position.
void Query::next() {
    if (m_current + 1 >= m_store.rowCount()) {
        m_eof = true;
        return;
    }
    ++m_current;
    m_bof = false;
}

void Query::prior() {
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    --m_current;
    m_eof = false;
}

namespace {
// Null matches only null, whatever the type. With partialKey a text needs only to begin with the
// wanted one, so "ab" finds "abc".
bool valueMatches(const Field* f, qsizetype row, const QVariant& wanted, const LocateOptions& o) {
    const bool wantNull = !wanted.isValid() || wanted.isNull();
    if (f->isNullAt(row))
        return wantNull;
    if (wantNull)
        return false;
    const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (isTextType(f->dataType())) {
        const QString have = f->textAt(row);
        const QString want = wanted.toString();
        return o.partialKey ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    if (isIntegerType(f->dataType()) && !f->isExactNumeric()) {
        bool ok = false;
        const qlonglong w = wanted.toLongLong(&ok);
        // The second comparison turns away fractions: 2.5 converts to a whole number, but that
        // number no longer equals 2.5.
        return ok && w == f->intAt(row) && wanted.toDouble() == double(w);
    }
    switch (f->dataType()) {
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD: {
        bool ok = false;
        const double w = wanted.toDouble(&ok);
        return ok && w == f->floatAt(row);
    }
    case DataType::Boolean:
        return wanted.toBool() == (f->intAt(row) != 0);
    default:
        return f->valueAt(row) == wanted;
    }
}
} // namespace

// Searches from row 0, wherever the cursor is, and stops at the first row in which all fields
// match. Without a match the cursor stays where it was. Empty parts are skipped, so "id;" counts
// as one name and needs one value.
bool Query::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DatabaseError(QStringLiteral("%1: Locate needs one value per field").arg(m_name));
    std::vector<Field*> fields;
    for (const auto& n : names)
        fields.push_back(fieldByName(n.trimmed()));
    const qsizetype rows = m_store.rowCount();
    for (qsizetype r = 0; r < rows; ++r) {
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = valueMatches(fields[i], r, values[qsizetype(i)], options);
        if (all) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}
