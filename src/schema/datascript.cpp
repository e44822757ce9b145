#include "schema/datascript.h"

#include "common/blockwriter.h"
#include "common/interaction.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/field.h"
#include "engine/fileerror.h"
#include "engine/floatformat.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "schema/catalogqueries.h"
#include "schema/sqlliterals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Rows held at a time while a closed result set is streamed into a script.
constexpr qsizetype kChunkRows = ResultStore::rowsPerChunk;
// Characters of script text handed to the background writer at a time (a block passes this
// by one line at most).
constexpr qsizetype kBlockChars = qsizetype(1) << 18;

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Values are put together in a small buffer and appended at once: appending character by
// character costs a call each, and a script has hundreds of millions of them.
struct ValueBuffer {
    char16_t text[64];
    int size = 0;

    void add(char16_t c) { text[size++] = c; }
    // The digits of the number, left-padded with zeros to the width.
    void addDigits(uint64_t number, int width = 1) {
        char16_t digits[24];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (n < width)
            digits[n++] = u'0';
        while (n > 0)
            text[size++] = digits[--n];
    }
    void appendTo(QString& out) const { out.append(reinterpret_cast<const QChar*>(text), size); }
};

// The magnitude is taken unsigned so that the smallest BIGINT has one too.
uint64_t magnitudeOf(int64_t value) {
    return value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
}

// yyyy-mm-dd, the form Firebird reads whatever its client's settings.
void addDate(ValueBuffer& b, int32_t julianDay) {
    int year = 0, month = 0, day = 0;
    temporal::toDate(julianDay).getDate(&year, &month, &day);
    b.addDigits(uint64_t(std::max(year, 0)), 4); // Firebird's years run from 1 to 9999
    b.add(u'-');
    b.addDigits(uint64_t(month), 2);
    b.add(u'-');
    b.addDigits(uint64_t(day), 2);
}

// hh:mm:ss, and the fraction in all four digits the engine keeps when there is one: four digits
// leave no doubt how the server scales them, and the value reads back tick for tick.
void addTime(ValueBuffer& b, int32_t ticks) {
    const auto t = uint64_t(std::max(ticks, 0));
    const uint64_t seconds = t / temporal::ticksPerSecond;
    const uint64_t fraction = t % temporal::ticksPerSecond;
    b.addDigits(seconds / 3600, 2);
    b.add(u':');
    b.addDigits(seconds / 60 % 60, 2);
    b.add(u':');
    b.addDigits(seconds % 60, 2);
    if (fraction != 0) {
        b.add(u'.');
        b.addDigits(fraction, 4);
    }
}

// A scaled integer as exact decimal text with all digits of the scale: -1250, 2 gives -12.50.
void addScaled(ValueBuffer& b, int64_t value, int scale) {
    if (value < 0)
        b.add(u'-');
    uint64_t magnitude = magnitudeOf(value);
    if (scale <= 0) {
        b.addDigits(magnitude);
        return;
    }
    char16_t digits[48];
    int n = 0;
    for (int written = 0; magnitude > 0 || written <= scale; ++written) { // a digit before the point
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        if (written + 1 == scale)
            digits[n++] = u'.';
    }
    while (n > 0)
        b.add(digits[--n]);
}

// True when the text can go between quotes as it is: no quote to double, no line break or other
// control character, nothing a script runner could take for a comment.
bool isPlainLiteral(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\'' || (c < 32 && c != u'\t'))
            return false;
        if ((c == u'/' || c == u'*' || c == u'-') && i + 1 < n) {
            const char16_t next = text[i + 1].unicode();
            if ((c == u'/' && next == u'*') || (c == u'*' && next == u'/') || (c == u'-' && next == u'-'))
                return false;
        }
    }
    return true;
}

