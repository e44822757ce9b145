#include "app/application.h"

#include "common/guard.h"

VelmorApplication::VelmorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("velmor"));
    // No display name: the desktop would add " — <display name>" to every window title, and the
    // main window's title already says what it is and which database it shows.
}

bool VelmorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedError(receiver, std::current_exception());
        return false;
    }
}
