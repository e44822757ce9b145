#include "engine/resultstore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {
constexpr qsizetype chunkRows = ResultStore::rowsPerChunk;

int fixedWidth(StoreKind k) {
    switch (k) {
    case StoreKind::Int16:
        return 2;
    case StoreKind::Int32:
        return 4;
    case StoreKind::Int64:
    case StoreKind::Double:
        return 8;
    default:
        return 0;
    }
}

// One chunk's value bytes. Reserved once from the column's declared size; when values outgrow
// that (no declared size, or a guess too small) realloc grows it, which for large blocks moves
// page mappings rather than bytes. Reserved pages that are never written cost no memory.
class Arena {
public:
    Arena() = default;
    Arena(Arena&& other) noexcept
        : m_bytes(std::move(other.m_bytes)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    Arena& operator=(Arena&& other) noexcept {
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    const char* data() const { return m_bytes.get(); }

    void reserve(size_t bytes) {
        if (bytes <= m_capacity)
            return;
        // An empty arena has nothing worth carrying over into the bigger block.
        if (m_size == 0) {
            m_bytes.reset();
            m_capacity = 0;
        }
        char* grown = static_cast<char*>(std::realloc(m_bytes.get(), bytes));
        if (!grown)
            throw std::bad_alloc();
        (void)m_bytes.release();
        m_bytes.reset(grown);
        m_capacity = bytes;
    }
    void append(const char* data, size_t size) {
        if (size > m_capacity - m_size)
            reserve(std::max({m_capacity * 2, m_size + size, minimumArena}));
        if (size)
            std::memcpy(m_bytes.get() + m_size, data, size);
        m_size += size;
    }
    // Gives the unused reservation back; shrinking a block in place copies nothing.
    void trim() {
        if (m_size == 0 || m_size == m_capacity)
            return;
        if (char* kept = static_cast<char*>(std::realloc(m_bytes.get(), m_size))) {
            (void)m_bytes.release();
            m_bytes.reset(kept);
            m_capacity = m_size;
        }
    }
    void clear() { m_size = 0; }

private:
    static constexpr size_t minimumArena = 64 * 1024;
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// No single chunk reserves more than this up front: a column declared far wider than its
// values (VARCHAR(32000) of short names) must not ask for gigabytes of address space.
constexpr size_t maximumReservation = size_t(64) << 20;

struct Chunk {
    std::unique_ptr<uint64_t[]> nulls; // one bit per row
    std::unique_ptr<char[]> fixed;     // fixed-width values
    // End offsets of variable values in data: 32 bits while the chunk's bytes fit, which they
    // do unless its values are large blobs; then 64 bits for the whole chunk.
    std::unique_ptr<uint32_t[]> ends;
    std::unique_ptr<uint64_t[]> wideEnds;
    Arena data; // variable values
    qsizetype rows = 0;

    uint64_t endAt(qsizetype i) const { return wideEnds ? wideEnds[size_t(i)] : ends[size_t(i)]; }
    void setEnd(qsizetype i, uint64_t end) {
        if (!wideEnds && end > std::numeric_limits<uint32_t>::max()) {
            wideEnds = std::make_unique_for_overwrite<uint64_t[]>(chunkRows);
            std::copy_n(ends.get(), size_t(i), wideEnds.get());
            ends.reset();
        }
        if (wideEnds)
            wideEnds[size_t(i)] = end;
        else
            ends[size_t(i)] = uint32_t(end);
    }
    // Back to 32-bit offsets for the rows of a recycled chunk.
    void narrow() {
        if (wideEnds) {
            wideEnds.reset();
            ends = std::make_unique_for_overwrite<uint32_t[]>(chunkRows);
        }
    }
};
} // namespace

struct ResultStore::Column {
    StoreKind kind;
    int width;
    size_t reservation = 0; // bytes reserved for each new chunk's values
    std::vector<Chunk> chunks;
    qsizetype rows = 0;

    explicit Column(StoreKind k) : kind(k), width(fixedWidth(k)) {}

    void setMaxValueBytes(size_t bytes) {
        if (width)
            return;
        reservation =
            bytes > maximumReservation / size_t(chunkRows) ? maximumReservation : bytes * size_t(chunkRows);
    }

    Chunk& tail() {
        if (chunks.empty() || chunks.back().rows == chunkRows) {
            if (!chunks.empty())
                chunks.back().data.trim();
            Chunk c;
            c.nulls = std::make_unique<uint64_t[]>(chunkRows / 64); // zero: no nulls yet
            // Every row's value or end offset is written when the row is appended.
            if (width) {
                c.fixed = std::make_unique_for_overwrite<char[]>(size_t(chunkRows) * width);
            } else {
                c.ends = std::make_unique_for_overwrite<uint32_t[]>(chunkRows);
                c.data.reserve(reservation);
            }
            chunks.push_back(std::move(c));
        }
        return chunks.back();
    }
    // Empty again, keeping the first chunk's buffers for the rows to come.
    void recycle() {
        if (chunks.size() > 1)
            chunks.resize(1);
        if (!chunks.empty()) {
            Chunk& c = chunks.front();
            std::fill_n(c.nulls.get(), chunkRows / 64, uint64_t(0));
            c.data.clear();
            c.data.reserve(reservation);
            if (!width)
                c.narrow();
            c.rows = 0;
        }
        rows = 0;
    }
    const Chunk& at(qsizetype row, qsizetype& inChunk) const {
        inChunk = row % chunkRows;
        return chunks[size_t(row / chunkRows)];
    }
    // What the values occupy. A reservation's pages that were never written are not counted:
    // they take no memory.
    size_t memory() const {
        size_t m = 0;
        for (const auto& c : chunks) {
            m += chunkRows / 8;
            if (width)
                m += size_t(chunkRows) * width;
            else
                m += size_t(chunkRows) * (c.wideEnds ? 8 : 4) + c.data.size();
        }
        return m;
    }
};

ResultStore::ResultStore() = default;
ResultStore::~ResultStore() = default;
ResultStore::ResultStore(ResultStore&&) noexcept = default;
ResultStore& ResultStore::operator=(ResultStore&&) noexcept = default;

void ResultStore::reset(const std::vector<StoreKind>& kinds, const std::vector<size_t>& maxValueBytes) {
    reset(kinds);
    for (size_t i = 0; i < m_columns.size() && i < maxValueBytes.size(); ++i) {
        Column& c = *m_columns[i];
        c.setMaxValueBytes(maxValueBytes[i]);
        // A recycled first chunk gets the reservation now; later ones when they are started.
        if (!c.chunks.empty() && !c.width)
            c.chunks.front().data.reserve(c.reservation);
    }
}

void ResultStore::reset(const std::vector<StoreKind>& kinds) {
    m_rows = 0;
    // The same columns again (the next piece of a result read in pieces): their buffers stay.
    bool same = kinds.size() == m_columns.size();
    for (size_t i = 0; same && i < kinds.size(); ++i)
        same = m_columns[i]->kind == kinds[i];
    if (same) {
        for (auto& c : m_columns)
            c->recycle();
        return;
    }
    m_columns.clear();
    for (auto k : kinds)
        m_columns.push_back(std::make_unique<Column>(k));
}

void ResultStore::clear() {
    m_columns.clear();
    m_rows = 0;
}

StoreKind ResultStore::kind(int col) const {
    return m_columns[size_t(col)]->kind;
}

void ResultStore::appendNull(int col) {
    Column& c = *m_columns[size_t(col)];
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    ch.nulls[size_t(i / 64)] |= uint64_t(1) << (i % 64);
    if (c.width)
        std::memset(ch.fixed.get() + i * c.width, 0, size_t(c.width));
    else
        ch.setEnd(i, ch.data.size());
    ++c.rows;
}

void ResultStore::appendInt(int col, int64_t value) {
    Column& c = *m_columns[size_t(col)];
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    char* p = ch.fixed.get() + i * c.width;
    switch (c.kind) {
    case StoreKind::Int16: {
        const auto v = static_cast<int16_t>(value);
        std::memcpy(p, &v, 2);
        break;
    }
    case StoreKind::Int32: {
        const auto v = static_cast<int32_t>(value);
        std::memcpy(p, &v, 4);
        break;
    }
    case StoreKind::Int64:
        std::memcpy(p, &value, 8);
        break;
    case StoreKind::Double: {
        const auto v = static_cast<double>(value);
        std::memcpy(p, &v, 8);
        break;
    }
    default:
        throw std::logic_error("integer appended to a byte column");
    }
    ++c.rows;
}

void ResultStore::appendDouble(int col, double value) {
    Column& c = *m_columns[size_t(col)];
    if (c.kind != StoreKind::Double)
        return appendInt(col, static_cast<int64_t>(value));
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    std::memcpy(ch.fixed.get() + i * 8, &value, 8);
    ++c.rows;
}

void ResultStore::appendBytes(int col, const char* data, size_t size) {
    Column& c = *m_columns[size_t(col)];
    if (c.width)
        throw std::logic_error("bytes appended to a fixed-width column");
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    ch.data.append(data, size);
    ch.setEnd(i, ch.data.size());
    ++c.rows;
}

bool ResultStore::isNull(qsizetype row, int col) const {
    qsizetype i;
    const Chunk& ch = m_columns[size_t(col)]->at(row, i);
    return (ch.nulls[size_t(i / 64)] >> (i % 64)) & 1;
}

int64_t ResultStore::intAt(qsizetype row, int col) const {
    const Column& c = *m_columns[size_t(col)];
    qsizetype i;
    const Chunk& ch = c.at(row, i);
    const char* p = ch.fixed.get() + i * c.width;
    switch (c.kind) {
    case StoreKind::Int16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case StoreKind::Int32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case StoreKind::Int64: {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case StoreKind::Double: {
        double v;
        std::memcpy(&v, p, 8);
        return static_cast<int64_t>(v);
    }
    default:
        return 0;
    }
}

double ResultStore::doubleAt(qsizetype row, int col) const {
    const Column& c = *m_columns[size_t(col)];
    if (c.kind != StoreKind::Double)
        return static_cast<double>(intAt(row, col));
    qsizetype i;
    const Chunk& ch = c.at(row, i);
    double v;
    std::memcpy(&v, ch.fixed.get() + i * 8, 8);
    return v;
}

std::string_view ResultStore::bytesAt(qsizetype row, int col) const {
    const Column& c = *m_columns[size_t(col)];
    if (c.width)
        return {};
    qsizetype i;
    const Chunk& ch = c.at(row, i);
    const uint64_t begin = i == 0 ? 0 : ch.endAt(i - 1);
    return std::string_view(ch.data.data() + begin, size_t(ch.endAt(i) - begin));
}

QString ResultStore::textAt(qsizetype row, int col) const {
    const auto b = bytesAt(row, col);
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}

size_t ResultStore::memoryUsed() const {
    size_t m = 0;
    for (const auto& c : m_columns)
        m += c->memory();
    return m;
}