// A text that needs more than quotes. For Firebird it becomes a one-line expression that no
// script runner can cut or take for a comment, and that reads back character for character;
// other engines get the plain literal with its quotes doubled, the text kept whole. A text
// longer than one Firebird literal takes is joined from pieces into a BLOB.
void appendSpecialText(QString& out, const QString& text, bool firebird) {
    if (firebird && text.size() > literalPieceChars)
        out += longTextExpression(text);
    else
        out += firebird ? firebirdTextValue(text) : sqlStringLiteral(text);
}

void appendQuoted(QString& out, const QString& text, bool firebird) {
    if (!isPlainLiteral(text) || (firebird && text.size() > literalPieceChars)) {
        appendSpecialText(out, text, firebird);
        return;
    }
    out += u'\'';
    out += text;
    out += u'\'';
}

// A text value straight from the store's UTF-8 into the script line, without a string of its
// own: most texts need no escaping, and millions of them are written.
void appendQuotedUtf8(QString& out, std::string_view bytes, bool firebird) {
    const qsizetype quote = out.size();
    out += u'\'';
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bytes.size())); // UTF-16 never needs more units than UTF-8 bytes
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end =
        decoder.appendToBuffer(out.data() + start, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    out.resize(end - out.constData());
    if (!isPlainLiteral(QStringView(out).mid(start)) ||
        (firebird && out.size() - start > literalPieceChars)) {
        const QString text = out.mid(start);
        out.resize(quote);
        appendSpecialText(out, text, firebird);
        return;
    }
    out += u'\'';
}

void appendValue(QString& out, const Field& field, qsizetype row, bool firebird) {
    ValueBuffer b;
    if (field.isExactNumeric()) {
        addScaled(b, field.intAt(row), field.scale());
        b.appendTo(out);
        return;
    }
    switch (field.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
        addScaled(b, field.intAt(row), 0);
        break;
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD: {
        if (field.isDecimalText()) {
            out += field.decimalTextAt(row); // every digit, where a double would round
            return;
        }
        // The script must read the same in every country ("." whatever the user's locale) and
        // give back the very same number.
        const double v = field.floatAt(row);
        out += firebird && field.def().size == 4 ? exactFloatText(float(v)) : exactDoubleText(v);
        return;
    }
    case DataType::Date:
        b.add(u'\'');
        addDate(b, static_cast<int32_t>(field.intAt(row)));
        b.add(u'\'');
        break;
    case DataType::Time:
        b.add(u'\'');
        addTime(b, static_cast<int32_t>(field.intAt(row)));
        b.add(u'\'');
        break;
    case DataType::DateTime: {
        const int64_t v = field.intAt(row);
        b.add(u'\'');
        addDate(b, static_cast<int32_t>(v / temporal::ticksPerDay));
        b.add(u' ');
        addTime(b, temporal::timeTicks(v));
        b.add(u'\'');
        break;
    }
    default: // texts, memos, blobs, booleans ('True' / 'False') and whatever else has a text form
        if ((field.dataType() == DataType::Blob || field.dataType() == DataType::Bytes) &&
            field.def().storeKind == StoreKind::Binary) {
            // Bytes stay bytes: as text they would pass through the file's encoding.
            out += binaryLiteral(field.bytesAt(row), firebird);
            return;
        }
        if (isTextType(field.dataType()) &&
            (field.def().storeKind == StoreKind::Text || field.def().storeKind == StoreKind::LongText))
            appendQuotedUtf8(out, field.bytesAt(row), firebird);
        else
            appendQuoted(out, field.textAt(row), firebird);
        return;
    }
    b.appendTo(out);
}

