#pragma once

#include <QString>

// The language the program speaks: Hungarian or English, each a complete set of texts. The
// choice comes from the settings ("auto", "hu", "en") or the command line; "auto" follows the
// system's message locale.
namespace language {

// "hu" or "en" for a choice; "auto" (or an empty choice) asks the environment. Any other choice
// gives an empty string, so that the caller can say what it refuses.
QString resolve(const QString& choice);

// The message language of the environment as the C library picks it: the first non-empty of
// LC_ALL, LC_MESSAGES and LANG; a Hungarian locale gives "hu", anything else "en".
QString fromEnvironment();

// Loads the program's and Qt's own texts for "hu" or "en" into the application, replacing an
// earlier choice. Returns false when the program's texts for that language are not there.
bool install(const QString& code);

// The language installed last ("" before the first install).
QString current();

} // namespace language
