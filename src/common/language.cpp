/*
 * Turns a language choice into "hu" or "en" and swaps the application's translators to match.
 * resolve() and fromEnvironment() only compute a code; install() changes the shared state that
 * current() reads. Texts translated before an install keep their old language unless they are
 * looked up again.
 */
#include "common/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace language {
namespace {
// Owns the translators: QCoreApplication keeps only pointers to them, so they must live as long as
// they are installed.
struct Installed {
    QString code;
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
};

Installed& installed() {
    static Installed state;
    return state;
}

QString fromLocaleName(const QString& name) {
    // Only the start of the name counts: "hu_HU.UTF-8" gives "hu", while "C" or "de_DE" gives
    // "en".
    return name.startsWith(QLatin1String("hu"), Qt::CaseInsensitive) ? QStringLiteral("hu")
                                                                     : QStringLiteral("en");
}
} // namespace

QString fromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        // A variable that is set but empty counts as unset, and the next one is asked.
        if (!value.isEmpty())
            return fromLocaleName(value);
    }
    return QStringLiteral("en");
}

QString resolve(const QString& choice) {
    const QString c = choice.trimmed().toLower();
    if (c.isEmpty() || c == QLatin1String("auto"))
        return fromEnvironment();
    if (c == QLatin1String("hu") || c == QLatin1String("en"))
        return c;
    return {};
}

bool install(const QString& code) {
    Installed& state = installed();
    if (state.own)
        QCoreApplication::removeTranslator(state.own.get());
    if (state.qt)
        QCoreApplication::removeTranslator(state.qt.get());
    state.own.reset();
    state.qt.reset();
    // Recorded before loading, so current() returns the new code even when the load below fails
    // and no translator is left installed.
    state.code = code;

    auto own = std::make_unique<QTranslator>();
    if (!own->load(QStringLiteral(":/i18n/velmor_%1.qm").arg(code)))
        return false;
    QCoreApplication::installTranslator(own.get());
    state.own = std::move(own);

    // Qt's own buttons and dialogs (Yes/No, the file dialogs) in the same language. Qt's
    // translations are a system package; without them those few texts stay in English.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_%1").arg(code), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Qt searches the translator installed last first, so its own catalogue is asked before
        // the program's.
        QCoreApplication::installTranslator(qt.get());
        state.qt = std::move(qt);
    }
    return true;
}

QString current() {
    return installed().code;
}

} // namespace language