// Collects one statement into lines: a field name or a value that would push the line past the
// limit starts a new line, led by its separating comma. The statement's fixed words are added
// without that test.
template <typename Emit> class StatementLines {
public:
    explicit StatementLines(Emit sink) : m_emit(std::move(sink)) { m_line.reserve(2 * dataScriptLineLimit); }

    void start(const QString& tableName) {
        m_line.resize(0);
        m_line += QLatin1String("Insert Into ");
        m_line += tableName;
        m_line += QLatin1String(" (");
    }

    void add(QLatin1String words) { m_line += words; }

    void addItem(QStringView text, bool first) {
        if (m_line.size() + text.size() + 1 > dataScriptLineLimit) {
            m_emit(m_line);
            m_line.resize(0);
        }
        if (!first)
            m_line += u',';
        m_line += text;
    }

    void finish() {
        m_emit(m_line);
        m_line.resize(0);
    }

private:
    Emit m_emit;
    QString m_line;
};

struct DialogCancelled {};

// The script file. Replacing goes through the text file writer, which puts the file in place
// only when all of it is written. Appending writes the new part the same way next to the file
// and adds its bytes to the file at the end, so the encoding rules stay in one place, a row that
// cannot be written leaves the file untouched, and earlier scripts are never read or copied.
class ScriptFile {
public:
    ScriptFile(const QString& path, bool append) : m_path(path) {
        QString encoding;
        if (append && QFileInfo::exists(path)) {
            // The reader takes a file that starts with a UTF-8 mark for UTF-8 whatever the
            // setting says, so its continuation must be UTF-8 too.
            QFile existing(path);
            if (existing.open(QIODevice::ReadOnly) && existing.peek(3) == QByteArray("\xEF\xBB\xBF"))
                encoding = QStringLiteral("UTF-8");
            const QFileInfo info(path);
            QTemporaryFile reserve(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                                   QStringLiteral(".XXXXXX"));
            reserve.setAutoRemove(false);
            if (!reserve.open())
                throw FileError(QStringLiteral("Cannot create a file next to %1: %2")
                                    .arg(nativePath(path), reserve.errorString()));
            m_part = reserve.fileName();
        }
        m_writer.emplace(m_part.isEmpty() ? path : m_part, encoding);
    }

    ~ScriptFile() {
        m_writer.reset();
        if (!m_part.isEmpty())
            QFile::remove(m_part);
    }

    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    void writeLine(const QString& line) { m_writer->writeLine(line); }

    void commit() {
        m_writer->commit();
        if (!m_part.isEmpty())
            appendPart();
    }

private:
    void appendPart() {
        QFile target(m_path);
        if (!target.open(QIODevice::ReadWrite))
            throw FileError(QStringLiteral("Cannot open %1 for writing: %2")
                                .arg(nativePath(m_path), target.errorString()));
        const qint64 oldSize = target.size();
        const auto fail = [&](const QString& reason) {
            target.resize(oldSize); // the file as it was, not half a script
            return FileError(QStringLiteral("Cannot write %1: %2").arg(nativePath(m_path), reason));
        };
        // A last line without its line end would run into our first line.
        bool needLineEnd = false;
        if (oldSize > 0) {
            char last = 0;
            if (!target.seek(oldSize - 1) || !target.getChar(&last))
                throw FileError(
                    QStringLiteral("Cannot read %1: %2").arg(nativePath(m_path), target.errorString()));
            needLineEnd = last != '\n';
        }
        if (!target.seek(oldSize))
            throw fail(target.errorString());
        if (needLineEnd && target.write("\r\n", 2) != 2)
            throw fail(target.errorString());

        QFile part(m_part);
        if (!part.open(QIODevice::ReadOnly))
            throw fail(part.errorString());
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = part.read(block.data(), block.size());
            if (n < 0)
                throw fail(part.errorString());
            if (n == 0)
                break;
            if (target.write(block.constData(), n) != n)
                throw fail(target.errorString());
        }
        if (!target.flush())
            throw fail(target.errorString());
        target.close();
    }

    QString m_path;
    QString m_part; // the new text while appending
    std::optional<TextFileWriter> m_writer;
};

// The script's blocks are encoded and written on a thread of their own while the next rows are
// read and formatted.
using BackgroundWriter = BackgroundBlockWriter<ScriptFile>;

