/*
 * Pulls the stored results of formula cells out of an OLE2 .xls file held in memory. Opening finds
 * the workbook stream by following sector chains, copies it out, and walks its global records for
 * sheet offsets, cell formats and the codepage. Loading a sheet then walks that sheet's records
 * from its offset and refills one shared cell array and one text buffer, so a sheet's results last
 * only until the next load. Opening must succeed first, because loading relies on the stream copy
 * and tables it fills. Arrays are malloc'd and lengths are checked before use, with failures
 * reported as a status instead of an exception.
 */
#include "import/xlsformulas.h"

#include "common/utf8.h"

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <initializer_list>

namespace xlsformulas {
namespace {

// A chain ends normally only at this value. Numbers above maxRegularSector are markers, not
// positions in the file, so readChain fails on any other one of them.
constexpr uint32_t endOfChain = 0xFFFFFFFE;
constexpr uint32_t maxRegularSector = 0xFFFFFFFA;
// A legacy sheet's limits: cells beyond them are not the sheet's.
constexpr uint32_t sheetRows = 65536;
constexpr uint32_t sheetColumns = 256;

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: bytes 09
// 08 give 0x0809.
uint16_t u16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift; a plain int could not hold a top byte of 0x80 or more
// shifted by 24.
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A malloc'd array that grows; false when memory runs out.
template <class T> bool reserve(T*& data, size_t& room, size_t needed) {
    // needed and room count elements, not bytes. Growth doubles from 64, so adding one element at
    // a time stays cheap: room 64 with needed 200 goes to 128, then 256.
    if (needed <= room)
        return true;
    size_t bigger = room < 64 ? 64 : room * 2;
    while (bigger < needed)
        bigger *= 2;
    // The result goes to its own variable because a failed realloc leaves the old block alive;
    // data still points at it, and the owner's destructor frees it. On success the block may have
    // moved, so pointers into the old one are stale and callers keep offsets or indexes.
    void* moved = std::realloc(data, bigger * sizeof(T));
    if (!moved)
        return false;
    data = static_cast<T*>(moved);
    room = bigger;
    return true;
}

// The OLE2 compound file in memory: its sectors, allocation table and directory.
class Container {
public:
    // The file bytes are borrowed and must outlive the container; the tables built from them
    // belong to it.
    Container(const unsigned char* file, size_t size) : m_file(file), m_size(size) {}
    ~Container() {
        std::free(m_fat);
        std::free(m_miniFat);
        std::free(m_directory);
        std::free(m_miniStream);
    }

    // The workbook stream ("Workbook", or "Book" of BIFF5) as a malloc'd copy.
    Status workbookStream(unsigned char** out, size_t* outSize) {
        static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_size < 512 || std::memcmp(m_file, signature, 8) != 0)
            return Status::NoContainer;
        // The header stores sector sizes as powers of two: 9 gives 512 bytes, 12 gives 4096, and 6
        // gives the 64-byte mini sector. Other shifts are refused before they size anything.
        const uint16_t shift = u16(m_file + 0x1E);
        const uint16_t miniShift = u16(m_file + 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return Status::Damaged;
        m_sector = size_t(1) << shift;
        m_miniSector = size_t(1) << miniShift;
        // An upper bound on the sectors the file can hold, used to reject impossible table sizes
        // and to stop looping DIFAT chains.
        m_sectors = m_size / m_sector + 1;
        // The allocation table has to be complete first, since the directory is itself a chain
        // followed through it. Its length is not given here, so it is read to the end of the
        // chain.
        if (!readFat() || !readChain(u32(m_file + 0x30), size_t(-1), m_fat, m_fatCount, m_sector, nullptr,
                                     &m_directory, &m_directorySize))
            return Status::Damaged;
        const unsigned char* entry = findStream();
        if (!entry)
            return Status::Damaged;
        // entry points into m_directory, so it is good only while that array stays as it is.
        const uint32_t start = u32(entry + 116);
        const size_t size = u32(entry + 120);
        // No stream can be longer than the file around it, so a false size stops here, before any
        // copying.
        if (size > m_size)
            return Status::Damaged;
        if (size < u32(m_file + 0x38)) {
            // A small stream lives in the mini stream, the root entry's data, in 64-byte pieces.
            const uint32_t root = u32(m_directory + 116);
            // Reading entry 0 is within bounds because findStream returns null for a directory
            // without a whole entry.
            const size_t rootSize = u32(m_directory + 120);
            size_t miniFatSize = 0;
            if (rootSize > m_size ||
                !readChain(root, rootSize, m_fat, m_fatCount, m_sector, nullptr, &m_miniStream,
                           &m_miniStreamSize) ||
                !readChain(u32(m_file + 0x3C), size_t(-1), m_fat, m_fatCount, m_sector, nullptr,
                           reinterpret_cast<unsigned char**>(&m_miniFat), &miniFatSize))
                return Status::Damaged;
            // The mini table was read as raw bytes; four of them make one entry. An empty chain
            // leaves a count of 0, and readChain then refuses any mini sector number.
            m_miniFatCount = miniFatSize / 4;
            return readChain(start, size, m_miniFat, m_miniFatCount, m_miniSector, m_miniStream, out, outSize)
                       ? Status::Ok
                       : Status::Damaged;
        }
        return readChain(start, size, m_fat, m_fatCount, m_sector, nullptr, out, outSize) ? Status::Ok
                                                                                          : Status::Damaged;
    }

private:
    // Sector s when the file holds at least need bytes of it (the last one may be cut short).
    const unsigned char* sectorAt(uint32_t s, size_t need) const {
        // The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 0
        // starts at byte 512 and sector 3 at 2048.
        const size_t offset = (size_t(s) + 1) * m_sector;
        return s <= maxRegularSector && offset < m_size && need <= m_size - offset ? m_file + offset
                                                                                   : nullptr;
    }

