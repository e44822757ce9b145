#pragma once

#include <QString>
#include <QStringList>

// The button texts of a message dialog, in order.
using TmsgButtons = QStringList;

// The window caption of a message dialog of the given kind (0 question, 1 warning, 2 error,
// anything else a plain dialog).
QString msgCaption(int kind);

// The buttons a message dialog shows: the caller's, or "Igen" and "Nem" when it gives none.
TmsgButtons msgButtonsOrDefault(const TmsgButtons& buttons);

// Asks the user with the caller's buttons and returns the index (from 0) of the one pressed;
// closing the dialog without a button answers 0. Goes through the interaction seam.
int ShowMsgDialog(const QString& text, int kind, const TmsgButtons& buttons = {});
