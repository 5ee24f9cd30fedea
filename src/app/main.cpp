#include "app/FontConfigPreload.h"
#include "app/KirevoApp.h"
#include "platform/Fonts.h"
#include "platform/QtTranslations.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>

int main(int argc, char **argv)
{
    FontConfigPreload fontConfig;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KirevoVoz4"));
    // The program ends only through the control panel's close question.
    QApplication::setQuitOnLastWindowClosed(false);
    QtTranslations::installJapanese(application);
    fontConfig.wait();
    Fonts::installSubstitutions();

    KirevoApp app;
    // Logging off closes the panel too, and so asks its question and saves;
    // a session manager that allows no question gets the settings saved
    // without one.
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &app, [&app](QSessionManager &manager) {
            if (!app.endSession(manager.allowsInteraction()))
                manager.cancel();
            manager.release();
        });
    // Being told to end, Ctrl+C included, is an exit without the question;
    // the settings are written all the same.
    TerminationSignals terminate;
    app.shutDownOn(terminate);
    app.start();
    app.startMediaKeys(QDBusConnection::sessionBus());
    return QApplication::exec();
}
