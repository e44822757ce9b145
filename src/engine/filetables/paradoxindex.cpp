/*
 * Prepares what a keyed Paradox table needs: keyOrder() gives the order in which its rows sort by
 * key, and writePrimaryIndex() lets pxlib build the index for its data blocks. The index depends
 * on the block count and header of the table document, so the table's blocks must be written
 * first. The index goes into a memory buffer and from there to a temporary file, whose release()
 * result is returned. Both functions report failure by throwing.
 */
#include "engine/filetables/paradoxindex.h"

#include "common/writecheck.h"
#include "engine/errormap.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/replacefiles.h"
#include "engine/filetables/tablefiles.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>

namespace filetables {
namespace {

// Compares rows by their key; texts are compared as their bytes in the table's code page.
class KeyCompare {
public:
    // Text keys are encoded once here, because sorting compares the same row many times. Entries
    // for nulls stay empty, as do the columns of other kinds; compareField() does not look at
    // either.
    KeyCompare(const ResultStore& rows, int keyFields, QTextCodec* codec)
        : m_rows(rows), m_keyFields(keyFields) {
        m_texts.resize(size_t(keyFields));
        for (int c = 0; c < keyFields; ++c) {
            if (!isBytesKind(rows.kind(c)))
                continue;
            auto& column = m_texts[size_t(c)];
            column.resize(size_t(rows.rowCount()));
            for (qsizetype r = 0; r < rows.rowCount(); ++r)
                if (!rows.isNull(r, c)) {
                    const std::string_view b = rows.bytesAt(r, c);
                    if (rows.kind(c) == StoreKind::Binary)
                        column[size_t(r)] = QByteArray(b.data(), qsizetype(b.size()));
                    else
                        encodeText(codec, QString::fromUtf8(b.data(), qsizetype(b.size())),
                                   column[size_t(r)]);
                }
        }
    }

    int operator()(qsizetype a, qsizetype b) const {
        for (int c = 0; c < m_keyFields; ++c) {
            const int d = compareField(c, a, b);
            if (d != 0)
                return d;
        }
        return 0;
    }

private:
    template <typename T> static int order(const T& x, const T& y) { return x < y ? -1 : (y < x ? 1 : 0); }

    int compareField(int c, qsizetype a, qsizetype b) const {
        const bool na = m_rows.isNull(a, c);
        const bool nb = m_rows.isNull(b, c);
        // Nulls sort before values and equal each other, so two rows whose whole key is null count
        // as duplicates.
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        const StoreKind k = m_rows.kind(c);
        if (isBytesKind(k))
            return order(m_texts[size_t(c)][size_t(a)], m_texts[size_t(c)][size_t(b)]);
        if (k == StoreKind::Double)
            return order(m_rows.doubleAt(a, c), m_rows.doubleAt(b, c));
        return order(m_rows.intAt(a, c), m_rows.intAt(b, c));
    }

