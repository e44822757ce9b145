#include "common/msg.h"

#include "common/interaction.h"

QString msgCaption(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("   Kérem, döntsön!");
    case 1:
        return QStringLiteral("   Figyelmeztetés");
    case 2:
        return QStringLiteral("   Hiba történt");
    default:
        return QStringLiteral("   Párbeszéd ablak");
    }
}

TmsgButtons msgButtonsOrDefault(const TmsgButtons& buttons) {
    return buttons.isEmpty() ? TmsgButtons{QStringLiteral("Igen"), QStringLiteral("Nem")} : buttons;
}

int ShowMsgDialog(const QString& text, int kind, const TmsgButtons& buttons) {
    return ui().messageDialog(text, kind, msgButtonsOrDefault(buttons));
}
