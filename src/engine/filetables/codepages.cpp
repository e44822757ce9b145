/*
 * Converts table texts between single-byte code pages and QString, and translates code page names
 * to and from the numbers that dBase and Paradox headers hold. decodeText and encodeText look
 * characters up in a table built once per codec and kept for the life of the program. Decoding
 * marks an unknown byte with the replacement character, while encoding refuses a character the
 * code page lacks, and unencodableReason then names it for the error message. normalizedCodePage
 * checks a name a caller asks for; unknown numbers from a file fall back to the default code page.
 */
#include "engine/filetables/codepages.h"

#include "engine/errormap.h"

#include <QMutex>
#include <QTextCodec>
#include <memory>
#include <unordered_map>

namespace filetables {

const QString kDefaultCodePage = QStringLiteral("windows-1250");

// Returns null when Qt has no codec of that name, so callers with a name from outside must test
// the result.
QTextCodec* codecNamed(const QString& name) {
    return QTextCodec::codecForName(name.toLatin1());
}

namespace {

// dBase language driver bytes and the code pages they stand for.
struct Ldid {
    uint8_t id;
    const char* codePage;
};
// The order matters: ldidFor returns the first row with a matching name, so that row decides the
// byte for a new file. windows-1252 gives 0x57, although 0x03, 0x58 and 0x59 are read as the same
// code page.
constexpr Ldid kLdids[] = {
    {0xC8, "windows-1250"}, {0x57, "windows-1252"}, {0x03, "windows-1252"}, {0x58, "windows-1252"},
    {0x59, "windows-1252"}, {0xC9, "windows-1251"}, {0xCA, "windows-1254"}, {0xCB, "windows-1253"},
    {0xCC, "windows-1257"}, {0x64, "IBM852"},       {0x1F, "IBM852"},       {0x22, "IBM852"},
    {0x23, "IBM852"},       {0x40, "IBM852"},       {0x87, "IBM852"},       {0x01, "IBM437"},
    {0x09, "IBM437"},       {0x0B, "IBM437"},       {0x0D, "IBM437"},       {0x0F, "IBM437"},
    {0x11, "IBM437"},       {0x15, "IBM437"},       {0x18, "IBM437"},       {0x19, "IBM437"},
    {0x1B, "IBM437"},       {0x02, "IBM850"},       {0x0A, "IBM850"},       {0x0E, "IBM850"},
    {0x10, "IBM850"},       {0x12, "IBM850"},       {0x14, "IBM850"},       {0x16, "IBM850"},
    {0x1A, "IBM850"},       {0x1D, "IBM850"},       {0x25, "IBM850"},       {0x37, "IBM850"},
    {0x26, "IBM866"},       {0x65, "IBM866"},       {0x08, "IBM865"},       {0x17, "IBM865"},
    {0x66, "IBM865"},       {0x67, "IBM861"},       {0x6B, "IBM857"},       {0x88, "IBM857"},
    {0x24, "IBM860"},       {0x1C, "IBM863"},       {0x6C, "IBM863"},
};

// The tables' code pages are all single-byte: each is turned once into a table of its 256 bytes
// and the characters they stand for, so texts convert without a converter per value. A byte
// counts only when the code page decodes it and encodes the character back to it (the system's
// converters also map many characters to a "best fit" byte, which would change the text).
struct ByteTable {
    char16_t toChar[256] = {};
    bool defined[256] = {};
    std::unordered_map<char16_t, uint8_t> toByte;
};

std::unique_ptr<ByteTable> buildByteTable(QTextCodec* codec) {
    auto table = std::make_unique<ByteTable>();
    // Byte 0 is left out: decodeText handles it separately, and encodeText finds no entry for
    // U+0000 and so refuses it.
    for (int b = 1; b < 256; ++b) {
        const char byte = char(b);
        QTextCodec::ConverterState in(QTextCodec::IgnoreHeader);
        const QString ch = codec->toUnicode(&byte, 1, &in);
        if (in.invalidChars > 0 || ch.size() != 1 || ch[0] == QChar::ReplacementCharacter)
            continue;
        QTextCodec::ConverterState out(QTextCodec::IgnoreHeader);
        // The round trip must give back this very byte; a character that merely maps to a similar
        // one is not entered.
        if (codec->fromUnicode(ch.constData(), 1, &out) != QByteArray(1, byte) || out.invalidChars > 0)
            continue;
        table->toChar[b] = ch[0].unicode();
        table->defined[b] = true;
        table->toByte.emplace(ch[0].unicode(), uint8_t(b));
    }
    // Bytes 0x80-0x9F a code page leaves undefined (0x81 in Windows-1250 ...) stand for the
    // control characters of the same number, as Windows reads them, so that a table holding
    // one can still be written back unchanged.
    for (int b = 0x80; b < 0xA0; ++b)
        if (!table->defined[b] && table->toByte.emplace(char16_t(b), uint8_t(b)).second) {
            table->toChar[b] = char16_t(b);
            table->defined[b] = true;
        }
    return table;
}

// The codec must not be null: on a fresh thread lastCodec is null too and would match with no
// table behind it. Repeated calls with the same codec are answered from the thread's own pointers
// without taking the lock. That works because entries are never removed and each table sits in its
// own allocation, so its address holds when the map grows.
const ByteTable& byteTable(QTextCodec* codec) {
    thread_local QTextCodec* lastCodec = nullptr;
    thread_local const ByteTable* lastTable = nullptr;
    if (codec == lastCodec)
        return *lastTable;
    static QMutex mutex;
    static std::unordered_map<QTextCodec*, std::unique_ptr<ByteTable>> tables;
    const QMutexLocker lock(&mutex);
    // Looked up and built under the lock, so two threads cannot build the same table twice.
    std::unique_ptr<ByteTable>& table = tables[codec];
    if (!table)
        table = buildByteTable(codec);
    lastCodec = codec;
    lastTable = table.get();
    return *table;
}

// Tries the text piece by piece, keeping a surrogate pair together, and returns the first
// character that does not encode. For a pair that is its high surrogate; a null QChar means the
// whole text encodes.
QChar firstUnencodable(QTextCodec* codec, const QString& text) {
    QByteArray dummy;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        if (!encodeText(codec, text.mid(i, n), dummy))
            return text[i];
        i += n - 1;
    }
    return QChar();
}

} // namespace

