#include "app/KirevoApp.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KirevoVoz4"));
    // The program ends only through the control panel's close question.
    QApplication::setQuitOnLastWindowClosed(false);
    Fonts::installSubstitutions();

    KirevoApp app;
    // Logging off closes the panel too, and so asks its question and saves.
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &app, [&app](QSessionManager &manager) {
            if (!manager.allowsInteraction())
                return;
            if (!app.confirmShutdown())
                manager.cancel();
            manager.release();
        });
    app.start();
    return QApplication::exec();
}
