#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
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
// reallocation of what is already read), one stretch of bytes per chunk for texts with 32-bit
// offsets into it, and a null bitmap. Each column takes its memory from a few large blocks.
// Rows are appended by a driver one column at a time, in column order, then finishRow().
//
// One thread may append while another reads (a grid showing rows while they are fetched): a row
// counts in rowCount() once finishRow() published it, and what readers can reach is never moved
// or freed while shared reads are on. Resetting or clearing the store needs the writer stopped.
class ResultStore {
public:
    static constexpr qsizetype rowsPerChunk = 8192;

    ResultStore();
    ~ResultStore();
    ResultStore(ResultStore&&) noexcept;
    ResultStore& operator=(ResultStore&&) noexcept;

    void reset(const std::vector<StoreKind>& kinds);
    // As above, with the most bytes one value of each byte column can take (0: not known): the
    // first chunk of such a column sets aside room for that many, so its values are written once
    // and never copied to a bigger room; later chunks set aside what the one before them took.
    void reset(const std::vector<StoreKind>& kinds, const std::vector<size_t>& maxValueBytes);
    void clear();

    // The writer is done for now: memory made ready ahead of it and not used is given back. Rows
    // may still be appended afterwards.
    void finishWriting();

    // Rows appended from now on may be read on another thread while they come. Turning it off
    // again (on the reading thread, with the writer done) gives back the room reserved for rows.
    void setSharedReads(bool on);

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // The rows finished so far; safe to ask from a reading thread.
    qsizetype rowCount() const { return m_published.load(std::memory_order_acquire); }
    StoreKind kind(int col) const;

    void appendNull(int col);
    void appendInt(int col, int64_t value);
    void appendDouble(int col, double value);
    void appendBytes(int col, const char* data, size_t size);
    void finishRow() { m_published.store(++m_rows, std::memory_order_release); }

    // Whole rows without a column look-up per value, for a driver that fills every column of a
    // row in turn: beginRow() makes room for one more row in every column and returns its place
    // within the current chunk; each column is then written exactly once at that place through
    // put*() (the one that matches its kind) or putNull(), and finishRow() publishes the row.
    // A row is written either this way or with append*(), not both.
    qsizetype beginRow();
    void putInt16(int col, qsizetype at, int16_t v) { putFixed(col, at, v); }
    void putInt32(int col, qsizetype at, int32_t v) { putFixed(col, at, v); }
    void putInt64(int col, qsizetype at, int64_t v) { putFixed(col, at, v); }
    void putDouble(int col, qsizetype at, double v) { putFixed(col, at, v); }
    void putBytes(int col, qsizetype at, const char* data, size_t size);
    void putNull(int col, qsizetype at);

    bool isNull(qsizetype row, int col) const;
    int64_t intAt(qsizetype row, int col) const;
    double doubleAt(qsizetype row, int col) const;
    std::string_view bytesAt(qsizetype row, int col) const;
    QString textAt(qsizetype row, int col) const;

    // Bytes held by values, offsets and bitmaps (what the store costs, for benchmarks).
    size_t memoryUsed() const;

    struct Column;
    struct Chunk;

private:
    template <class T> void putFixed(int col, qsizetype at, T v) {
        std::memcpy(m_slots[size_t(col)].fixed + at * qsizetype(sizeof v), &v, sizeof v);
    }
    void openRowSlots();

    // Where beginRow()'s rows go in each column: the current chunk, while it is m_slotChunk.
    struct RowSlot {
        char* fixed;
        Chunk* chunk;
        Column* column;
    };
    std::vector<RowSlot> m_slots;
    qsizetype m_slotChunk = -1;
    std::vector<std::unique_ptr<Column>> m_columns;
    qsizetype m_rows = 0; // the writer's count
    std::atomic<qsizetype> m_published{0};
    bool m_shared = false;
};
