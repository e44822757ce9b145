#include "engine/resultstore.h"

#include "engine/storememory.h"

#include <algorithm>
#include <atomic>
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

// One chunk's value bytes, written into a room of the column's memory that grows in place while
// the chunk is filled. Should the room run out, the bytes move to a bigger one; the old bytes stay
// where they were until the store is recycled, so a reader on another thread that still holds
// them reads them unchanged.
class ChunkBytes {
public:
    size_t size() const { return m_size; }
    const char* data() const { return m_bytes.load(std::memory_order_acquire); }

    void open(StoreMemory& memory, size_t expected) {
        const StoreMemory::Room room = memory.openRoom(expected);
        m_bytes.store(room.begin, std::memory_order_release);
        m_capacity = room.capacity;
        m_size = 0;
    }
    void append(StoreMemory& memory, const char* data, size_t size) {
        if (size > m_capacity - m_size)
            grow(memory, size);
        char* to = m_bytes.load(std::memory_order_relaxed) + m_size;
        if (size)
            std::memcpy(to, data, size);
        m_size += size;
        memory.reached(to + size);
    }
    const char* end() const { return m_bytes.load(std::memory_order_relaxed) + m_size; }
    // The chunk is full: what it did not use goes back to the column's memory.
    void close(StoreMemory& memory) { memory.closeRoom(m_bytes.load(std::memory_order_relaxed), m_size); }

private:
    void grow(StoreMemory& memory, size_t size) {
        const StoreMemory::Room room = memory.growRoom(m_bytes.load(std::memory_order_relaxed), m_size,
                                                       std::max({m_size * 2, m_size + size, minimumRoom}));
        m_bytes.store(room.begin, std::memory_order_release);
        m_capacity = room.capacity;
    }
    static constexpr size_t minimumRoom = 64 * 1024;
    std::atomic<char*> m_bytes{nullptr};
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// No chunk expects more than this from its column's declared size: a column declared far wider
// than its values (VARCHAR(32000) of short names) must not set aside gigabytes of address space.
constexpr size_t maximumExpected = size_t(64) << 20;
} // namespace

struct ResultStore::Chunk {
    uint64_t* nulls = nullptr; // one bit per row
    char* fixed = nullptr;     // fixed-width values
    // End offsets of variable values in data: 32 bits while the chunk's bytes fit, which they
    // do unless its values are large blobs; then 64 bits for the whole chunk (the 32-bit ones
    // stay for readers that are still using them).
    uint32_t* ends = nullptr;
    std::unique_ptr<uint64_t[]> wideEnds;
    std::atomic<bool> wide{false};
    ChunkBytes data; // variable values
    qsizetype rows = 0;

    uint64_t endAt(qsizetype i) const {
        return wide.load(std::memory_order_acquire) ? wideEnds[size_t(i)] : ends[size_t(i)];
    }
    void setEnd(qsizetype i, uint64_t end) {
        if (!wide.load(std::memory_order_relaxed) && end > std::numeric_limits<uint32_t>::max()) {
            wideEnds = std::make_unique_for_overwrite<uint64_t[]>(chunkRows);
            std::copy_n(ends, size_t(i), wideEnds.get());
            wide.store(true, std::memory_order_release);
        }
        if (wide.load(std::memory_order_relaxed))
            wideEnds[size_t(i)] = end;
        else
            ends[size_t(i)] = uint32_t(end);
    }
    // A reader may look at other bits of the same word while a row is added.
    void setNull(qsizetype i) {
        std::atomic_ref<uint64_t> word(nulls[size_t(i / 64)]);
        word.store(word.load(std::memory_order_relaxed) | uint64_t(1) << (i % 64), std::memory_order_relaxed);
    }
    bool nullAt(qsizetype i) const {
        std::atomic_ref<uint64_t> word(nulls[size_t(i / 64)]);
        return (word.load(std::memory_order_relaxed) >> (i % 64)) & 1;
    }
};

struct ResultStore::Column {
    StoreKind kind;
    int width;
    StoreMemory memory;        // everything the chunks hold; it outlives them
    size_t expectedBytes = 0;  // a chunk's value bytes as the declared size has them (0: not known)
    bool shared = false;       // rows are read on another thread while they are added
    std::vector<std::unique_ptr<Chunk>> chunks; // the writer's list
    // Readers find chunks through a table that is never reallocated under them: a full table
    // is copied to a bigger one, and the old one kept while readers may use it.
    std::vector<std::unique_ptr<Chunk*[]>> tables;
    size_t tableSlots = 0;
    std::atomic<Chunk**> table{nullptr};

