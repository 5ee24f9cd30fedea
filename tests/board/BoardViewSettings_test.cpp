/*
 * Checks that the view's saved state survives a trip through an INI file, and that a bad value
 * there is replaced by its default without failing the read. Both tests write in an inner scope
 * and read through a second QSettings object on the same path.
 */
#include "board/BoardViewSettings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

TEST(BoardViewSettings, WhatIsWrittenReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BoardViewSettings saved;
    saved.factor = 5;
    // Both flags read as false when they are missing or damaged, so true here reveals one that was
    // not written.
    saved.fitWindow = true;
    saved.fullScreen = true;
    saved.screen = QStringLiteral("HDMI-1");
    {
        QSettings file(dir.filePath(QStringLiteral("v.conf")), QSettings::IniFormat);
        saved.write(file);
    }
    const QSettings file(dir.filePath(QStringLiteral("v.conf")), QSettings::IniFormat);
    EXPECT_EQ(BoardViewSettings::read(file), saved);
}

TEST(BoardViewSettings, ADamagedValueTakesItsDefault)
{
    // Factors 0, 9 and -2 are numbers but out of range, and take the same default as text.
    struct
    {
        const char *factor;
        const char *flag;
        int expectedFactor;
        bool expectedFlag;
    } const cases[] = {
        {"3", "true", 3, true},
        {"0", "false", BoardViewSettings::DefaultFactor, false},
        {"9", "yes", BoardViewSettings::DefaultFactor, false},
        {"-2", "1", BoardViewSettings::DefaultFactor, false},
        {"x", "", BoardViewSettings::DefaultFactor, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.factor);
        // A new file for each case keeps values from carrying over.
        const QString path = dir.filePath(QStringLiteral("%1.conf").arg(++n));
        {
            QSettings file(path, QSettings::IniFormat);
            file.setValue(QStringLiteral("BoardView/factor"), QString::fromLatin1(c.factor));
            file.setValue(QStringLiteral("BoardView/fullScreen"), QString::fromLatin1(c.flag));
        }
        const QSettings file(path, QSettings::IniFormat);
        const BoardViewSettings read = BoardViewSettings::read(file);
        EXPECT_EQ(read.factor, c.expectedFactor);
        EXPECT_EQ(read.fullScreen, c.expectedFlag);
        // These two keys are never written here, so this checks missing entries.
        EXPECT_FALSE(read.fitWindow);
        EXPECT_EQ(read.screen, QString());
    }
}
