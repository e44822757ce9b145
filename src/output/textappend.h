#pragma once

#include <QString>
#include <QStringDecoder>
#include <string_view>

// Appends UTF-8 bytes to a string without a string of their own in between (listing and text
// export lines are built from a million values).
inline void appendUtf8(QString& out, std::string_view bytes) {
    const qsizetype at = out.size();
    out.resize(at + qsizetype(bytes.size()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QChar* end =
        decoder.appendToBuffer(out.data() + at, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    out.resize(end - out.constData());
}

inline void appendBlanks(QString& out, qsizetype n) {
    if (n > 0)
        out.resize(out.size() + n, QLatin1Char(' '));
}
