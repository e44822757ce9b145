#include "app/demodatabase.h"
#include "app/velmor2.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmor"));
    QStringList problems;
    try {
        Session::instance().loadConfiguration();
        DemoDatabase::ensureOnFirstStart();
    } catch (const AppError& e) {
        problems << QStringLiteral("The demo database could not be created: %1").arg(e.message());
    }
    for (const auto& p : Session::instance().loadConfiguration())
        problems << p.describe();
    Tvelmor2fm main;
    main.showStartupProblems(problems);
    main.show();
    return app.exec();
}
