#include <gtest/gtest.h>

#include <QApplication>

#include "platform/MessageBox.h"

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