// Gives -1 for a code page without a dBase byte, which normalizedCodePage takes as a reason to
// refuse it.
int ldidFor(const QString& codePage) {
    for (const Ldid& l : kLdids)
        if (codePage.compare(QLatin1String(l.codePage), Qt::CaseInsensitive) == 0)
            return l.id;
    return -1;
}

QString codePageForLdid(uint8_t id) {
    for (const Ldid& l : kLdids)
        if (l.id == id)
            return QString::fromLatin1(l.codePage);
    return kDefaultCodePage;
}

// 1252 gives "windows-1252" and 852 gives "IBM852", the latter on condition that Qt has such a
// codec. Zero and numbers outside both ranges give the default.
QString codePageForParadox(int cp) {
    if (cp >= 1250 && cp <= 1258)
        return QStringLiteral("windows-%1").arg(cp);
    if (cp > 0 && cp < 1000 && codecNamed(QStringLiteral("IBM%1").arg(cp)))
        return QStringLiteral("IBM%1").arg(cp);
    return kDefaultCodePage;
}

// Cuts off the prefix, eight characters for "windows-" or three for "IBM", and reads the rest:
// "windows-1250" gives 1250 and "IBM852" gives 852. Names of another form do not belong here.
int paradoxNumberFor(const QString& codePage) {
    return codePage.startsWith(QLatin1String("windows-"), Qt::CaseInsensitive) ? codePage.mid(8).toInt()
                                                                               : codePage.mid(3).toInt();
}

QString normalizedCodePage(const QString& requested) {
    const QString name = requested.trimmed().isEmpty() ? kDefaultCodePage : requested.trimmed();
    QTextCodec* codec = codecNamed(name);
    // The codec's own spelling replaces the caller's, so an alias or another letter case ends up
    // as one name that the later lookups recognise.
    const QString canonical = codec ? QString::fromLatin1(codec->name()) : QString();
    if (canonical.isEmpty() || ldidFor(canonical) < 0)
        throw engineError(
            EngineCondition::InvalidParameter, 0,
            QStringLiteral("The code page \"%1\" cannot be used for table files; use windows-1250, "
                           "windows-1252, windows-1251, IBM852, IBM437, IBM850 or IBM866.")
                .arg(name));
    return canonical;
}

// Gives one character per byte and trims nothing, so padding and zero bytes are the caller's to
// remove. data must hold at least size bytes.
QString decodeText(QTextCodec* codec, const char* data, int size) {
    const ByteTable& t = byteTable(codec);
    QString text(size, Qt::Uninitialized);
    QChar* dst = text.data();
    for (int i = 0; i < size; ++i) {
        const auto b = uint8_t(data[i]);
        // An undefined byte becomes U+FFFD, which has no entry in toByte, so such a text cannot be
        // encoded again as if it were intact.
        dst[i] = b == 0 ? QChar(0) : t.defined[b] ? QChar(t.toChar[b]) : QChar(QChar::ReplacementCharacter);
    }
    return text;
}

// Each UTF-16 unit becomes one byte, so the output length is known beforehand. On false, out is
// already resized and partly filled and must not be used.
bool encodeText(QTextCodec* codec, const QString& text, QByteArray& out) {
    const ByteTable& t = byteTable(codec);
    out.resize(text.size());
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const auto it = t.toByte.find(u);
        if (it == t.toByte.end())
            return false;
        dst[i] = char(it->second);
    }
    return true;
}

// Meant for a text that encodeText has refused. The number is padded to four hex digits: a euro
// sign, which IBM852 lacks, is reported as U+20ac.
QString unencodableReason(QTextCodec* codec, const QString& text, const QString& codePage) {
    const QChar c = firstUnencodable(codec, text);
    return QStringLiteral("the character \"%1\" (U+%2) does not exist in the code page %3")
        .arg(c)
        .arg(c.unicode(), 4, 16, QLatin1Char('0'))
        .arg(codePage);
}

} // namespace filetables