    bool addFatSector(uint32_t s) {
        // A table sector must be there in full, unlike the last data sector of a stream. A
        // 512-byte sector adds 128 entries, and the order of the calls decides which sector
        // numbers they describe.
        const unsigned char* at = sectorAt(s, m_sector);
        if (!at || !reserve(m_fat, m_fatRoom, m_fatCount + m_sector / 4))
            return false;
        for (size_t i = 0; i < m_sector / 4; ++i)
            m_fat[m_fatCount++] = u32(at + 4 * i);
        return true;
    }

    bool readFat() {
        // The header's count of table sectors drives both loops below; checking it against the
        // file size keeps a false count from asking for huge tables.
        const uint32_t count = u32(m_file + 0x2C);
        if (count > m_sectors)
            return false;
        // The first 109 sector numbers sit in the header itself, from 0x4C up to byte 512. Unused
        // slots are not looked at, because the loop stops at count.
        uint32_t added = 0;
        for (size_t i = 0; i < 109 && added < count; ++i, ++added)
            if (!addFatSector(u32(m_file + 0x4C + 4 * i)))
                return false;
        // Further FAT sectors are listed in a chain of DIFAT sectors, the last entry of each
        // pointing at the next.
        uint32_t difat = u32(m_file + 0x44);
        for (size_t hops = 0; added < count; ++hops) {
            const unsigned char* at = sectorAt(difat, m_sector);
            if (!at || hops > m_sectors)
                return false;
            // One slot of each DIFAT sector is the link to the next, so a 512-byte sector lists
            // 127 table sectors and keeps its link at entry 127.
            const size_t perSector = m_sector / 4 - 1;
            for (size_t i = 0; i < perSector && added < count; ++i, ++added)
                if (!addFatSector(u32(at + 4 * i)))
                    return false;
            difat = u32(at + 4 * perSector);
        }
        return m_fatCount > 0;
    }

    // Follows a chain from start through the table, copying at most size bytes (size_t(-1): up to
    // the end of the chain) out of the file (base null) or out of the mini stream.
    bool readChain(uint32_t start, size_t size, const uint32_t* table, size_t tableCount, size_t piece,
                   const unsigned char* base, unsigned char** out, size_t* outSize) const {
        // The copy belongs to the caller only on success; the failing paths free it and leave *out
        // alone. A size of 0 succeeds with a null pointer.
        unsigned char* data = nullptr;
        size_t used = 0, room = 0;
        uint32_t s = start;
        for (size_t hops = 0; used < size && s != endOfChain; ++hops) {
            // The bound on s protects the table[s] lookup below. A chain without a loop cannot
            // have more steps than the table has entries, so the hop count ends one that runs in
            // circles.
            if (s > maxRegularSector || s >= tableCount || hops > tableCount)
                return std::free(data), false;
            // The last piece may be partial: 1000 bytes in 512-byte sectors are copied as 512 and
            // then 488. Only the bytes taken have to exist in the file.
            const size_t take = size - used < piece ? size - used : piece;
            const unsigned char* at = nullptr;
            if (base)
                at = size_t(s) * piece + take <= m_miniStreamSize ? base + size_t(s) * piece : nullptr;
            else
                at = sectorAt(s, take);
            if (!at)
                return std::free(data), false;
            if (!reserve(data, room, used + take + 1))
                return std::free(data), false;
            std::memcpy(data + used, at, take);
            used += take;
            s = table[s];
        }
        // With a known size, a chain that ends early is damage; with size_t(-1), whatever length
        // the chain has is accepted.
        if (size != size_t(-1) && used != size)
            return std::free(data), false;
        *out = data;
        *outSize = used;
        return true;
    }

