// The alias and settings files on any bytes: loading must never crash, and what was loaded,
// saved and loaded again must be what was loaded the first time (nothing lost or changed by the
// round trip through our own writer).

#include "engine/configfiles.h"
#include "fuzzenv.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A folder in memory: the writer syncs each file.
QString workFolder() {
    static const QString folder = [] {
        const QString path = fuzzWorkPath(QStringLiteral("config"));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

bool sameAliases(const Aliases& a, const Aliases& b) {
    if (a.names() != b.names())
        return false;
    for (const QString& name : a.names()) {
        const AliasDef* x = a.find(name);
        const AliasDef* y = b.find(name);
        if (!y || x->name != y->name || x->driver != y->driver || x->params != y->params)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = workFolder() + QStringLiteral("/input.conf");
    const QString saved = workFolder() + QStringLiteral("/saved.conf");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    Aliases aliases, aliasesAgain;
    aliases.load(input);
    aliases.save(saved);
    if (!aliasesAgain.load(saved).isEmpty() || !sameAliases(aliases, aliasesAgain))
        std::abort();

    Settings settings, settingsAgain;
    settings.load(input);
    settings.save(saved);
    if (!settingsAgain.load(saved).isEmpty() ||
        settingsAgain.ibDefaultPassword != settings.ibDefaultPassword ||
        settingsAgain.debugSqlDir != settings.debugSqlDir ||
        settingsAgain.textEncoding != settings.textEncoding)
        std::abort();
    return 0;
}
