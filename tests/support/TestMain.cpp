#include <gtest/gtest.h>

#include <QApplication>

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

int main(int argc, char **argv)
{
    // Tests never need a display, and a box must never wait for a click.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MessageBox::setTestMode(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
