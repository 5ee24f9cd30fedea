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
};