    // The directory entry of the workbook stream among the root's own entries (an embedded
    // workbook keeps a stream of the same name inside a storage of its own).
    const unsigned char* findStream() const {
        // In order of preference: when both streams exist, "Workbook" wins wherever the walk meets
        // it.
        static const char* const names[] = {"Workbook", "Book"};
        const size_t entries = m_directorySize / 128;
        const unsigned char* found[2] = {nullptr, nullptr};
        if (entries == 0)
            return nullptr;
        // The root's entries form a tree through their left and right siblings.
        uint32_t stack[64];
        size_t depth = 0, visited = 0;
        // The walk starts at the root's child entry and follows sibling links only, never the
        // child link of another storage, which is what keeps embedded workbooks out.
        stack[depth++] = u32(m_directory + 76);
        while (depth > 0) {
            const uint32_t id = stack[--depth];
            if (id >= entries)
                continue; // no entry there (0xFFFFFFFF)
            // A proper tree reaches an entry once, so more visits than entries means that links
            // lead back.
            if (++visited > entries)
                return nullptr; // the tree loops
            const unsigned char* e = m_directory + size_t(id) * 128;
            // Type 2 marks a stream, so a storage with the same name is passed over. The first
            // match for a name is kept.
            for (int n = 0; n < 2; ++n)
                if (!found[n] && e[66] == 2 && isNamed(e, names[n]))
                    found[n] = e;
            for (const size_t link : {size_t(68), size_t(72)})
                if (depth < 64)
                    stack[depth++] = u32(e + link);
        }
        return found[0] ? found[0] : found[1];
    }

    static bool isNamed(const unsigned char* e, const char* name) {
        const size_t length = std::strlen(name);
        // The stored length is in bytes of UTF-16 and includes the closing zero: "Book" must have
        // (4 + 1) * 2 = 10.
        if (u16(e + 64) != (length + 1) * 2)
            return false;
        for (size_t i = 0; i < length; ++i) {
            const uint16_t ch = u16(e + 2 * i);
            // Setting bit 0x20 folds ASCII case, so 'B' (0x42) and 'b' (0x62) compare equal. This
            // holds because the names searched for consist of letters only.
            if (ch >= 128 || (ch | 0x20) != (unsigned(name[i]) | 0x20))
                return false;
        }
        return true;
    }