// Writes the statements of the rows it is handed; the file is opened with the first row, so a
// result without rows asks nothing and touches no file. The text goes to the background writer
// in blocks of lines joined by LF, so it is written while the next rows are fetched.
class ScriptWriter {
public:
    // firebird: the script is for Firebird (names quoted where needed, texts as expressions);
    // skipped: columns the engine computes, left out of every statement.
    ScriptWriter(const QString& fileName, const QString& tableName, bool withDelete, bool append,
                 bool firebird, const QSet<QString>& skipped, const QStringList& head)
        : m_fileName(fileName), m_tableName(firebird ? sqlName(tableName) : tableName),
          m_withDelete(withDelete), m_append(append), m_firebird(firebird), m_skipped(skipped), m_head(head),
          m_lines([this](const QString& line) { addLine(line); }) {}

    void writeRows(const Query& q) {
        const qsizetype rows = q.recordCount();
        if (rows == 0)
            return;
        if (!m_file)
            openFile();
        std::vector<const Field*> fields;
        std::vector<QString> names;
        for (int i = 0; i < q.fieldCount(); ++i) {
            if (m_skipped.contains(q.field(i)->fieldName()))
                continue;
            fields.push_back(q.field(i));
            names.push_back(m_firebird ? sqlName(q.field(i)->fieldName()) : q.field(i)->fieldName());
        }
        std::vector<const Field*> present; // the fields of the row that are not null
        std::vector<const QString*> presentNames;
        present.reserve(fields.size());
        presentNames.reserve(fields.size());
        for (qsizetype row = 0; row < rows; ++row) {
            present.clear();
            presentNames.clear();
            for (size_t i = 0; i < fields.size(); ++i)
                if (!fields[i]->isNullAt(row)) {
                    present.push_back(fields[i]);
                    presentNames.push_back(&names[i]);
                }
            m_lines.start(m_tableName);
            bool first = true;
            for (const QString* name : presentNames) {
                m_lines.addItem(*name, first);
                first = false;
            }
            m_lines.add(QLatin1String(") Values ("));
            first = true;
            for (const Field* f : present) {
                m_value.resize(0);
                appendValue(m_value, *f, row, m_firebird);
                m_lines.addItem(m_value, first);
                first = false;
            }
            m_lines.add(QLatin1String(");"));
            m_lines.finish();
            if (m_block.size() >= kBlockChars)
                putBlock();
        }
        putBlock();
    }

    void finish() {
        if (!m_file)
            return;
        m_background->finish();
        m_background.reset();
        m_file->commit();
    }

private:
    void openFile() {
        if (m_fileName.isEmpty()) {
            Interaction::FileDialog d;
            d.title = QCoreApplication::translate("Output", "Eredmény mentése más táblába");
            d.filter = QCoreApplication::translate("Tvelmor2fm", "SQL files (*.sql)|*.SQL");
            d.defaultExtension = QStringLiteral("SQL");
            const std::optional<QString> chosen = ui().saveFile(d);
            if (!chosen || chosen->isEmpty())
                throw DialogCancelled();
            m_fileName = *chosen;
        }
        m_file.emplace(m_fileName, m_append);
        m_background.emplace(*m_file);
        for (const QString& line : m_head)
            addLine(line);
        if (m_withDelete)
            addLine(QStringLiteral("Delete From ") + m_tableName + QLatin1Char(';'));
    }

    void addLine(const QString& line) {
        if (!m_block.isEmpty())
            m_block += u'\n';
        m_block += line;
    }

    void putBlock() {
        if (m_block.isEmpty())
            return;
        const qsizetype capacity = m_block.capacity();
        m_background->put(std::move(m_block));
        m_block = QString();
        m_block.reserve(capacity);
    }

    QString m_fileName;
    QString m_tableName;
    bool m_withDelete;
    bool m_append;
    bool m_firebird;
    QSet<QString> m_skipped;
    QStringList m_head;
    std::optional<ScriptFile> m_file;
    std::optional<BackgroundWriter> m_background; // declared after the file it writes
    StatementLines<std::function<void(const QString&)>> m_lines;
    QString m_value; // reused for every value
    QString m_block; // lines not yet handed to the background writer
};

} // namespace

