#include "app/application.h"

#include "common/guard.h"

VelmorApplication::VelmorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("velmor"));
    setApplicationDisplayName(QStringLiteral("Velmor"));
}

bool VelmorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedError(receiver, std::current_exception());
        return false;
    }
}
