// The structure check's reading of a definition file (a structure script the user gives), line by
// line as the check reads it: never a crash or a hang. A processed line processes to itself, the
// tokens lie within the line in order, pairing drops with their re-creations keeps or joins
// statements but never makes more of them, and what it reads of a foreign key always has its
// columns.

#include "schema/definitionline.h"
#include "schema/foreignkeycheck.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList processed;
    QString statement;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = processDefinitionLine(raw);
        if (processDefinitionLine(line) != line)
            std::abort();
        if (line.isEmpty())
            continue;
        processed << line;
        qsizetype previous = 0;
        for (const auto& token : definition::tokens(line)) {
            if (token.end <= previous || token.end > line.size())
                std::abort();
            previous = token.end;
        }
        const DefinitionLine d = parseDefinitionLine(line);
        if (d.kind == DefinitionLine::Domain)
            definitionTypeText(d.domainType);
        definitionTypeText(line);
        statement += line + QLatin1Char(' ');
        if (!line.contains(QLatin1Char(';')))
            continue;
        if (const auto k = parseForeignKey(statement)) {
            if (k->columns.isEmpty())
                std::abort();
        }
        statement.clear();
    }
    if (atomicDropCreatePairs(processed).size() > processed.size())
        std::abort();
    return 0;
}
