#include "common/textfile.h"

#include "common/durablefile.h"
#include "common/generatedscript.h"
#include "common/writecheck.h"
#include "engine/engineerror.h"
#include "engine/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCodec>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

// How a text file's bytes become text and back. One object serves one file.
class TextFileCodec {
public:
    virtual ~TextFileCodec() = default;
    virtual QString name() const = 0;
    // Decodes the bytes of one line (line end removed). On failure returns false and sets
    // `badByte` to the offset of the first byte that does not decode, or -1 when not known.
    virtual bool decode(const char* data, qsizetype size, QString& out, qsizetype& badByte) const = 0;
    // Whether the bytes decode, as decode() says, where that can be told without decoding them.
    virtual bool check(const char* data, qsizetype size, qsizetype& badByte) const {
        QString unused;
        return decode(data, size, unused, badByte);
    }
    // Encodes one line. On failure returns false and sets `badChar` to the index of the first
    // character the encoding cannot hold.
    virtual bool encode(QStringView text, QByteArray& out, qsizetype& badChar) const = 0;
    // The bytes of CR LF.
    virtual QByteArray lineEnd() const { return QByteArrayLiteral("\r\n"); }
    // The byte-order mark of the encoding, empty where it has none.
    virtual QByteArray byteOrderMark() const { return {}; }
};

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;
constexpr char16_t kNone = 0xFFFF; // a byte the code page leaves undefined

// Bytes 0x80-0xFF of the single-byte code pages kept as tables of our own: the system's
// converters turn their undefined bytes into C1 control characters without any notice, and a
// script read that way would run with garbage in it.
constexpr char16_t kWindows1250[128] = {
    0x20AC, kNone,  0x201A, kNone,  0x201E, 0x2026, 0x2020, 0x2021, // 80
    kNone,  0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    kNone,  0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

constexpr char16_t kWindows1252[128] = {
    0x20AC, kNone,  0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kNone,  0x017D, kNone,  // 88
    kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kNone,  0x017E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // F8
};

class SingleByteCodec : public TextFileCodec {
public:
    SingleByteCodec(QString name, const char16_t (&high)[128]) : m_name(std::move(name)), m_high(high) {
        for (int i = 0; i < 128; ++i)
            if (high[i] != kNone)
                m_reverse.emplace_back(high[i], static_cast<uchar>(0x80 + i));
        std::sort(m_reverse.begin(), m_reverse.end());
    }

    QString name() const override { return m_name; }

    bool decode(const char* data, qsizetype size, QString& out, qsizetype& badByte) const override {
        out.resize(size);
        QChar* dst = out.data();
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<uchar>(data[i]);
            if (b < 0x80) {
                dst[i] = QChar(b);
                continue;
            }
            const char16_t u = m_high[b - 0x80];
            if (u == kNone) {
                badByte = i;
                return false;
            }
            dst[i] = QChar(u);
        }
        return true;
    }

    bool encode(QStringView text, QByteArray& out, qsizetype& badChar) const override {
        out.resize(text.size());
        char* dst = out.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u < 0x80) {
                dst[i] = static_cast<char>(u);
                continue;
            }
            const auto it = std::lower_bound(m_reverse.begin(), m_reverse.end(), std::pair<char16_t, uchar>(u, 0));
            if (it == m_reverse.end() || it->first != u) {
                badChar = i;
                return false;
            }
            dst[i] = static_cast<char>(it->second);
        }
        return true;
    }

private:
    QString m_name;
    const char16_t* m_high; // 128 entries, bytes 0x80-0xFF
    std::vector<std::pair<char16_t, uchar>> m_reverse; // sorted by character
};