    explicit Column(StoreKind k) : kind(k), width(fixedWidth(k)) {}

    void setMaxValueBytes(size_t bytes) {
        if (width)
            return;
        expectedBytes =
            bytes > maximumExpected / size_t(chunkRows) ? maximumExpected : bytes * size_t(chunkRows);
    }

    void publish(Chunk* c) {
        const size_t k = chunks.size();
        if (k == tableSlots) {
            const size_t grownSlots = std::max<size_t>(16, tableSlots * 2);
            auto grown = std::make_unique<Chunk*[]>(grownSlots);
            if (k)
                std::copy_n(tables.back().get(), k, grown.get());
            table.store(grown.get(), std::memory_order_release);
            if (!shared)
                tables.clear();
            tables.push_back(std::move(grown));
            tableSlots = grownSlots;
        }
        tables.back()[k] = c;
    }

    Chunk& tail() {
        if (chunks.empty() || chunks.back()->rows == chunkRows) {
            // The first chunk expects what the declared size allows; the next ones about what
            // the one before them took, so that a column declared far wider than its values
            // does not leave most of every block unused.
            size_t expected = expectedBytes;
            if (!chunks.empty() && !width) {
                ChunkBytes& last = chunks.back()->data;
                last.close(memory);
                expected = std::min(expectedBytes ? expectedBytes : SIZE_MAX, last.size() + last.size() / 8);
            }
            auto c = std::make_unique<Chunk>();
            c->nulls = reinterpret_cast<uint64_t*>(memory.take(chunkRows / 8));
            std::fill_n(c->nulls, chunkRows / 64, uint64_t(0));
            // Every row's value or end offset is written when the row is appended.
            if (width) {
                c->fixed = memory.take(size_t(chunkRows) * size_t(width));
            } else {
                c->ends = reinterpret_cast<uint32_t*>(memory.take(sizeof(uint32_t) * chunkRows));
                c->data.open(memory, expected);
            }
            publish(c.get());
            chunks.push_back(std::move(c));
        }
        return *chunks.back();
    }
    // Empty again, keeping the memory for the rows to come. No reader may be on another thread.
    void recycle() {
        chunks.clear();
        if (tables.size() > 1)
            tables.erase(tables.begin(), tables.end() - 1);
        memory.recycle();
    }
    // The writer is done and no reader is on another thread.
    void settle() {
        if (tables.size() > 1)
            tables.erase(tables.begin(), tables.end() - 1);
    }
    const Chunk& at(qsizetype row, qsizetype& inChunk) const {
        inChunk = row % chunkRows;
        return *table.load(std::memory_order_acquire)[size_t(row / chunkRows)];
    }
    // What the values occupy. Room that was never written is not counted: it takes no memory.
    size_t bytesHeld() const {
        size_t m = 0;
        for (const auto& c : chunks) {
            m += chunkRows / 8;
            if (width)
                m += size_t(chunkRows) * width;
            else
                m += size_t(chunkRows) * (c->wide.load(std::memory_order_relaxed) ? 12 : 4) + c->data.size();
        }
        return m;
    }
};

ResultStore::ResultStore() = default;
ResultStore::~ResultStore() = default;
ResultStore::ResultStore(ResultStore&& other) noexcept
    : m_columns(std::move(other.m_columns)), m_rows(std::exchange(other.m_rows, 0)),
      m_published(other.m_published.exchange(0)), m_shared(std::exchange(other.m_shared, false)) {
    other.m_slotChunk = -1;
}
ResultStore& ResultStore::operator=(ResultStore&& other) noexcept {
    m_columns = std::move(other.m_columns);
    m_rows = std::exchange(other.m_rows, 0);
    m_published.store(other.m_published.exchange(0));
    m_shared = std::exchange(other.m_shared, false);
    m_slotChunk = -1;
    other.m_slotChunk = -1;
    return *this;
}

