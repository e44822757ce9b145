#include "app/application.h"
#include "app/demodatabase.h"
#include "app/velmor2.h"
#include "common/guard.h"
#include "common/qtinteraction.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "framework/tdm.h"
#include "schema/td.h"

#include <QTimer>

namespace {
// Shows an escaped error until the full error reporter takes over.
void showError(QObject*, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        ui().error(e.kindName() + QStringLiteral(": ") + e.message());
    } catch (const std::exception& e) {
        ui().error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ui().error(QStringLiteral("Ismeretlen hiba történt."));
    }
}
} // namespace

int main(int argc, char** argv) {
    VelmorApplication app(argc, argv);
    QtInteraction interaction;
    setInteraction(&interaction);
    Session& session = Session::instance();
    session.setLoginHandler([](const QString& db, QString& user, QString& password) {
        return ui().login(db, user, password);
    });

    QStringList problems;
    try {
        session.loadConfiguration();
        DemoDatabase::ensureOnFirstStart();
    } catch (const AppError& e) {
        problems << QStringLiteral("The demo database could not be created: %1").arg(e.message());
    }
    for (const auto& p : session.loadConfiguration())
        problems << p.describe();

    // The windows and data modules, main window first.
    Tvelmor2fm main;
    Td d;
    Tdm dm;
    setErrorReporter(showError);

    main.show();
    if (!problems.isEmpty())
        QTimer::singleShot(0, &main, [problems] {
            ui().error(QStringLiteral("Some configuration lines could not be used:\n") + problems.join(QLatin1Char('\n')));
        });
    return app.exec();
}
