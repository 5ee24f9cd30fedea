#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "dialogs/MessageBox.h"

// Caches that system libraries keep for the life of the process are no
// leaks of ours; LeakSanitizer reads this list however the test is started.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgstreamer-1.0\n"
           "leak:libdbus-1\n";
}

namespace {

// Gives the whole test program a home of its own before Qt or any library
// reads where the user's files are: configuration written by Qt itself (the
// file dialog's QtProject.conf) or by a test outside SeamedTest lands there.
// The caches of system libraries (fonts, the GStreamer registry) stay where
// they were, so that every test process does not rebuild them.
bool moveHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && !qEnvironmentVariableIsEmpty("HOME"))
        qputenv("XDG_CACHE_HOME", qgetenv("HOME") + "/.cache");
    const QByteArray path = QFile::encodeName(home.path());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_STATE_HOME", path + "/state");
    // Where SeamedTest puts the configuration folder back after each test.
    qputenv("KIREVO_TEST_CONFIG_HOME", path + "/config");
    // No test reaches the desktop's session bus: a program under test would
    // take the user's names on it. The tests that need a bus start their own.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", path);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir home;
    if (!moveHome(home)) {
        std::fputs("no temporary folder for the tests' home\n", stderr);
        return EXIT_FAILURE;
    }
    // Tests never need a display, and a box must never wait for a click.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MessageBox::setTestMode(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