void ResultStore::finishWriting() {
    for (auto& c : m_columns) {
        if (!c->chunks.empty())
            c->memory.releaseAhead(c->width ? nullptr : c->chunks.back()->data.end());
    }
}

void ResultStore::setSharedReads(bool on) {
    m_shared = on;
    for (auto& c : m_columns) {
        c->shared = on;
        if (!on)
            c->settle();
    }
}

void ResultStore::reset(const std::vector<StoreKind>& kinds, const std::vector<size_t>& maxValueBytes) {
    reset(kinds);
    for (size_t i = 0; i < m_columns.size() && i < maxValueBytes.size(); ++i) {
        Column& c = *m_columns[i];
        c.setMaxValueBytes(maxValueBytes[i]);
    }
}

void ResultStore::reset(const std::vector<StoreKind>& kinds) {
    m_rows = 0;
    m_slotChunk = -1;
    m_published.store(0, std::memory_order_relaxed);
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
    for (auto k : kinds) {
        m_columns.push_back(std::make_unique<Column>(k));
        m_columns.back()->shared = m_shared;
    }
}

void ResultStore::clear() {
    m_slotChunk = -1;
    m_slots.clear();
    m_columns.clear();
    m_rows = 0;
    m_published.store(0, std::memory_order_relaxed);
    m_shared = false;
}

StoreKind ResultStore::kind(int col) const {
    return m_columns[size_t(col)]->kind;
}

void ResultStore::appendNull(int col) {
    Column& c = *m_columns[size_t(col)];
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    ch.setNull(i);
    if (c.width)
        std::memset(ch.fixed + i * c.width, 0, size_t(c.width));
    else
        ch.setEnd(i, ch.data.size());
}

void ResultStore::appendInt(int col, int64_t value) {
    Column& c = *m_columns[size_t(col)];
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    char* p = ch.fixed + i * c.width;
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
}

void ResultStore::appendDouble(int col, double value) {
    Column& c = *m_columns[size_t(col)];
    if (c.kind != StoreKind::Double)
        return appendInt(col, static_cast<int64_t>(value));
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    std::memcpy(ch.fixed + i * 8, &value, 8);
}

void ResultStore::appendBytes(int col, const char* data, size_t size) {
    Column& c = *m_columns[size_t(col)];
    if (c.width)
        throw std::logic_error("bytes appended to a fixed-width column");
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    ch.data.append(c.memory, data, size);
    ch.setEnd(i, ch.data.size());
}

void ResultStore::openRowSlots() {
    m_slots.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Column& col = *m_columns[c];
        Chunk& ch = col.tail();
        if (ch.rows != m_rows % chunkRows)
            throw std::logic_error("a row started before every column of the last one was written");
        m_slots[c] = RowSlot{ch.fixed, &ch, &col};
    }
    m_slotChunk = m_rows / chunkRows;
}

qsizetype ResultStore::beginRow() {
    if (m_slotChunk != m_rows / chunkRows)
        openRowSlots();
    const qsizetype at = m_rows % chunkRows;
    // The chunks count the row now, so that the next chunk is started once this one is full.
    for (RowSlot& s : m_slots)
        s.chunk->rows = at + 1;
    return at;
}

void ResultStore::putBytes(int col, qsizetype at, const char* data, size_t size) {
    RowSlot& s = m_slots[size_t(col)];
    s.chunk->data.append(s.column->memory, data, size);
    s.chunk->setEnd(at, s.chunk->data.size());
}

void ResultStore::putNull(int col, qsizetype at) {
    RowSlot& s = m_slots[size_t(col)];
    s.chunk->setNull(at);
    if (s.column->width)
        std::memset(s.fixed + at * s.column->width, 0, size_t(s.column->width));
    else
        s.chunk->setEnd(at, s.chunk->data.size());
}

bool ResultStore::isNull(qsizetype row, int col) const {
    qsizetype i;
    const Chunk& ch = m_columns[size_t(col)]->at(row, i);
    return ch.nullAt(i);
}

int64_t ResultStore::intAt(qsizetype row, int col) const {
    const Column& c = *m_columns[size_t(col)];
    qsizetype i;
    const Chunk& ch = c.at(row, i);
    const char* p = ch.fixed + i * c.width;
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
    std::memcpy(&v, ch.fixed + i * 8, 8);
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
        m += c->bytesHeld();
    return m;
}
