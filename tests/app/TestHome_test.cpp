#include "TestSeams.h"

#include "board/BoardModelSettings.h"
#include "board/BoardViewSettings.h"
#include "speech/SpeechVoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

// The home folder of the user running the tests, whatever HOME says now.
QString realHome()
{
    const passwd *user = ::getpwuid(::getuid());
    return user ? QDir(QFile::decodeName(user->pw_dir)).canonicalPath() : QString();
}

// Whether `path` is `folder` or lies in it.
bool isInside(const QString &path, const QString &folder)
{
    const QString p = QDir::cleanPath(path);
    const QString f = QDir::cleanPath(folder);
    return p == f || p.startsWith(f + u'/');
}

class TestHomeTest : public SeamedTest
{ };

} // namespace

TEST_F(TestHomeTest, EveryUserFileOfATestLiesInAConfigurationFolderOfItsOwn)
{
    const QString home = realHome();
    ASSERT_FALSE(home.isEmpty());
    const QString mine = configDir->path();
    const QString files[] = {
        BoardViewSettings::filePath(),
        BoardModelSettings::filePath(),
        SpeechVoice::defaultPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
    };
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(isInside(file, mine));
        EXPECT_FALSE(isInside(file, home));
    }
    // Qt's own files (the file dialog's) are not in the real home either.
    const QString qtOwn = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    EXPECT_FALSE(isInside(QFileInfo(qtOwn).absolutePath(), home)) << qtOwn.toStdString();
    // Nor is the home of a test outside the fixture, or of a program it starts.
    EXPECT_FALSE(isInside(QDir::homePath(), home));
    const QString between = qEnvironmentVariable("KIREVO_TEST_CONFIG_HOME");
    EXPECT_FALSE(between.isEmpty());
    EXPECT_FALSE(isInside(between, home)) << between.toStdString();

    // What one test saves, the next does not find.
    BoardViewSettings view;
    view.factor = 5;
    ASSERT_TRUE(view.save());
    ASSERT_TRUE(QFileInfo::exists(BoardViewSettings::filePath()));
    TearDown();
    SetUp();
    EXPECT_NE(configDir->path(), mine);
    EXPECT_FALSE(QFileInfo::exists(BoardViewSettings::filePath()));
    EXPECT_NE(BoardViewSettings::load().factor, 5);
}
