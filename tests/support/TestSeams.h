#pragma once

#include <gtest/gtest.h>

#include <QList>

// Base fixture: message boxes are answered by the test, pauses return at
// once (their lengths are recorded), and nothing of one test leaks into
// the next.
class SeamedTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QList<int> sleeps;
};
