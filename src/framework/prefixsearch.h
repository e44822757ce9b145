#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class Field;

// Finds the first row whose value in a column begins with the longest possible leading part of
// a search text, letter case ignored, as the master data window's search box does on every
// keystroke. The column's values are case-folded once into one byte arena, so a keystroke
// compares bytes only; a text that extends the previous one resumes where that one stopped.
class PrefixSearch {
public:
    // The rows or the column changed: everything kept is dropped.
    void reset();
    // Folds the column's values, done when the rows are opened so that no keystroke waits for
    // it (find() does it when it was not done).
    void prepare(const Field& column, qsizetype rows);
    // The row, or -1 when not even the first character matches any row.
    qsizetype find(const Field& column, qsizetype rows, const QString& text);

    // The text case-folded character by character, as UTF-8.
    static std::string Fold(QStringView text);

private:
    // The bytes a row's folded value shares with the text, the first `from` known to be equal.
    size_t rawCommonLength(qsizetype row, const std::string& wanted, size_t from) const;

    static constexpr uint16_t kSharedCap = 0xFFFF;

    bool m_built = false;
    std::string m_folded;           // every row's folded value, one after the other
    std::vector<size_t> m_ends;     // where each row's value ends in m_folded
    std::vector<uint16_t> m_shared; // leading bytes each row shares with the one before (capped)
    // The last search: its folded text, the row found and how many of its bytes matched.
    bool m_haveLast = false;
    std::string m_lastText;
    qsizetype m_lastRow = -1;
    size_t m_lastLength = 0;
};
