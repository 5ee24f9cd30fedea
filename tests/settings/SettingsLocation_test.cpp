/*
 * Walks a table through the choice between settings beside the program and in the user's folder;
 * what decides is whether the program's folder can be written and, failing that, whether the
 * user's file exists.
 */
#include <gtest/gtest.h>

#include "settings/SettingsLocation.h"

TEST(SettingsLocationTest, BesideTheProgramWhenItsFolderCanBeWritten)
{
    const QString beside = QStringLiteral("/opt/kv/KirevoVoz4.in4");
    const QString user = QStringLiteral("/home/u/.config/KirevoVoz4/KirevoVoz4.in4");
    using SettingsLocation::Paths;
    struct Case
    {
        const char *what;
        bool writable;
        bool userExists;
        Paths expected;
    } cases[] = {
        {"a build folder", true, false, {beside, beside}},
        {"a build folder, a user's file from before is not read", true, true, {beside, beside}},
        {"installed, first run: a shipped file may be read", false, false, {beside, user}},
        {"installed, later runs", false, true, {user, user}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsLocation::choose(beside, c.writable, user, c.userExists), c.expected)
            << c.what;
}
