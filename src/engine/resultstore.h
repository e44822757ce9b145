#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// How a column's values are kept. Fixed-width kinds hold integers (also scaled decimals,
// dates, times and timestamps) or doubles; the others hold bytes (text is UTF-8).
enum class StoreKind : uint8_t { Int16, Int32, Int64, Double, Text, LongText, Binary };

inline bool isIntKind(StoreKind k) {
    return k == StoreKind::Int16 || k == StoreKind::Int32 || k == StoreKind::Int64;
}
// Values kept as bytes in the arena (texts as UTF-8).
inline bool isBytesKind(StoreKind k) {
    return k == StoreKind::Text || k == StoreKind::LongText || k == StoreKind::Binary;
}

// A whole result set in memory, column by column: values in fixed-size row chunks (no
// reallocation of what is already read), one byte arena per chunk for texts with 32-bit offsets
// into it, and a null bitmap.
// Rows are appended by a driver one column at a time, in column order, then finishRow().
class ResultStore {
public:
    static constexpr qsizetype rowsPerChunk = 8192;

    ResultStore();
    ~ResultStore();
    ResultStore(ResultStore&&) noexcept;
    ResultStore& operator=(ResultStore&&) noexcept;

    void reset(const std::vector<StoreKind>& kinds);
    // As above, with the most bytes one value of each byte column can take (0: not known): each
    // chunk's arena is then reserved once, and values are never copied to a bigger one.
    void reset(const std::vector<StoreKind>& kinds, const std::vector<size_t>& maxValueBytes);
    void clear();

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    qsizetype rowCount() const { return m_rows; }
    StoreKind kind(int col) const;

    void appendNull(int col);
    void appendInt(int col, int64_t value);
    void appendDouble(int col, double value);
    void appendBytes(int col, const char* data, size_t size);
    void finishRow() { ++m_rows; }

    bool isNull(qsizetype row, int col) const;
    int64_t intAt(qsizetype row, int col) const;
    double doubleAt(qsizetype row, int col) const;
    std::string_view bytesAt(qsizetype row, int col) const;
    QString textAt(qsizetype row, int col) const;

    // Bytes held by values, offsets and bitmaps (what the store costs, for benchmarks).
    size_t memoryUsed() const;

    struct Column;

private:
    std::vector<std::unique_ptr<Column>> m_columns;
    qsizetype m_rows = 0;
};