    const ResultStore& m_rows;
    int m_keyFields;
    std::vector<std::vector<QByteArray>> m_texts;
};

} // namespace

// The result lists row numbers in key order; the rows themselves are not moved. With keyFields at
// 0 all rows would compare equal, so two rows would already be a key violation.
std::vector<qsizetype> keyOrder(const QString& path, const std::vector<FieldDef>& fields,
                                const ResultStore& rows, int keyFields, QTextCodec* codec) {
    std::vector<qsizetype> order(size_t(rows.rowCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    const KeyCompare compare(rows, keyFields, codec);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
    // Equal keys are neighbours after sorting, so one pass finds them. The message counts rows
    // from 1 and names the smaller first: entries 7 and 2 become rows 3 and 8.
    for (size_t i = 1; i < order.size(); ++i)
        if (compare(order[i - 1], order[i]) == 0) {
            QStringList key;
            for (int c = 0; c < keyFields; ++c)
                key << fields[size_t(c)].name;
            throw engineError(EngineCondition::DuplicateKey, 0,
                              QStringLiteral("Key violation in %1: rows %2 and %3 have the same key (%4).")
                                  .arg(nativePath(path))
                                  .arg(qMin(order[i - 1], order[i]) + 1)
                                  .arg(qMax(order[i - 1], order[i]) + 1)
                                  .arg(key.join(QStringLiteral(", "))));
        }
    return order;
}

std::pair<QString, QString> writePrimaryIndex(const QString& path, const QString& indexPath, pxdoc_t* px,
                                              const pxfield_t* fields, int keyFields) {
    TempTable temp(indexPath, QStringLiteral("px"));
    // pxlib writes the index in small seeks and writes; it writes it into memory here, and the
    // file is written from there in one go.
    int keySize = 0;
    for (int i = 0; i < keyFields; ++i)
        keySize += fields[i].px_flen;
    const qint64 entries = px->px_head->px_fileblocks;
    // The buffer cannot grow, so it is sized generously: twice the bytes of the index entries,
    // plus four blocks of 32 KB and 256 KB more. For 1000 data blocks and a key of 4 bytes that is
    // 20000 + 131072 + 262144 bytes.
    std::vector<char> memory(size_t(256 * 1024 + 2 * entries * (keySize + 6) + 4 * 32 * 1024));
    FilePtr fp(fmemopen(memory.data(), memory.size(), "w+b"));
    if (!fp)
        throwCannotWrite(path, QStringLiteral("its primary index cannot be created"));
    PxContext ctx;
    // Declared after the stream and the context, so that on a throw the document is destroyed
    // while both still exist.
    PxDocPtr guard = newPxDoc(ctx);
    pxdoc_t* index = guard.get();
    if (!index)
        throwCannotWrite(path, QStringLiteral("the Paradox library cannot start"));
    const auto detail = [&] {
        return ctx.error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ctx.error);
    };
    // An index record holds the key fields; pxlib adds the block number, the records in the
    // block and a reserved short after them.
    auto* indexFields =
        static_cast<pxfield_t*>(index->malloc(index, size_t(keyFields) * sizeof(pxfield_t), "fields"));
    // Copying the struct alone would leave both documents pointing at the same name, so the index
    // gets its own copy from its own allocator.
    for (int i = 0; i < keyFields; ++i) {
        indexFields[i] = fields[i];
        indexFields[i].px_fname = PX_strdup(index, fields[i].px_fname);
    }
    if (PX_create_fp(index, indexFields, keyFields, fp.get(), pxfFileTypPrimIndex) < 0)
        throwCannotWrite(path, QStringLiteral("its primary index cannot be created%1").arg(detail()));
    // An index block has 6 bytes of its own, and each entry adds three shorts to the key. Blocks
    // of 2 KB and a key of 4 bytes give 2042 / 10 = 204 entries, so two levels reach 204 * 204 =
    // 41616 data blocks.
    const qint64 perBlock = (qint64(index->px_head->px_maxtablesize) * 1024 - 6) / (keySize + 6);
    const qint64 blocks = px->px_head->px_fileblocks;
    if (perBlock < 1 || blocks > perBlock * perBlock)
        throwCannotWrite(
            path,
            QStringLiteral("its %1 data blocks need a primary index of more than two levels, which this "
                           "program does not write")
                .arg(blocks));
    // Cleared so that a message left from an earlier call is not taken for a failure of this one.
    ctx.error.clear();
    if (PX_write_primary_index(px, index) < 0 || !ctx.error.isEmpty())
        throwCannotWrite(path, QStringLiteral("its primary index cannot be written%1").arg(detail()));
    // The document goes first, while its stream is still open, so that anything it writes on
    // closing is there before the flush and the measuring.
    guard.reset();
    if (std::fflush(fp.get()) != 0 || std::ferror(fp.get()) || std::fseek(fp.get(), 0, SEEK_END) != 0)
        throwCannotWrite(path, QStringLiteral("its primary index does not fit the memory set aside for it"));
    const long length = std::ftell(fp.get());
    fp.reset();
    QFile out(temp.path());
    // With errno cleared, a failure that sets none is reported as a general I/O error and not with
    // an older reason.
    errno = 0;
    if (length <= 0 || !out.open(QIODevice::WriteOnly) || out.write(memory.data(), length) != length ||
        !out.flush())
        throwWriteFailed(path,
                         QStringLiteral("its primary index: %1").arg(systemReason(errno ? errno : EIO)));
    out.close();
    return temp.release();
}

} // namespace filetables