QString dataScriptValue(const Field& field, qsizetype row) {
    QString out;
    appendValue(out, field, row, true);
    return out;
}

QString dataScriptTableName(const QStringList& sqlLines, const QString& componentName) {
    // A plain name in capitals; a quoted one exactly as written between its quotes ("a b" is the
    // table a b, "" inside it one quote).
    const auto nameAt = [](const QString& line, qsizetype from) {
        if (from < line.size() && line[from] == u'"') {
            QString name;
            for (qsizetype i = from + 1; i < line.size(); ++i) {
                if (line[i] != u'"') {
                    name += line[i];
                    continue;
                }
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    name += u'"';
                    ++i;
                    continue;
                }
                return name;
            }
            return QString(); // no closing quote: no name
        }
        qsizetype end = from;
        while (end < line.size() && !line[end].isSpace() && line[end] != u',' && line[end] != u';')
            ++end;
        return line.mid(from, end - from).toUpper();
    };
    bool nameStartsLine = false;
    for (const QString& raw : sqlLines) {
        const QString line = raw.trimmed();
        QString name;
        if (nameStartsLine)
            name = nameAt(line, 0);
        nameStartsLine = line.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0;
        if (name.isEmpty()) {
            const qsizetype from = line.indexOf(QLatin1String("FROM "), 0, Qt::CaseInsensitive);
            if (from >= 0)
                name = nameAt(line, from + 5);
        }
        if (!name.isEmpty())
            return name;
    }
    return componentName;
}

QStringList insertStatementLines(const QString& tableName, const QStringList& fieldNames,
                                 const QStringList& values) {
    QStringList out;
    StatementLines lines([&out](const QString& line) { out << line; });
    lines.start(tableName);
    for (qsizetype i = 0; i < fieldNames.size(); ++i)
        lines.addItem(fieldNames[i], i == 0);
    lines.add(QLatin1String(") Values ("));
    for (qsizetype i = 0; i < values.size(); ++i)
        lines.addItem(values[i], i == 0);
    lines.add(QLatin1String(");"));
    lines.finish();
    return out;
}

namespace {
bool isFirebirdConnection(const Query& q) {
    const Connection* c = q.connection();
    return c && c->connected() &&
           c->activeDriverName().compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) == 0;
}

// The table's COMPUTED BY columns: Firebird refuses a value for them.
QSet<QString> computedColumns(const Query& resultSet, const QString& table) {
    QSet<QString> names;
    const QStringList sql = catalogQuery(QStringLiteral("Td.q_IBcomputedcolumns"));
    Query q(QStringLiteral("q_computed"), resultSet.databaseName());
    q.setSql(sql);
    q.setTrimFixedChar(true);
    q.paramByName(QStringLiteral("tname")).setValue(table);
    q.open();
    for (q.first(); !q.eof(); q.next())
        names.insert(q.field(0)->asString().trimmed());
    q.close();
    return names;
}
} // namespace

void WriteInsertScript(Query& resultSet, const QString& fileName, const QString& tableName, bool withDelete,
                       bool append, const QStringList& headLines) {
    const QString table =
        tableName.isEmpty() ? dataScriptTableName(resultSet.sql(), resultSet.name()) : tableName;
    const bool firebird = isFirebirdConnection(resultSet);
    ScriptWriter writer(fileName, table, withDelete, append, firebird,
                        firebird ? computedColumns(resultSet, table) : QSet<QString>(), headLines);
    try {
        if (resultSet.active())
            writer.writeRows(resultSet);
        else
            resultSet.openChunked(kChunkRows, [&] { writer.writeRows(resultSet); });
    } catch (const DialogCancelled&) {
        return;
    }
    writer.finish();
}
