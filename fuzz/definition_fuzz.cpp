// The reading of definition files (Check Structure) on any text: each line processed and read by
// its keywords, foreign keys parsed whole. It must never crash or hang, and what it reads of a
// foreign key always has its columns.

#include "schema/definitionline.h"
#include "schema/foreignkeycheck.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString statement;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = processDefinitionLine(raw);
        const DefinitionLine d = parseDefinitionLine(line);
        if (d.kind == DefinitionLine::Domain)
            definitionTypeText(d.domainType);
        statement += line + QLatin1Char(' ');
        if (!line.contains(QLatin1Char(';')))
            continue;
        if (const auto k = parseForeignKey(statement)) {
            if (k->columns.isEmpty())
                std::abort();
        }
        atomicDropCreatePairs({statement});
        statement.clear();
    }
    return 0;
}
