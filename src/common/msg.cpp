/*
 * Supplies the captions and default answers of message dialogs and forwards the question to the
 * installed interaction, so ui() must be set before ShowMsgDialog() is called.
 */
#include "common/msg.h"

#include "common/interaction.h"

#include <QCoreApplication>

QString msgCaption(int kind) {
    switch (kind) {
    case 0:
        return QCoreApplication::translate("Common", "   Kérem, döntsön!");
    case 1:
        return QCoreApplication::translate("Common", "   Figyelmeztetés");
    case 2:
        return QCoreApplication::translate("Common", "   Hiba történt");
    default:
        return QCoreApplication::translate("Common", "   Párbeszéd ablak");
    }
}

TmsgButtons msgButtonsOrDefault(const TmsgButtons& buttons) {
    // With the default pair, index 0 is "Igen" and index 1 is "Nem".
    return buttons.isEmpty() ? TmsgButtons{QStringLiteral("Igen"), QStringLiteral("Nem")} : buttons;
}

int ShowMsgDialog(const QString& text, int kind, const TmsgButtons& buttons) {
    return ui().messageDialog(text, kind, msgButtonsOrDefault(buttons));
}