// Offset of the first byte that does not start a well-formed UTF-8 sequence (overlong forms,
// surrogates, values above U+10FFFF and cut-off sequences included), or -1 when all is well.
qsizetype firstInvalidUtf8(const char* data, qsizetype size) {
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII, eight bytes at a time: most of a script is.
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<uchar>(data[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uchar low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            length = 3;
        else if (c == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (c == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3)
            length = 4;
        else if (c == 0xF4) {
            length = 4;
            high = 0x8F;
        } else
            return i;
        if (i + length > size)
            return i;
        const auto second = static_cast<uchar>(data[i + 1]);
        if (second < low || second > high)
            return i;
        for (int k = 2; k < length; ++k) {
            const auto next = static_cast<uchar>(data[i + k]);
            if (next < 0x80 || next > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

class Utf8Codec : public TextFileCodec {
public:
    QString name() const override { return QStringLiteral("UTF-8"); }
    QByteArray byteOrderMark() const override { return QByteArrayLiteral("\xEF\xBB\xBF"); }

    bool decode(const char* data, qsizetype size, QString& out, qsizetype& badByte) const override {
        badByte = firstInvalidUtf8(data, size);
        if (badByte >= 0)
            return false;
        // QString::fromUtf8 drops a leading U+FEFF; the file's own mark is already taken off, so
        // one at the start of a line is text.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        out = decoder(QByteArrayView(data, size));
        return true;
    }

    bool check(const char* data, qsizetype size, qsizetype& badByte) const override {
        badByte = firstInvalidUtf8(data, size);
        return badByte < 0;
    }

    // Only half of a surrogate pair has no UTF-8 form.
    bool encode(QStringView text, QByteArray& out, qsizetype& badChar) const override {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate()) {
                badChar = i;
                return false;
            }
        }
        out = text.toUtf8();
        return true;
    }
};

// Lone halves of surrogate pairs have no place in a text file.
qsizetype firstLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

// UTF-16 in either byte order. Such files are recognised by their byte-order mark only.
class Utf16Codec : public TextFileCodec {
public:
    explicit Utf16Codec(bool bigEndian) : m_bigEndian(bigEndian) {}
    QString name() const override { return m_bigEndian ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE"); }
    QByteArray lineEnd() const override { return m_bigEndian ? QByteArray("\0\r\0\n", 4) : QByteArray("\r\0\n\0", 4); }
    QByteArray byteOrderMark() const override { return m_bigEndian ? QByteArrayLiteral("\xFE\xFF") : QByteArrayLiteral("\xFF\xFE"); }

    bool decode(const char* data, qsizetype size, QString& out, qsizetype& badByte) const override {
        if (size % 2 != 0) {
            badByte = size - 1;
            return false;
        }
        out.resize(size / 2);
        for (qsizetype i = 0; i < size / 2; ++i) {
            const auto a = static_cast<uchar>(data[2 * i]);
            const auto b = static_cast<uchar>(data[2 * i + 1]);
            out[i] = QChar(m_bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
        }
        const qsizetype lone = firstLoneSurrogate(out);
        badByte = lone < 0 ? -1 : 2 * lone;
        return lone < 0;
    }

    bool encode(QStringView text, QByteArray& out, qsizetype& badChar) const override {
        badChar = firstLoneSurrogate(text);
        if (badChar >= 0)
            return false;
        out.resize(text.size() * 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out[2 * i] = m_bigEndian ? hi : lo;
            out[2 * i + 1] = m_bigEndian ? lo : hi;
        }
        return true;
    }

private:
    bool m_bigEndian;
};

// Any other encoding, through the system's converters. Those report an undecodable byte as
// U+FFFD and, for the Windows code pages, an undefined byte as a C1 control character, so both
// count as errors here next to the converter's own count.
class SystemCodec : public TextFileCodec {
public:
    explicit SystemCodec(QTextCodec* codec)
        : m_codec(codec), m_c1Undefined(QString::fromLatin1(codec->name()).startsWith(QLatin1String("windows-"), Qt::CaseInsensitive)) {}

    QString name() const override { return QString::fromLatin1(m_codec->name()); }

    bool decode(const char* data, qsizetype size, QString& out, qsizetype& badByte) const override {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        out = m_codec->toUnicode(data, static_cast<int>(size), &state);
        badByte = -1;
        if (state.invalidChars > 0 || state.remainingChars > 0)
            return false;
        return std::none_of(out.cbegin(), out.cend(), [this](QChar c) { return c.unicode() == 0xFFFD || isUndefinedC1(c); });
    }

    bool encode(QStringView text, QByteArray& out, qsizetype& badChar) const override {
        if (encodes(text, &out))
            return true;
        // Find the culprit character by character; this runs only for a line that fails.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
            if (!encodes(text.mid(i, length), nullptr)) {
                badChar = i;
                return false;
            }
            i += length - 1;
        }
        badChar = 0;
        return false;
    }

private:
    bool isUndefinedC1(QChar c) const { return m_c1Undefined && c.unicode() >= 0x80 && c.unicode() <= 0x9F; }

    bool encodes(QStringView text, QByteArray* out) const {
        // Qt's codecs keep a lone high surrogate as pending state instead of counting it invalid,
        // and write nothing for it: the character would be lost without a word.
        if (firstLoneSurrogate(text) >= 0)
            return false;
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        QByteArray bytes = m_codec->fromUnicode(text.constData(), static_cast<int>(text.size()), &state);
        if (state.invalidChars > 0 || std::any_of(text.begin(), text.end(), [this](QChar c) { return isUndefinedC1(c); }))
            return false;
        if (out)
            *out = std::move(bytes);
        return true;
    }

    QTextCodec* m_codec; // owned by Qt for the life of the program
    bool m_c1Undefined;
};

// Where the user changes the encoding: named in every message about one.
QString settingsFileName() {
    return QStringLiteral("velmor.conf");
}

QString& defaultEncodingName() {
    static QString name = QStringLiteral("Windows-1250");
    return name;
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool isOneOf(const QString& name, std::initializer_list<const char*> aliases) {
    return std::any_of(aliases.begin(), aliases.end(), [&](const char* alias) {
        return name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0;
    });
}

std::unique_ptr<TextFileCodec> codecFor(const QString& requested) {
    QString name = requested.trimmed();
    if (name.isEmpty())
        name = defaultEncodingName();

    if (isOneOf(name, {"Windows-1250", "cp1250"}))
        return std::make_unique<SingleByteCodec>(QStringLiteral("Windows-1250"), kWindows1250);
    if (isOneOf(name, {"Windows-1252", "cp1252"}))
        return std::make_unique<SingleByteCodec>(QStringLiteral("Windows-1252"), kWindows1252);
    if (isOneOf(name, {"UTF-8", "UTF8"}))
        return std::make_unique<Utf8Codec>();
    if (isOneOf(name, {"UTF-16LE"}))
        return std::make_unique<Utf16Codec>(false);
    if (isOneOf(name, {"UTF-16BE"}))
        return std::make_unique<Utf16Codec>(true);

    QTextCodec* codec = QTextCodec::codecForName(name.toLatin1());
    if (!codec)
        throw AppError(QStringLiteral("Unknown text encoding \"%1\". Set textEncoding in %2 to a known encoding, "
                                      "such as Windows-1250 or UTF-8.")
                           .arg(name, settingsFileName()));
    switch (codec->mibEnum()) { // other names of the encodings handled above
    case 2250:
        return std::make_unique<SingleByteCodec>(QStringLiteral("Windows-1250"), kWindows1250);
    case 2252:
        return std::make_unique<SingleByteCodec>(QStringLiteral("Windows-1252"), kWindows1252);
    case 106:
        return std::make_unique<Utf8Codec>();
    default:
        break;
    }
    // Lines are found by their LF byte, which works only where CR and LF are single bytes of
    // their own (not UTF-16 or UTF-32, not the EBCDIC code pages).
    const QByteArray probe("A\r\n");
    if (codec->fromUnicode(QString::fromLatin1(probe)) != probe || codec->toUnicode(probe) != QString::fromLatin1(probe))
        throw AppError(QStringLiteral("The text encoding \"%1\" cannot be used for text files: its line ends are not "
                                      "the bytes CR and LF. Set textEncoding in %2 to another encoding, such as "
                                      "Windows-1250 or UTF-8.")
                           .arg(name, settingsFileName()));
    return std::make_unique<SystemCodec>(codec);
}

// "\"ő\" (U+0151)", or only the code point for what would not show.
QString describeCharacter(QStringView text, qsizetype index) {
    char32_t code = text[index].unicode();
    qsizetype length = 1;
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[index], text[index + 1]);
        length = 2;
    }
    const QString codePoint = QStringLiteral("U+%1").arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    if (QChar::isSurrogate(code) || !QChar::isPrint(code))
        return codePoint;
    return QStringLiteral("\"%1\" (%2)").arg(text.mid(index, length).toString(), codePoint);
}

} // namespace

// --- TextFileReader ---

namespace {

// Whether the rest of the file is well-formed UTF-8 holding at least one multi-byte sequence.
// Read in pieces, so a file of any size is checked in constant memory.
bool isUtf8WithMultiByte(QFile& file) {
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    QByteArray data;
    bool multiByte = false;
    qint64 n;
    while ((n = file.read(buffer.data(), buffer.size())) > 0) {
        data.append(buffer.constData(), n);
        // A sequence cut off by the end of the piece waits for the next piece.
        qsizetype complete = data.size();
        for (qsizetype k = 1; k <= 3 && k <= data.size(); ++k) {
            const auto c = static_cast<uchar>(data[data.size() - k]);
            if (c < 0x80)
                break;
            if (c >= 0xC0) {
                const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                if (length > k)
                    complete = data.size() - k;
                break;
            }
        }
        if (firstInvalidUtf8(data.constData(), complete) >= 0)
            return false;
        multiByte = multiByte || std::any_of(data.cbegin(), data.cbegin() + complete, [](char c) { return static_cast<uchar>(c) >= 0x80; });
        data.remove(0, complete);
    }
    return n == 0 && data.isEmpty() && multiByte;
}

// Bytes that are one letter in Windows-1250 and another in ISO-8859-2 (where that one is a letter):
// a file in ISO-8859-2 decodes as Windows-1250 without an error, with wrong letters.
bool differsInIso88592(uchar b) {
    switch (b) {
    case 0xA1:
    case 0xA5:
    case 0xA6:
    case 0xA9:
    case 0xAB:
    case 0xAC:
    case 0xAE:
    case 0xB1:
    case 0xB5:
    case 0xB6:
    case 0xB9:
    case 0xBB:
    case 0xBC:
    case 0xBE:
        return true;
    default:
        return false;
    }
}

QString byteText(uchar b) {
    return QStringLiteral("0x") + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

void setDefaultTextEncoding(const QString& name) {
    defaultEncodingName() = name.trimmed().isEmpty() ? QStringLiteral("Windows-1250") : name.trimmed();
}

QString defaultTextEncoding() {
    return defaultEncodingName();
}

TextFileReader::TextFileReader(const QString& path, const QString& encoding)
    : m_path(path), m_file(std::make_unique<QFile>(path)), m_codec(codecFor(encoding)) {
    if (!m_file->open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot open %1 for reading: %2").arg(nativePath(path), m_file->errorString()));
    const QByteArray head = m_file->peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_file->skip(3);
        m_codec = std::make_unique<Utf8Codec>();
        m_bom = true;
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        m_file->skip(2);
        m_codec = std::make_unique<Utf16Codec>(head.startsWith("\xFE"));
        m_bom = true;
    } else if (m_codec->name() != QLatin1String("UTF-8") && isUtf8WithMultiByte(*m_file)) {
        m_codec = std::make_unique<Utf8Codec>();
        m_checked = true;
    }
    if (!m_bom && !m_file->seek(0))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(nativePath(path), m_file->errorString()));
    m_chunk.resize(kChunkSize);
}

TextFileReader::~TextFileReader() = default;
TextFileReader::TextFileReader(TextFileReader&&) noexcept = default;
TextFileReader& TextFileReader::operator=(TextFileReader&&) noexcept = default;

QString TextFileReader::encoding() const {
    return m_codec->name();
}

TextFileFormat TextFileReader::format() const {
    return TextFileFormat{m_codec->name(), m_bom};
}

// The next UTF-16 line's bytes without its line end; LF is found as a whole code unit.
bool TextFileReader::readUtf16Line(QByteArray& bytes) {
    const bool bigEndian = m_codec->name() == QLatin1String("UTF-16BE");
    const auto unitIs = [&](const char* p, char ascii) {
        return bigEndian ? (p[0] == 0 && p[1] == ascii) : (p[0] == ascii && p[1] == 0);
    };
    qsizetype scanned = m_pendingPos;
    for (;;) {
        const char* p = m_pending.constData();
        qsizetype lf = -1;
        for (qsizetype i = scanned; i + 1 < m_pending.size(); i += 2) {
            if (unitIs(p + i, '\n')) {
                lf = i;
                break;
            }
        }
        if (lf >= 0) {
            bytes = m_pending.mid(m_pendingPos, lf - m_pendingPos);
            m_pendingPos = lf + 2;
            break;
        }
        // Keep only the unread bytes before reading more.
        m_pending.remove(0, m_pendingPos);
        m_pendingPos = 0;
        scanned = m_pending.size() & ~qsizetype(1);
        const qint64 n = m_file->read(m_chunk.data(), m_chunk.size());
        if (n < 0)
            throw FileError(
                QStringLiteral("Cannot read %1: %2").arg(nativePath(m_path), m_file->errorString()));
        if (n == 0) {
            if (m_pending.isEmpty())
                return false;
            bytes = m_pending;
            m_pending.clear();
            break;
        }
        m_pending.append(m_chunk.constData(), n);
    }
    while (bytes.size() >= 2 && unitIs(bytes.constData() + bytes.size() - 2, '\r'))
        bytes.chop(2);
    return true;
}

// The next line's bytes without its line end, in m_chunk or m_longLine; false at the end.
bool TextFileReader::nextLineBytes(const char*& data, qsizetype& size) {
    const auto readError = [this] {
        return FileError(QStringLiteral("Cannot read %1: %2").arg(nativePath(m_path), m_file->errorString()));
    };
    m_longLine.clear();
    if (m_codec->lineEnd().size() != 2) {
        if (!readUtf16Line(m_longLine))
            return false;
        ++m_lineNumber;
        data = m_longLine.constData();
        size = m_longLine.size();
        return true;
    }
    qint64 n = m_file->readLine(m_chunk.data(), m_chunk.size());
    if (n <= 0) {
        if (m_file->error() != QFileDevice::NoError)
            throw readError();
        return false;
    }
    data = m_chunk.constData();
    size = n;
    if (data[size - 1] != '\n' && !m_file->atEnd()) {
        m_longLine = QByteArray(data, size);
        while ((n = m_file->readLine(m_chunk.data(), m_chunk.size())) > 0) {
            m_longLine.append(m_chunk.constData(), n);
            if (m_chunk[n - 1] == '\n')
                break;
        }
        if (n < 0 && m_file->error() != QFileDevice::NoError)
            throw readError();
        data = m_longLine.constData();
        size = m_longLine.size();
    }
    ++m_lineNumber;
    if (size > 0 && data[size - 1] == '\n')
        --size;
    while (size > 0 && data[size - 1] == '\r')
        --size;
    return true;
}

void TextFileReader::throwUndecodable(const char* data, qsizetype badByte) const {
    const QString where = badByte < 0 ? QString()
                                      : QStringLiteral(" (byte 0x%1 at byte %2 of the line)")
                                            .arg(QString::number(static_cast<uchar>(data[badByte]), 16)
                                                     .toUpper()
                                                     .rightJustified(2, QLatin1Char('0')))
                                            .arg(badByte + 1);
    throw FileError(
        QStringLiteral("%1, line %2: the text is not valid %3%4. Set textEncoding in %5 to the encoding "
                       "the file was written in.")
            .arg(nativePath(m_path))
            .arg(m_lineNumber)
            .arg(m_codec->name(), where, settingsFileName()));
}

bool TextFileReader::readLine(QString& line) {
    const char* data = nullptr;
    qsizetype size = 0;
    if (!nextLineBytes(data, size))
        return false;
    qsizetype badByte = -1;
    const bool decoded = m_codec->decode(data, size, line, badByte);
    if (decoded && m_notice.isEmpty() && m_codec->name() == QLatin1String("Windows-1250"))
        checkOtherLatin2(data, size);
    if (!decoded)
        throwUndecodable(data, badByte);
    return true;
}

bool TextFileReader::readLineIf(QString& line, const std::function<bool(QByteArrayView)>& wanted) {
    const char* data = nullptr;
    qsizetype size = 0;
    if (!nextLineBytes(data, size))
        return false;
    qsizetype badByte = -1;
    line.clear();
    const bool decoded = m_codec->lineEnd().size() != 2 || wanted(QByteArrayView(data, size))
                             ? m_codec->decode(data, size, line, badByte)
                             : m_checked || m_codec->check(data, size, badByte);
    if (decoded && m_notice.isEmpty() && m_codec->name() == QLatin1String("Windows-1250"))
        checkOtherLatin2(data, size);
    if (!decoded)
        throwUndecodable(data, badByte);
    return true;
}

void TextFileReader::checkOtherLatin2(const char* data, qsizetype size) {
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    const auto* hit = std::find_if(bytes, bytes + size, differsInIso88592);
    if (hit == bytes + size)
        return;
    static const std::unique_ptr<TextFileCodec> latin2 = codecFor(QStringLiteral("ISO-8859-2"));
    QString here, there;
    qsizetype unused = -1;
    m_codec->decode(reinterpret_cast<const char*>(hit), 1, here, unused);
    latin2->decode(reinterpret_cast<const char*>(hit), 1, there, unused);
    m_notice =
        QStringLiteral(
            "%1 was read as Windows-1250. Line %2 holds the byte %3, which is \"%4\" in Windows-1250 but "
            "\"%5\" in ISO-8859-2. If the file was written in another encoding, set textEncoding in %6 "
            "to that encoding (such as ISO-8859-2) and read the file again.")
            .arg(nativePath(m_path))
            .arg(m_lineNumber)
            .arg(byteText(*hit), here, there, settingsFileName());
}

QString TextFileReader::validate(const QString& path, const QString& encoding) {
    TextFileReader reader(path, encoding);
    QString line;
    while (reader.readLine(line)) {
    }
    return reader.notice();
}

QStringList TextFileReader::readAllLines(const QString& path, const QString& encoding, QString* notice) {
    TextFileReader reader(path, encoding);
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines << line;
    if (notice)
        *notice = reader.notice();
    return lines;
}

// --- TextFileWriter ---

namespace {
// The system's reason for a failed write when it left one (Qt's own text for a full disk can be
// "Unknown error"), else Qt's.
QString writeFailure(const QFileDevice& file) {
    const int err = errno;
    return err ? systemReason(err) : file.errorString();
}
} // namespace

TextFileWriter::TextFileWriter(const QString& path, const QString& encoding)
    : TextFileWriter(path, TextFileFormat{encoding, false}) {}

TextFileWriter::TextFileWriter(const QString& path, const TextFileFormat& format)
    : m_path(path), m_file(std::make_unique<QSaveFile>(path)), m_codec(codecFor(format.encoding)) {
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(nativePath(path), writeFailure(*m_file)));
    const QByteArray bom = format.byteOrderMark ? m_codec->byteOrderMark() : QByteArray();
    errno = 0;
    if (!bom.isEmpty() && m_file->write(bom) != bom.size()) {
        m_failed = true;
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(nativePath(path), writeFailure(*m_file)));
    }
}

TextFileWriter::~TextFileWriter() {
    if (m_file && !m_committed)
        m_file->cancelWriting();
}

TextFileWriter::TextFileWriter(TextFileWriter&&) noexcept = default;
TextFileWriter& TextFileWriter::operator=(TextFileWriter&& other) noexcept {
    if (this != &other) {
        if (m_file && !m_committed)
            m_file->cancelWriting();
        m_path = std::move(other.m_path);
        m_file = std::move(other.m_file);
        m_codec = std::move(other.m_codec);
        m_bytes = std::move(other.m_bytes);
        m_lineNumber = other.m_lineNumber;
        m_failed = other.m_failed;
        m_committed = other.m_committed;
    }
    return *this;
}

QString TextFileWriter::encoding() const {
    return m_codec->name();
}

void TextFileWriter::checkUsable() const {
    if (m_committed)
        throw AppError(QStringLiteral("%1 has already been written.").arg(nativePath(m_path)));
    if (m_failed)
        throw AppError(QStringLiteral("%1 was not written because line %2 could not be written.")
                           .arg(nativePath(m_path))
                           .arg(m_lineNumber));
}

void TextFileWriter::writeLine(const QString& text) {
    checkUsable();
    QStringView rest(text);
    for (;;) {
        const qsizetype lf = rest.indexOf(u'\n');
        if (lf < 0) {
            writePhysicalLine(rest);
            return;
        }
        QStringView part = rest.left(lf);
        while (part.endsWith(u'\r'))
            part.chop(1);
        writePhysicalLine(part);
        rest = rest.mid(lf + 1);
    }
}

void TextFileWriter::writePhysicalLine(QStringView text) {
    ++m_lineNumber;
    qsizetype badChar = -1;
    if (!m_codec->encode(text, m_bytes, badChar)) {
        m_failed = true;
        const QString hint = m_codec->name() == QLatin1String("UTF-8") ? QString() : QStringLiteral(", such as UTF-8");
        throw AppError(QStringLiteral("%1, line %2: the character %3 cannot be written in %4. Set textEncoding in %5 to "
                                      "an encoding that holds it%6.")
                           .arg(nativePath(m_path))
                           .arg(m_lineNumber)
                           .arg(describeCharacter(text, badChar), m_codec->name(), settingsFileName(), hint));
    }
    m_bytes.append(m_codec->lineEnd());
    errno = 0;
    if (m_file->write(m_bytes) != m_bytes.size()) {
        m_failed = true;
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(nativePath(m_path), writeFailure(*m_file)));
    }
}

void TextFileWriter::commit() {
    checkUsable();
    // The last buffered lines reach the file here; QSaveFile's commit does not tell when that
    // fails, and would put a cut-off file in place of the target.
    errno = 0;
    if (!m_file->flush()) {
        m_failed = true;
        const QString reason = writeFailure(*m_file);
        m_file->cancelWriting();
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(nativePath(m_path), reason));
    }
    // QSaveFile syncs the new file before its rename, but not the folder after it.
    errno = 0;
    if (!m_file->commit()) {
        m_failed = true;
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(nativePath(m_path), writeFailure(*m_file)));
    }
    m_committed = true;
    if (const QString reason = durable::syncFoldersOf({m_path}); !reason.isEmpty())
        throw FileError(durable::describeFailure({durable::Failure::SyncFolder, reason}, m_path));
}

void TextFileWriter::writeAllLines(const QString& path, const QStringList& lines, const QString& encoding) {
    writeAllLines(path, lines, TextFileFormat{encoding, false});
}

void TextFileWriter::writeAllLines(const QString& path, const QStringList& lines, const TextFileFormat& format) {
    TextFileWriter writer(path, format);
    for (const auto& line : lines)
        writer.writeLine(line);
    writer.commit();
}

bool encodingHolds(const QStringList& lines, const QString& encoding) {
    const std::unique_ptr<TextFileCodec> codec = codecFor(encoding);
    QByteArray bytes;
    qsizetype badChar = -1;
    for (const auto& line : lines)
        if (!codec->encode(line, bytes, badChar))
            return false;
    return true;
}

bool writeGeneratedScript(const QString& path, const QStringList& lines, const QString& encoding) {
    const bool holds = encodingHolds(lines, encoding);
    TextFileWriter::writeAllLines(path, lines, holds ? encoding : QStringLiteral("UTF-8"));
    return !holds;
}
