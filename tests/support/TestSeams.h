#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QTemporaryDir>

#include <memory>

// Base fixture: message boxes are answered by the test, pauses return at
// once (their lengths are recorded), and nothing of one test leaks into
// the next.
class SeamedTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QList<int> sleeps;
    // The settings file of each test lives here, never beside the test program.
    std::unique_ptr<QTemporaryDir> settingsDir;
    // The user's configuration folder of each test (XDG_CONFIG_HOME): the
    // QSettings files of the board view, the board model, the route list
    // and the voice are the test's own, never the user's or another test's.
    std::unique_ptr<QTemporaryDir> configDir;
};
