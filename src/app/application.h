#pragma once

#include <QApplication>

// The application object. notify() is the last safety net: whatever an event handler lets
// escape is handed to the error reporter instead of ending the program.
class VelmorApplication : public QApplication {
    Q_OBJECT
public:
    VelmorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