    const unsigned char* m_file;
    size_t m_size;
    size_t m_sector = 512, m_miniSector = 64, m_sectors = 0;
    uint32_t* m_fat = nullptr;
    size_t m_fatCount = 0, m_fatRoom = 0;
    uint32_t* m_miniFat = nullptr;
    size_t m_miniFatCount = 0;
    unsigned char* m_directory = nullptr;
    size_t m_directorySize = 0;
    unsigned char* m_miniStream = nullptr;
    size_t m_miniStreamSize = 0;
};


// One BIFF record and the CONTINUE records after it, read as one run of bytes where a string's
// characters may go on in the next record (each piece of a string starts with its own flags).
class RecordReader {
public:
    // record is the offset of a record's 4-byte header, which the caller has already checked to
    // lie inside the stream.
    RecordReader(const unsigned char* stream, size_t size, size_t record) : m_stream(stream), m_size(size) {
        enter(record);
    }
    size_t left() const { return m_end - m_at; }
    const unsigned char* take(size_t n) {
        // Too few bytes left gives null and leaves the position unchanged. It never crosses into a
        // CONTINUE record; only biff8Chars does that.
        if (left() < n)
            return nullptr;
        const unsigned char* p = m_stream + m_at;
        m_at += n;
        return p;
    }
    // count characters of a BIFF8 string whose first flags byte was read already; UTF-8 into out
    // (room for 3 bytes a character).
    bool biff8Chars(size_t count, bool wide, char* out, size_t* outSize) {
        size_t written = 0;
        uint32_t high = 0; // a surrogate waiting for its partner
        for (size_t i = 0; i < count; ++i) {
            // Checked before a character is read, so a string ending exactly at the record's end
            // needs no CONTINUE. The new flags may switch between one and two bytes a character in
            // mid-string.
            if (left() == 0) {
                // The string goes on in a CONTINUE record, which starts with its own flags.
                if (!next())
                    return false;
                const unsigned char* flags = take(1);
                if (!flags)
                    return false;
                wide = (*flags & 1) != 0;
            }
            const unsigned char* p = take(wide ? 2 : 1);
            if (!p)
                return false;
            uint32_t c = wide ? u16(p) : *p;
            // A high surrogate is held back until the next unit is seen, even across a record
            // boundary. If another high one follows, the first becomes U+FFFD.
            if (c >= 0xD800 && c < 0xDC00) {
                if (high)
                    written += putUtf8(out + written, 0xFFFD);
                high = c;
                continue;
            }
            if (c >= 0xDC00 && c < 0xE000) {
                // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low surrogate with no
                // high one before it becomes U+FFFD.
                c = high ? 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00) : 0xFFFD;
                high = 0;
            } else if (high) {
                written += putUtf8(out + written, 0xFFFD);
                high = 0;
            }
            written += putUtf8(out + written, c);
        }
        if (high)
            written += putUtf8(out + written, 0xFFFD);
        *outSize = written;
        return true;
    }

private:
    void enter(size_t record) {
        m_at = record + 4;
        m_end = m_at + u16(m_stream + record + 2);
        // A record claiming to run past the stream is treated as empty, so later takes fail
        // instead of reading outside.
        if (m_end > m_size)
            m_end = m_at = m_size;
    }
    bool next() {
        const size_t following = m_end;
        // 0x003C is CONTINUE. Any other record type means the string was cut short, and the
        // position stays where it was.
        if (following + 4 > m_size || u16(m_stream + following) != 0x003C)
            return false;
        enter(following);
        return true;
    }

    const unsigned char* m_stream;
    size_t m_size;
    size_t m_at = 0, m_end = 0;
};

// Codepage text of BIFF5 as UTF-8 (iconv, which the reading process may use after fork()).
bool codepageText(unsigned codepage, const unsigned char* bytes, size_t size, char* out, size_t room,
                  size_t* outSize) {
    char name[16] = "CP1252";
    // CP1252 stays the choice for 0, for numbers out of range, and for 1200 (UTF-16) and 367
    // (ASCII), which do not describe 8-bit text beyond what CP1252 covers.
    if (codepage == 10000 || codepage == 32768)
        std::memcpy(name, "MACINTOSH", 10);
    else if (codepage > 0 && codepage < 100000 && codepage != 1200 && codepage != 367) {
        char digits[8];
        int n = 0;
        // Digits come out last first and are put back in order behind "CP": 1251 is collected as
        // 1, 5, 2, 1 and becomes "CP1251".
        for (unsigned v = codepage; v > 0 && n < 7; v /= 10)
            digits[n++] = char('0' + v % 10);
        size_t at = 2;
        while (n > 0)
            name[at++] = digits[--n];
        name[at] = 0;
    }
    // A codepage that iconv does not know falls back to CP1252, so the text is still read, if
    // perhaps with wrong accents.
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == iconv_t(-1))
        cd = iconv_open("UTF-8", "CP1252");
    if (cd == iconv_t(-1))
        return false;
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t inLeft = size;
    char* to = out;
    size_t toLeft = room;
    const size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // A byte without a meaning in the codepage, or too little room, fails the whole text; callers
    // pass 4 bytes of room for each input byte.
    if (rc == size_t(-1))
        return false;
    *outSize = room - toLeft;
    return true;
}

// Row first, then column: the order FormulaCursor needs to move forward only.
int compareCells(const void* a, const void* b) {
    const Cell& x = *static_cast<const Cell*>(a);
    const Cell& y = *static_cast<const Cell*>(b);
    if (x.row != y.row)
        return x.row < y.row ? -1 : 1;
    return x.column < y.column ? -1 : x.column > y.column ? 1 : 0;
}

} // namespace

Workbook::~Workbook() {
    std::free(m_stream);
    std::free(m_sheets);
    std::free(m_xfFormats);
    std::free(m_formats);
    std::free(m_formatText);
    std::free(m_cells);
    std::free(m_text);
}

