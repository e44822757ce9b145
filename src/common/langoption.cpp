/*
 * Takes the language option out of the arguments, then settles on one language code and installs
 * it.
 */
#include "common/langoption.h"

#include "common/language.h"

namespace language {

QString takeOption(QStringList& args) {
    static const QString option = QStringLiteral("--lang");
    // Index 0 is the program's own name. Only the first occurrence is taken out.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == option) {
            const QString value = i + 1 < args.size() ? args.at(i + 1) : QStringLiteral("-");
            // The value leaves with the option: "prog --lang hu x" becomes "prog x".
            args.remove(i, i + 1 < args.size() ? 2 : 1);
            return value.isEmpty() ? QStringLiteral("-") : value;
        }
        if (args.at(i).startsWith(option + QLatin1Char('='))) {
            const QString value = args.at(i).mid(option.size() + 1);
            args.removeAt(i);
            return value.isEmpty() ? QStringLiteral("-") : value;
        }
    }
    return {};
}

bool chooseForRun(const QString& commandLineChoice, const QString& settingsChoice) {
    const QString fromLine = commandLineChoice.isEmpty() ? QString() : resolve(commandLineChoice);
    QString code = fromLine;
    if (code.isEmpty())
        code = resolve(settingsChoice);
    // Reached only when the setting names an unknown language, since resolve() already answers an
    // empty or "auto" setting from the environment.
    if (code.isEmpty())
        code = fromEnvironment();
    install(code);
    return commandLineChoice.isEmpty() || !fromLine.isEmpty();
}

} // namespace language
