/*
 * Prepares what a table writer needs per field: a unique name in the file's code page, and a Field
 * object that reads its value from the result store.
 */
#include "engine/filetables/writerfields.h"

#include "engine/filetables/codepages.h"

#include <QSet>

namespace filetables {

std::vector<QByteArray> fieldNames(const std::vector<FieldDef>& fields, QTextCodec* codec, int maxLength) {
    std::vector<QByteArray> names;
    QSet<QByteArray> used;
    for (size_t i = 0; i < fields.size(); ++i) {
        QByteArray name;
        for (QChar ch : fields[i].name) {
            QByteArray b;
            // A character the code page lacks, or a control character, becomes an underscore.
            name += encodeText(codec, QString(ch), b) && uint8_t(b[0]) >= 0x20 ? b : QByteArray("_");
        }
        if (name.isEmpty())
            name = "FIELD" + QByteArray::number(qulonglong(i + 1));
        name = name.left(maxLength);
        QByteArray candidate = name;
        // The name is shortened to make room for the suffix. With maxLength 10, DESCRIPTION1
        // becomes DESCRIPTIO and DESCRIPTION2 then becomes DESCRIPT_2. The comparison is in upper
        // case, so names differing only in case collide.
        for (int n = 2; used.contains(candidate.toUpper()); ++n) {
            const QByteArray suffix = "_" + QByteArray::number(n);
            candidate = name.left(maxLength - int(suffix.size())) + suffix;
        }
        used.insert(candidate.toUpper());
        names.push_back(candidate);
    }
    return names;
}

std::vector<std::unique_ptr<Field>> fieldReaders(const std::vector<FieldDef>& fields,
                                                 const ResultStore& rows) {
    std::vector<std::unique_ptr<Field>> readers;
    for (size_t i = 0; i < fields.size(); ++i)
        readers.push_back(std::make_unique<Field>(fields[i], int(i), &rows, nullptr));
    return readers;
}

} // namespace filetables
