#include "engine/resultstore.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr qsizetype chunkRows = ResultStore::rowsPerChunk;

// Fresh pages come in one fault at a time as values are written, and a fault costs more than
// writing the page (far more while other processes fight for memory): the pages of a stretch
// about to be written are asked for in one call instead. Only whole pages inside the block are
// touched; where the system cannot do it, the pages simply fault in as before.
void prefault(char* block, size_t from, size_t to) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block + from) + page - 1) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(block + to) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)from;
    (void)to;
#endif
}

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
// that (no declared size, or a guess too small) the block grows. Alone, realloc grows it, which
// for large blocks moves page mappings rather than bytes; with readers on another thread the bytes
// are copied to a new block and the old one is kept until they are gone. Reserved pages that are
// never written cost no memory.
class Arena {
public:
    Arena() = default;
    ~Arena() {
        std::free(m_bytes.load(std::memory_order_relaxed));
        dropRetired();
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    const char* data() const { return m_bytes.load(std::memory_order_acquire); }

    void reserve(size_t bytes, bool shared) {
        if (bytes <= m_capacity)
            return;
        char* old = m_bytes.load(std::memory_order_relaxed);
        char* grown = nullptr;
        if (shared && old) {
            grown = static_cast<char*>(std::malloc(bytes));
            if (!grown)
                throw std::bad_alloc();
            std::memcpy(grown, old, m_size);
            m_retired.push_back(old);
        } else {
            // An empty arena has nothing worth carrying over into the bigger block.
            if (m_size == 0 && old) {
                std::free(old);
                old = nullptr;
                m_bytes.store(nullptr, std::memory_order_relaxed);
                m_capacity = 0;
            }
            grown = static_cast<char*>(std::realloc(old, bytes));
            if (!grown)
                throw std::bad_alloc();
        }
        m_bytes.store(grown, std::memory_order_release);
        m_capacity = bytes;
        m_populated = m_size; // what was written is there; the new room is not yet
    }
    void append(const char* data, size_t size, bool shared) {
        if (size > m_capacity - m_size)
            reserve(std::max({m_capacity * 2, m_size + size, minimumArena}), shared);
        if (m_size + size > m_populated) {
            const size_t to = std::min(m_capacity, std::max(m_size + size, m_populated + populateStep));
            prefault(m_bytes.load(std::memory_order_relaxed), m_populated, to);
            m_populated = to;
        }
        if (size)
            std::memcpy(m_bytes.load(std::memory_order_relaxed) + m_size, data, size);
        m_size += size;
    }
    // Gives the unused reservation back; shrinking a block in place copies nothing. Only with
    // no reader on another thread.
    void trim() {
        char* bytes = m_bytes.load(std::memory_order_relaxed);
        if (m_size == 0 || m_size == m_capacity)
            return;
        if (char* kept = static_cast<char*>(std::realloc(bytes, m_size))) {
            m_bytes.store(kept, std::memory_order_relaxed);
            m_capacity = m_size;
            m_populated = m_size;
        }
    }
    void clear() {
        m_size = 0;
        dropRetired();
    }
    void dropRetired() {
        for (char* p : m_retired)
            std::free(p);
        m_retired.clear();
    }

private:
    static constexpr size_t minimumArena = 64 * 1024;
    static constexpr size_t populateStep = 64 * 1024;
    size_t m_populated = 0; // bytes from the start that are known to be in memory
    std::atomic<char*> m_bytes{nullptr};
    size_t m_size = 0;
    size_t m_capacity = 0;
    std::vector<char*> m_retired; // blocks a reader may still be looking at
};

// No single chunk reserves more than this up front: a column declared far wider than its
// values (VARCHAR(32000) of short names) must not ask for gigabytes of address space.
constexpr size_t maximumReservation = size_t(64) << 20;
} // namespace

struct ResultStore::Chunk {
    std::unique_ptr<uint64_t[]> nulls; // one bit per row
    std::unique_ptr<char[]> fixed;     // fixed-width values
    // End offsets of variable values in data: 32 bits while the chunk's bytes fit, which they
    // do unless its values are large blobs; then 64 bits for the whole chunk (the 32-bit ones
    // stay for readers that are still using them).
    std::unique_ptr<uint32_t[]> ends;
    std::unique_ptr<uint64_t[]> wideEnds;
    std::atomic<bool> wide{false};
    Arena data; // variable values
    qsizetype rows = 0;

