/*
 * Starts the desktop program: simple command line questions first, then configuration, language
 * and demo database, then the windows and the event loop. Configuration problems are collected on
 * the way and shown once the main window is up. The language has to be settled before the first
 * window is built.
 */
#include "app/application.h"
#include "app/demodatabase.h"
#include "app/velmor2.h"
#include "common/buildversion.h"
#include "common/guard.h"
#include "common/langoption.h"
#include "common/language.h"
#include "common/qtinteraction.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "framework/tdm.h"
#include "framework/torzs.h"
#include "schema/td.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {
// Answered before the application object exists: they need no display.
bool answeredWithoutWindow(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program name. The first option recognised wins, and the
    // caller then exits with 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmor %s\n", buildVersion());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("usage: velmor [-h|--help] [--version] [--lang hu|en] [Qt options]\n\n"
                       "The desktop program. On the first start it creates the demo database and its\n"
                       "alias DEMO. --lang chooses the language of this run (else the language\n"
                       "setting of velmor.conf, else the system's: Hungarian or English).\n"
                       "Qt's own options are accepted too, such as -platform NAME, -display DISPLAY,\n"
                       "-style NAME, -stylesheet FILE and -reverse.\n"
                       "velmor-cli runs the jobs that need no window.\n",
                       stdout);
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    if (answeredWithoutWindow(argc, argv))
        return 0;
    VelmorApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMOR_APP_ID));
    QtInteraction interaction;
    // Set before the configuration is loaded, so that questions and messages have a place to go
    // from then on.
    setInteraction(&interaction);
    Session& session = Session::instance();
    session.setLoginHandler([](const QString& db, QString& user, QString& password) {
        return ui().login(db, user, password);
    });

    QStringList problems;
    // The language before the first text: the windows are built in it.
    QStringList args = QCoreApplication::arguments();
    const QString languageChoice = language::takeOption(args);
    bool languageKnown = true;
    // Used on two paths: normally right after the configuration is loaded, or in the handler below
    // when loading itself failed.
    auto chooseLanguage = [&] {
        languageKnown = language::chooseForRun(languageChoice, session.settings().language);
    };
    try {
        session.loadConfiguration();
        chooseLanguage();
        DemoDatabase::ensureOnFirstStart();
    } catch (const AppError& e) {
        // An empty current language means the exception came before the choice was made. It is
        // made now, because the message below is translated.
        if (language::current().isEmpty())
            chooseLanguage();
        problems << QCoreApplication::translate("main", "The demo database could not be created: %1")
                        .arg(e.message());
    }
    // The second load reads what the first start has just written, and only its problems are
    // reported.
    for (const auto& p : session.loadConfiguration())
        problems << p.describe();
    if (!languageKnown) {
        std::fputs(qPrintable(QCoreApplication::translate("main", "velmor: --lang takes hu or en\n")),
                   stderr);
        return 2;
    }
    setDefaultTextEncoding(session.settings().textEncoding);

    // The windows and data modules, main window first.
    Tvelmor2fm main;
    Td d;
    Tdm dm;
    RegisterTorzsWindow();
    // The handler refers to the main window, so it can be set only after that window exists.
    setErrorReporter([&main](QObject* sender, std::exception_ptr error) { main.ReportError(sender, error); });

    main.show();
    // A zero timer fires once exec runs the event loop, so the message appears over a window
    // already shown. The list is captured by value.
    if (!problems.isEmpty())
        QTimer::singleShot(0, &main, [problems] {
            ui().error(QCoreApplication::translate("main", "Some configuration lines could not be used:\n") +
                       problems.join(QLatin1Char('\n')));
        });
    return app.exec();
}
