/*
 * Decides from a field descriptor how the column's bytes are read and what field it is offered as.
 * classifyColumn comes first: it checks type and width against the table version and sets the read
 * kind, which fieldFor and assignNullBits then rely on. assignNullBits needs the complete column
 * list, because bits are numbered across the whole table. Descriptors that cannot be read end in
 * an exception naming the field.
 */
#include "engine/filetables/dbasecolumns.h"

#include "engine/errormap.h"

namespace filetables {

// Narrower than isFoxProVersion, which also accepts 0xF5: a 0xF5 table has an .fpt memo file, but
// its type B is still a memo and its memo block numbers are 10 digits.
bool isVisualFoxPro(uint8_t version) {
    return version == 0x30 || version == 0x31 || version == 0x32;
}

namespace {

[[noreturn]] void unreadable(const QString& path, const DbfColumn& c) {
    throw engineError(EngineCondition::InvalidFile, 0,
                      QStringLiteral("%1: field %2 has the type '%3', which cannot be read (binary and "
                                     "extended field types are not supported).")
                          .arg(nativePath(path), c.name, QChar::fromLatin1(c.type)));
}

void requireWidth(const QString& path, const DbfColumn& c, const char* what, int width) {
    if (c.width != width)
        throwInvalid(path, QStringLiteral("%1 field %2 is %3 bytes wide instead of %4")
                               .arg(QLatin1String(what), c.name)
                               .arg(c.width)
                               .arg(width));
}

// Memo, general, picture and blob fields: a block number as 10 digits, or as 4 binary bytes in
// Visual FoxPro tables.
void classifyMemo(const QString& path, uint8_t version, DbfColumn& c) {
    // Only type M without the binary flag is text that gets decoded; G, P, W, B and binary M are
    // handed on as bytes.
    const bool text = c.type == 'M' && !(c.flags & 0x04);
    if (c.width == 4 && isVisualFoxPro(version)) {
        c.read = text ? DbfColumn::Read::Memo : DbfColumn::Read::MemoBytes;
        return;
    }
    if (c.width != 10)
        throw engineError(EngineCondition::InvalidFile, 0,
                          QStringLiteral("%1: memo field %2 is %3 bytes wide; only memo block numbers of 10 "
                                         "characters can be read.")
                              .arg(nativePath(path), c.name)
                              .arg(c.width));
    c.read = text ? DbfColumn::Read::Memo : DbfColumn::Read::MemoBytes;
}

// N(10,2) is read as Exact, N(8,0) as Int, and N(20,4) as Double because it is wider than 19
// characters. Type F is Double whatever its size.
void classifyNumber(const QString& path, DbfColumn& c) {
    // The decimal point needs a place of its own, so N(5,4) passes and N(5,5) is refused.
    if (c.width == 0 || (c.decimals > 0 && c.decimals >= c.width))
        throwInvalid(path, QStringLiteral("field %1 has the impossible size N(%2,%3)")
                               .arg(c.name)
                               .arg(c.width)
                               .arg(c.decimals));
    if (c.type == 'F')
        c.read = DbfColumn::Read::Double;
    else if (c.decimals > 0 && c.width <= 19) // every value of up to 18 digits fits an int64
        c.read = DbfColumn::Read::Exact;
    else if (c.decimals == 0 && c.width <= 20)
        c.read = DbfColumn::Read::Int;
    else
        c.read = DbfColumn::Read::Double;
}

// Called only for Visual FoxPro versions and only with the letters listed here, so the default
// branch is not reached.
void classifyFoxPro(const QString& path, DbfColumn& c) {
    switch (c.type) {
    case 'I':
        requireWidth(path, c, "integer", 4);
        c.read = DbfColumn::Read::Int32;
        break;
    case 'Y':
        requireWidth(path, c, "currency", 8);
        c.read = DbfColumn::Read::Currency;
        break;
    case 'B':
        requireWidth(path, c, "double", 8);
        c.read = DbfColumn::Read::Double8;
        break;
    case 'T':
        requireWidth(path, c, "date-time", 8);
        c.read = DbfColumn::Read::DateTime;
        break;
    // V and Q have no fixed width. classifyColumn still refuses width 0 afterwards, which the
    // record reader needs because it looks at the value's last byte.
    case 'V':
        c.read = (c.flags & 0x04) ? DbfColumn::Read::Bytes : DbfColumn::Read::VarText;
        break;
    case 'Q':
        c.read = DbfColumn::Read::Bytes;
        break;
    case '0':
        c.read = DbfColumn::Read::NullFlags;
        break;
    default:
        break;
    }
}

} // namespace

// May change the width as well as the read kind, so offsets must be computed after this call.
void classifyColumn(const QString& path, uint8_t version, DbfColumn& c) {
    switch (c.type) {
    case 'C':
        if (!isVisualFoxPro(version)) {
            // A width byte of 44 with a decimals byte of 1 gives 44 + 256 = 300 characters. The
            // decimals are then cleared, as they were part of the width.
            c.width += 256 * c.decimals; // the high byte of long texts, as Clipper writes it
            c.decimals = 0;
        }
        c.read = (c.flags & 0x04) ? DbfColumn::Read::Bytes : DbfColumn::Read::Text;
        break;
    case 'N':
    case 'F':
        classifyNumber(path, c);
        break;
    case 'D':
        requireWidth(path, c, "date", 8);
        c.read = DbfColumn::Read::Date;
        break;
    case 'L':
        requireWidth(path, c, "logical", 1);
        c.read = DbfColumn::Read::Logical;
        break;
    case 'M':
    case 'G':
    case 'P':
    case 'W':
        classifyMemo(path, version, c);
        break;
    case 'B':
        if (isVisualFoxPro(version))
            classifyFoxPro(path, c);
        else
            classifyMemo(path, version, c); // dBase: a binary memo
        break;
    case 'I':
    case 'Y':
    case 'T':
    case 'V':
    case 'Q':
    case '0':
        if (!isVisualFoxPro(version))
            unreadable(path, c);
        classifyFoxPro(path, c);
        break;
    case '@':
    case '+':
    case 'O':
        // No break is needed, since unreadable never returns.
        unreadable(path, c);
    default:
        throwInvalid(path, QStringLiteral("field %1 has the unknown type 0x%2")
                               .arg(c.name)
                               .arg(uint(uint8_t(c.type)), 2, 16, QLatin1Char('0')));
    }
    // Catches the types whose width was not checked above, such as text, varchar and the null
    // flags field.
    if (c.width == 0)
        throwInvalid(path, QStringLiteral("field %1 has no width").arg(c.name));
}

FieldDef fieldFor(const DbfColumn& c) {
    FieldDef f;
    f.name = c.name;
    using R = DbfColumn::Read;
    switch (c.read) {
    case R::Text:
    case R::VarText:
        f.dataType = DataType::String;
        f.size = c.width;
        f.storeKind = StoreKind::Text;
        break;
    case R::Bytes:
        f.dataType = DataType::Bytes;
        f.size = c.width;
        f.storeKind = StoreKind::Binary;
        break;
    case R::Exact:
        f.dataType = DataType::Float;
        f.exact = true;
        // One of the characters is the decimal point: N(10,2) has precision 9 and scale 2. The
        // scale must equal the decimals the record reader parses with.
        f.precision = c.width - 1;
        f.scale = c.decimals;
        f.storeKind = StoreKind::Int64;
        break;
    case R::Int:
        // Nine characters reach at most 999999999, which fits 32 bits; ten could exceed
        // 2147483647, so N(10,0) becomes Largeint.
        f.dataType = c.width <= 9 ? DataType::Integer : DataType::Largeint;
        f.storeKind = c.width <= 9 ? StoreKind::Int32 : StoreKind::Int64;
        break;
    case R::Int32:
        f.dataType = DataType::Integer;
        f.storeKind = StoreKind::Int32;
        break;
    case R::Currency:
        f.dataType = DataType::Currency;
        f.exact = true;
        // The largest int64 has 19 digits, the last four of which are decimals here.
        f.precision = 19;
        f.scale = 4;
        f.storeKind = StoreKind::Int64;
        break;
    case R::Double:
    case R::Double8:
        f.dataType = DataType::Float;
        f.storeKind = StoreKind::Double;
        break;
    case R::Date:
        f.dataType = DataType::Date;
        f.storeKind = StoreKind::Int32;
        break;
    case R::DateTime:
        f.dataType = DataType::DateTime;
        f.storeKind = StoreKind::Int64;
        break;
    case R::Logical:
        f.dataType = DataType::Boolean;
        f.storeKind = StoreKind::Int16;
        break;
    case R::Memo:
        f.dataType = DataType::Memo;
        f.storeKind = StoreKind::LongText;
        break;
    case R::MemoBytes:
        f.dataType = DataType::Blob;
        f.storeKind = StoreKind::Binary;
        break;
    case R::NullFlags:
        break;
    }
    return f;
}

// A nullable C, a nullable V and a plain Q take bit 0 (null), bits 1 and 2 (length, null) and bit
// 3 (length): four bits, so a one-byte flags field is enough.
void assignNullBits(const QString& path, std::vector<DbfColumn>& columns) {
    int bit = 0;
    const DbfColumn* flags = nullptr;
    for (DbfColumn& c : columns) {
        // The flags field takes no bit itself and may stand anywhere among the columns, so its
        // width is compared only after the loop.
        if (c.hidden()) {
            flags = &c;
            continue;
        }
        if (c.type == 'V' || c.type == 'Q')
            c.lengthBit = bit++;
        if (c.flags & 0x02)
            c.nullBit = bit++;
    }
    // Nine bits need a flags field of two bytes. A table without such columns needs no flags field
    // at all.
    if (bit > 0 && (!flags || flags->width * 8 < bit))
        throwInvalid(path,
                     QStringLiteral("its fields need %1 null and length bits, its _NullFlags field has %2")
                         .arg(bit)
                         .arg(flags ? flags->width * 8 : 0));
}

} // namespace filetables
