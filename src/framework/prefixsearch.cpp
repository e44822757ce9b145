#include "framework/prefixsearch.h"

#include "common/utf8.h"
#include "engine/datatype.h"
#include "engine/field.h"
#include "engine/resultstore.h"

#include <array>
#include <string_view>

namespace {

// The Latin, Greek and Cyrillic letters of most texts from a table made once; the rest from Qt.
char32_t fold(char32_t c) {
    static const auto table = [] {
        std::array<char32_t, 0x800> t{};
        for (char32_t i = 0; i < t.size(); ++i)
            t[i] = QChar::toCaseFolded(i);
        return t;
    }();
    return c < table.size() ? table[c] : QChar::toCaseFolded(c);
}

void appendUtf8(std::string& out, char32_t c) {
    char buffer[4];
    out.append(buffer, putUtf8(buffer, c));
}

// Folds UTF-8 bytes as they are stored into out, which has room for twice as many bytes (no
// simple case folding more than doubles a character's UTF-8 length); returns the bytes written.
// ASCII, the bulk of most values, without a look-up.
size_t foldUtf8(char* out, std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t o = 0;
    for (size_t i = 0; i < size;) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            out[o++] = char(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
            ++i;
            continue;
        }
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (extra == 0 || i + size_t(extra) >= size) {
            out[o++] = char(lead); // not a sound sequence: kept as it is, it matches itself
            ++i;
            continue;
        }
        char32_t c = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (b[i + size_t(k)] & 0x3F);
        o += putUtf8(out + o, fold(c));
        i += size_t(extra) + 1;
    }
    return o;
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::string PrefixSearch::Fold(QStringView text) {
    std::string out;
    for (char32_t c : text.toUcs4())
        appendUtf8(out, fold(c));
    return out;
}

void PrefixSearch::reset() {
    m_built = false;
    m_folded.clear();
    m_folded.shrink_to_fit();
    m_ends.clear();
    m_ends.shrink_to_fit();
    m_shared.clear();
    m_shared.shrink_to_fit();
    m_haveLast = false;
}

void PrefixSearch::prepare(const Field& column, qsizetype rows) {
    m_folded.clear();
    m_ends.clear();
    m_ends.reserve(size_t(rows));
    const bool utf8 = isTextType(column.dataType()) && isBytesKind(column.def().storeKind);
    size_t used = 0;
    for (qsizetype r = 0; r < rows; ++r) {
        if (utf8) {
            const std::string_view value = column.bytesAt(r);
            if (m_folded.size() < used + 2 * value.size())
                m_folded.resize(std::max(2 * m_folded.size(), used + 2 * value.size() + 4096));
            used += foldUtf8(m_folded.data() + used, value);
        } else {
            const std::string folded = Fold(column.textAt(r));
            m_folded.resize(std::max(m_folded.size(), used + folded.size()));
            std::copy(folded.begin(), folded.end(), m_folded.begin() + qsizetype(used));
            used += folded.size();
        }
        m_ends.push_back(used);
    }
    m_folded.resize(used);
    // How many leading bytes each row shares with the row before: a scan then learns most
    // rows' match from the row before without reading them.
    m_shared.assign(size_t(rows), 0);
    for (qsizetype r = 1; r < rows; ++r) {
        const size_t a = size_t(r) >= 2 ? m_ends[size_t(r) - 2] : 0, b = m_ends[size_t(r) - 1];
        const size_t n = std::min({b - a, m_ends[size_t(r)] - b, size_t(kSharedCap)});
        size_t k = 0;
        while (k < n && m_folded[a + k] == m_folded[b + k])
            ++k;
        m_shared[size_t(r)] = uint16_t(k);
    }
    m_built = true;
}

size_t PrefixSearch::rawCommonLength(qsizetype row, const std::string& wanted, size_t from) const {
    const size_t begin = row == 0 ? 0 : m_ends[size_t(row - 1)];
    const size_t length = std::min(m_ends[size_t(row)] - begin, wanted.size());
    const char* value = m_folded.data() + begin;
    size_t n = from;
    while (n < length && value[n] == wanted[n])
        ++n;
    return n;
}

qsizetype PrefixSearch::find(const Field& column, qsizetype rows, const QString& text) {
    if (!m_built || qsizetype(m_ends.size()) != rows)
        prepare(column, rows);
    const std::string wanted = Fold(text);
    qsizetype start = 0;
    if (m_haveLast && !m_lastText.empty() && wanted.starts_with(m_lastText)) {
        if (m_lastLength < m_lastText.size()) {
            // No row held the whole previous text: none holds more of this one either.
            m_lastText = wanted;
            return m_lastRow;
        }
        // Every row before the previous find shares less than the previous text with this one.
        start = m_lastRow;
    }
    qsizetype best = -1;
    size_t bestLength = 0;
    size_t raw = 0; // the bytes the row before shares with the text
    for (qsizetype r = start; r < rows && bestLength < wanted.size(); ++r) {
        const size_t shared = m_shared[size_t(r)];
        if (r == start || shared == raw || shared == kSharedCap)
            raw = rawCommonLength(r, wanted, r == start ? 0 : std::min(raw, shared));
        else if (shared < raw)
            raw = shared; // the row parts from the one before, which matched further
        // (shared > raw: the row matches exactly as far as the one before)
        size_t n = raw;
        // Only whole characters count: a shared first byte of two different letters is no match.
        while (n > 0 && n < wanted.size() && isContinuation(wanted[n]))
            --n;
        if (n > bestLength) {
            bestLength = n;
            best = r;
        }
    }
    m_haveLast = true;
    m_lastText = wanted;
    m_lastRow = best;
    m_lastLength = bestLength;
    return best;
}