// Never null: an unlisted code also shows as #N/A, so callers may measure the result straight
// away.
const char* Workbook::errorText(uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

Status Workbook::open(const unsigned char* file, size_t size) {
    Container container(file, size);
    // The stream is a copy owned by the workbook, so file may be unmapped after this call.
    // NoContainer is passed on as it is, which lets the caller tell a file without OLE2 from a
    // damaged one.
    const Status found = container.workbookStream(&m_stream, &m_streamSize);
    if (found != Status::Ok)
        return found;
    // The stream must start with a BOF record; 8 bytes cover its header and the version field read
    // next.
    if (m_streamSize < 8 || u16(m_stream) != 0x0809)
        return Status::Damaged;
    const uint16_t version = u16(m_stream + 4);
    if (version != 0x0600 && version != 0x0500)
        return Status::Damaged;
    m_biff8 = version == 0x0600;
    return readGlobals() ? Status::Ok : Status::Damaged;
}

bool Workbook::readGlobals() {
    size_t sheetRoom = 0, xfRoom = 0, formatRoom = 0, formatTextRoom = 0;
    for (size_t at = 0; at + 4 <= m_streamSize;) {
        const uint16_t type = u16(m_stream + at);
        const size_t size = u16(m_stream + at + 2);
        const unsigned char* data = m_stream + at + 4;
        if (at + 4 + size > m_streamSize)
            return false;
        switch (type) {
        case 0x000A: // EOF: the end of the workbook's own records
            return true;
        case 0x002F: // FILEPASS: what follows is encrypted
            return false;
        // The codepage applies to BIFF5 FORMAT records read after this one, as their text is
        // converted on the spot.
        case 0x0042:
            if (size >= 2)
                m_codepage = u16(data);
            break;
        case 0x0085: // BOUNDSHEET
            if (size < 4 || !reserve(m_sheets, sheetRoom, m_sheetCount + 1))
                return false;
            // The stream offset of the sheet's BOF record. Position in this array is the sheet
            // index that loadSheet takes.
            m_sheets[m_sheetCount++] = u32(data);
            break;
        case 0x00E0: // XF
            if (size < 4 || !reserve(m_xfFormats, xfRoom, m_xfCount + 1))
                return false;
            // Cells name their XF by position, so a short record fails the workbook: skipping it
            // would shift the formats of those after it.
            m_xfFormats[m_xfCount++] = u16(data + 2);
            break;
        case 0x041E: { // FORMAT
            if (size < 3)
                break;
            RecordReader r(m_stream, m_streamSize, at);
            const uint16_t id = u16(r.take(2));
            size_t count = 0;
            bool wide = false;
            // BIFF8 has a two-byte character count and a flags byte; BIFF5 has a one-byte count
            // only.
            const unsigned char* head = m_biff8 ? r.take(3) : r.take(1);
            if (!head)
                break;
            count = m_biff8 ? u16(head) : head[0];
            wide = m_biff8 && (head[2] & 1) != 0;
            // Both arrays grow before out is taken, since growing may move the text. Four bytes a
            // character plus one leave room for UTF-8 and the closing zero.
            if (!reserve(m_formatText, formatTextRoom, m_formatTextSize + 4 * count + 1) ||
                !reserve(m_formats, formatRoom, m_formatCount + 1))
                return false;
            size_t written = 0;
            char* out = m_formatText + m_formatTextSize;
            const bool ok = m_biff8 ? r.biff8Chars(count, wide, out, &written)
                                    : r.left() >= count && codepageText(m_codepage, r.take(count), count, out,
                                                                        4 * count, &written);
            if (!ok)
                break; // a format that cannot be read is General
            // The text is kept as an offset because later growth can move the buffer. An
            // unreadable format never gets here, so its partial bytes are overwritten by the next
            // one.
            m_formats[m_formatCount++] = {id, uint32_t(m_formatTextSize), uint32_t(written)};
            m_formatTextSize += written;
            m_formatText[m_formatTextSize++] = 0;
            break;
        }
        default:
            break;
        }
        at += 4 + size;
    }
    return m_sheetCount > 0; // no EOF: what came before it still says where the sheets are
}

// Null, with *size untouched, when the workbook defines no such format; callers set their length
// to 0 beforehand.
const char* Workbook::formatCode(uint16_t format, size_t* size) const {
    // The last definition of an id counts, as when the workbook is read front to back.
    for (size_t i = m_formatCount; i-- > 0;)
        if (m_formats[i].id == format) {
            *size = m_formats[i].textSize;
            return m_formatText + m_formats[i].textAt;
        }
    return nullptr;
}

bool Workbook::addCell(const Cell& c) {
    if (!reserve(m_cells, m_cellRoom, m_cellCount + 1))
        return false;
    m_cells[m_cellCount++] = c;
    return true;
}

Status Workbook::loadSheet(unsigned index) {
    // Only the counts are reset; the arrays keep their room for the next sheet. Cells and texts
    // handed out for the previous sheet are overwritten.
    m_cellCount = 0;
    m_textSize = 0;
    if (index >= m_sheetCount)
        return Status::Damaged;
    size_t at = m_sheets[index];
    if (at + 4 > m_streamSize || u16(m_stream + at) != 0x0809)
        return Status::Damaged;
    long pendingText = -1; // the cell whose text result the next STRING record holds
    // The sheet's own BOF makes this 1 and a chart's makes it 2, so records inside the chart are
    // ignored and its EOF does not end the sheet.
    int depth = 0;
    while (at + 4 <= m_streamSize) {
        const uint16_t type = u16(m_stream + at);
        const size_t size = u16(m_stream + at + 2);
        const unsigned char* data = m_stream + at + 4;
        if (at + 4 + size > m_streamSize)
            return Status::Damaged;
        if (type == 0x0809) {
            ++depth; // the sheet's own BOF, or one of a chart inside it
        } else if (type == 0x000A) {
            if (--depth == 0)
                break;
        } else if (type == 0x0006 && depth == 1) { // FORMULA
            if (size < 20)
                return Status::Damaged;
            Cell c{};
            c.row = u16(data);
            c.column = u16(data + 2);
            c.format = formatOfXf(u16(data + 4));
            const unsigned char* result = data + 6;
            // Cleared for every formula, so a STRING record cannot attach to an older cell, nor to
            // a formula outside the sheet.
            pendingText = -1;
            if (c.row >= sheetRows || c.column >= sheetColumns) {
                // outside any sheet: not a cell
            } else if (u16(result + 6) != 0xFFFF) {
                // The eight result bytes are a double unless the last two are FFFF, a pattern that
                // as a double would be a NaN; then the first byte tells the kind.
                c.kind = Kind::Number;
                std::memcpy(&c.number, result, sizeof c.number);
                if (!addCell(c))
                    return Status::Damaged;
            } else if (result[0] == 0) {
                c.kind = Kind::Text;
                // An index, because adding cells can move the array. If no STRING record follows,
                // the cell keeps a text size of 0 and formulaIsCell drops it.
                pendingText = long(m_cellCount);
                if (!addCell(c))
                    return Status::Damaged;
            } else if (result[0] == 1 || result[0] == 2) {
                c.kind = result[0] == 1 ? Kind::Boolean : Kind::Error;
                // A boolean is reduced to 0 or 1, while an error keeps its raw code for errorText.
                c.code = result[0] == 1 ? (result[2] != 0 ? 1 : 0) : result[2];
                if (!addCell(c))
                    return Status::Damaged;
            } // 3: an empty text, which shows nothing
        } else if (type == 0x0207 && depth == 1 && pendingText >= 0) { // STRING
            RecordReader r(m_stream, m_streamSize, at);
            const unsigned char* head = r.take(2);
            const size_t count = head ? u16(head) : 0;
            bool ok = head != nullptr;
            if (ok && !reserve(m_text, m_textRoom, m_textSize + 4 * count + 1))
                return Status::Damaged;
            size_t written = 0;
            if (ok && m_biff8) {
                const unsigned char* flags = r.take(1);
                ok = flags && r.biff8Chars(count, (*flags & 1) != 0, m_text + m_textSize, &written);
            } else if (ok) {
                ok = r.left() >= count &&
                     codepageText(m_codepage, r.take(count), count, m_text + m_textSize, 4 * count, &written);
            }
            if (!ok)
                return Status::Damaged;
            // Looked up by index only now; this works because the cells are not sorted until the
            // loop is over.
            Cell& c = m_cells[pendingText];
            c.textAt = uint32_t(m_textSize);
            c.textSize = uint32_t(written);
            m_textSize += written;
            m_text[m_textSize++] = 0;
            pendingText = -1;
        }
        // Steps over this record alone. CONTINUE records that the reader went through are met
        // again here and pass as a type without a branch.
        at += 4 + size;
    }
    // Formulas need not be stored in row and column order, but FormulaCursor expects them so. With
    // no cells the array may still be null, and the check keeps qsort away from it.
    if (m_cellCount > 1)
        std::qsort(m_cells, m_cellCount, sizeof(Cell), compareCells);
    return Status::Ok;
}

} // namespace xlsformulas
