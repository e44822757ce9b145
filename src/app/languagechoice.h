#pragma once

class QWidget;

// The options page's language row: automatic, Magyar or English. The choice is written to the
// settings file at once and used from the next start (the windows are built in one language).
QWidget* buildLanguageChoice(QWidget* parent);
