#include "app/application.h"
#include "app/demodatabase.h"
#include "app/velmor2.h"
#include "common/guard.h"
#include "common/qtinteraction.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "schema/td.h"

#include <QTimer>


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
    setDefaultTextEncoding(session.settings().textEncoding);

    // The windows and data modules, main window first.
    Tvelmor2fm main;
    Td d;
    Tdm dm;
    RegisterTorzsWindow();
    setErrorReporter([&main](QObject* sender, std::exception_ptr error) { main.ReportError(sender, error); });

    main.show();
    if (!problems.isEmpty())
        QTimer::singleShot(0, &main, [problems] {
            ui().error(QStringLiteral("Some configuration lines could not be used:\n") + problems.join(QLatin1Char('\n')));
        });
    return app.exec();
}
