#include "app/KirevoApp.h"
#include "platform/Fonts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KirevoVoz4"));
    // The program ends only through the control panel's close question.
    QApplication::setQuitOnLastWindowClosed(false);
    Fonts::installSubstitutions();

    KirevoApp app;
    app.start();
    return QApplication::exec();
}