    uint64_t endAt(qsizetype i) const {
        return wide.load(std::memory_order_acquire) ? wideEnds[size_t(i)] : ends[size_t(i)];
    }
    void setEnd(qsizetype i, uint64_t end) {
        if (!wide.load(std::memory_order_relaxed) && end > std::numeric_limits<uint32_t>::max()) {
            wideEnds = std::make_unique_for_overwrite<uint64_t[]>(chunkRows);
            std::copy_n(ends.get(), size_t(i), wideEnds.get());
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
    // Back to 32-bit offsets for the rows of a recycled chunk.
    void narrow() {
        if (wide.load(std::memory_order_relaxed)) {
            wideEnds.reset();
            wide.store(false, std::memory_order_relaxed);
        }
    }
};

struct ResultStore::Column {
    StoreKind kind;
    int width;
    size_t reservation = 0;                     // bytes reserved for each new chunk's values
    bool shared = false;                        // rows are read on another thread while they are added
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
        reservation =
            bytes > maximumReservation / size_t(chunkRows) ? maximumReservation : bytes * size_t(chunkRows);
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
            // With readers on another thread the block must stay where it is; it is trimmed
            // when sharing ends.
            if (!chunks.empty() && !shared)
                chunks.back()->data.trim();
            auto c = std::make_unique<Chunk>();
            c->nulls = std::make_unique<uint64_t[]>(chunkRows / 64); // zero: no nulls yet
            // Every row's value or end offset is written when the row is appended.
            // Every value slot of the chunk is written: its pages are asked for at once.
            if (width) {
                c->fixed = std::make_unique_for_overwrite<char[]>(size_t(chunkRows) * width);
                prefault(c->fixed.get(), 0, size_t(chunkRows) * width);
            } else {
                c->ends = std::make_unique_for_overwrite<uint32_t[]>(chunkRows);
                prefault(reinterpret_cast<char*>(c->ends.get()), 0, sizeof(uint32_t) * chunkRows);
                c->data.reserve(reservation, false); // no reader sees this chunk yet
            }
            publish(c.get());
            chunks.push_back(std::move(c));
        }
        return *chunks.back();
    }
    // Empty again, keeping the first chunk's buffers for the rows to come.
    void recycle() {
        if (chunks.size() > 1)
            chunks.resize(1);
        if (tables.size() > 1)
            tables.erase(tables.begin(), tables.end() - 1);
        if (!chunks.empty()) {
            Chunk& c = *chunks.front();
            std::fill_n(c.nulls.get(), chunkRows / 64, uint64_t(0));
            c.data.clear();
            c.data.reserve(reservation, false);
            if (!width)
                c.narrow();
            c.rows = 0;
        }
    }
    // The writer is done and no reader is on another thread.
    void settle() {
        if (tables.size() > 1)
            tables.erase(tables.begin(), tables.end() - 1);
        for (auto& c : chunks) {
            c->data.dropRetired();
            c->data.trim();
        }
    }
    const Chunk& at(qsizetype row, qsizetype& inChunk) const {
        inChunk = row % chunkRows;
        return *table.load(std::memory_order_acquire)[size_t(row / chunkRows)];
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
        // A recycled first chunk gets the reservation now; later ones when they are started.
        if (!c.chunks.empty() && !c.width)
            c.chunks.front()->data.reserve(c.reservation, false);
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
        std::memset(ch.fixed.get() + i * c.width, 0, size_t(c.width));
    else
        ch.setEnd(i, ch.data.size());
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
}

void ResultStore::appendDouble(int col, double value) {
    Column& c = *m_columns[size_t(col)];
    if (c.kind != StoreKind::Double)
        return appendInt(col, static_cast<int64_t>(value));
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    std::memcpy(ch.fixed.get() + i * 8, &value, 8);
}

void ResultStore::appendBytes(int col, const char* data, size_t size) {
    Column& c = *m_columns[size_t(col)];
    if (c.width)
        throw std::logic_error("bytes appended to a fixed-width column");
    Chunk& ch = c.tail();
    const qsizetype i = ch.rows++;
    ch.data.append(data, size, c.shared);
    ch.setEnd(i, ch.data.size());
}

void ResultStore::openRowSlots() {
    m_slots.resize(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Column& col = *m_columns[c];
        Chunk& ch = col.tail();
        if (ch.rows != m_rows % chunkRows)
            throw std::logic_error("a row started before every column of the last one was written");
        m_slots[c] = RowSlot{ch.fixed.get(), &ch, &col};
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
    s.chunk->data.append(data, size, s.column->shared);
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
