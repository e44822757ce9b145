#pragma once

#include <QStringList>

namespace language {

// Takes "--lang X" or "--lang=X" out of a command line and returns X; "" when it is not there.
// A "--lang" without a value gives "-", which no language resolves.
QString takeOption(QStringList& args);

// The language a program run uses: the command line's choice, else the settings file's, else the
// environment's. Installs it and returns false when the command line named no known language
// (the environment's language is installed then, so that the refusal can be said in it).
bool chooseForRun(const QString& commandLineChoice, const QString& settingsChoice);

} // namespace language
