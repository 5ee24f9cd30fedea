#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A session bus of the program's own (a test or a benchmark): a dbus-daemon
// that allows everything on a socket in a temporary folder, so that the
// desktop's bus and any program on it are left alone.
class PrivateBus
{
public:
    static PrivateBus &instance()
    {
        static PrivateBus bus;
        return bus;
    }
    QString address;

private:
    PrivateBus()
    {
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\"/>"
            "<allow receive_sender=\"*\"/><allow own=\"*\"/>"
            "</policy></busconfig>\n")
                         .arg(dir.path())
                         .toUtf8());
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config.fileName(),
                QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        if (!daemon.waitForReadyRead(10000))
            return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The program finds it as its desktop's bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    QTemporaryDir dir;
    QProcess daemon;
};

// Another program's connection to the private bus, by its own name.
inline QDBusConnection connection(const QString &name)
{
    return QDBusConnection::connectToBus(PrivateBus::instance().address, name);
}
