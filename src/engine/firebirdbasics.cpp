/*
 * Helpers for the Firebird client API: turning a status vector into an error, allocating
 * descriptors and measuring UTF-8 text.
 */
#include "engine/firebirdbasics.h"

#include "engine/errormap.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace firebirdbasics {

EngineError errorFromStatus(const ISC_STATUS* status) {
    const int32_t sqlcode = isc_sqlcode(status);
    QStringList lines;
    const ISC_STATUS* p = status;
    char buf[1024];
    // Each call moves p on to the next message, so the caller's status pointer stays unchanged.
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        lines << QString::fromUtf8(buf);
    if (lines.isEmpty())
        lines << QStringLiteral("Firebird error");
    return engineError(EngineCondition::ServerSqlError, sqlcode, lines.join(QLatin1Char('\n')));
}

void SqldaDeleter::operator()(XSQLDA* d) const {
    std::free(d);
}

SqldaPtr allocSqlda(int n) {
    n = std::max(n, 1);
    auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    d->version = SQLDA_VERSION1;
    d->sqln = static_cast<short>(n);
    return SqldaPtr(d);
}

int bytesPerChar(short charset) {
    // The character set is in the low byte; the high byte holds the collation.
    switch (charset & 0xFF) {
    case charsetUtf8:
        return 4;
    case charsetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

size_t utf8Prefix(const char* s, size_t bytes, int n) {
    int chars = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. For the bytes 61 C3
        // A9 62 and n = 2 the result is 3, so no character is split.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n)
                return i;
            ++chars;
        }
    }
    return bytes;
}

} // namespace firebirdbasics
