/*
 * Checks how a route number leads to its fare and tape files in a folder and how a folder's file
 * names lead back to route numbers. Temporary folders are filled with files, subfolders and FIFOs,
 * then searched, and the paths for writing an import are compared with what the search found. The
 * last test moves the process into such a folder to check an empty folder setting, and its fixture
 * moves it back afterwards.
 */
#include "faredata/RouteFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Makes a folder's entries: "name" a file, "name/" a folder, "name|" a FIFO.
void make(const QDir &dir, const QString &entry)
{
    // The mark at the end is cut off before the entry is made, so "12.hy3/" becomes a folder named
    // 12.hy3.
    if (entry.endsWith(u'/')) {
        ASSERT_TRUE(dir.mkdir(entry.chopped(1)));
    } else if (entry.endsWith(u'|')) {
        // A FIFO exists under the name but is no regular file, and opening one to read would block
        // until a writer comes.
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(entry.chopped(1))).constData(), 0600), 0);
    } else {
        QFile file(dir.filePath(entry));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

} // namespace

// Several cases put names that differ just in case side by side, so the temporary folder must be
// on a case-sensitive file system. Without an exact match the first in character order wins;
// capitals sort before small letters, so 12.HY3 comes before 12.Hy3 and 12.hY3.
TEST(RouteFiles, ARoutesFilesAreFoundWhateverTheCaseOfTheirNamesTheExactOneFirst)
{
    const struct
    {
        const char *why;
        QStringList entries;
        const char *route;
        const char *fare; // the file found, "" for none
        const char *tape;
    } cases[] = {
        {"exact names", names({"12.hy3", "12tp.csv"}), "12", "12.hy3", "12tp.csv"},
        {"copied from another system", names({"12.HY3", "12TP.CSV"}), "12", "12.HY3", "12TP.CSV"},
        {"the exact name beside others", names({"12.HY3", "12.hy3", "12Tp.csv", "12tp.csv"}), "12",
            "12.hy3", "12tp.csv"},
        {"the first by name of several", names({"12.hY3", "12.Hy3", "12.HY3", "12tP.csv", "12TP.csv"}),
            "12", "12.HY3", "12TP.csv"},
        {"another route's files", names({"112.hy3", "12.hy3.bak", "11tp.csv", "012.hy3"}), "12",
            "", ""},
        {"no regular file", names({"12.hy3/", "12tp.csv|", "12.HY3|"}), "12", "", ""},
        {"a FIFO beside a file", names({"12.hy3|", "12.HY3"}), "12", "12.HY3", ""},
        {"leading zeros are another name", names({"012.hy3", "012tp.csv"}), "12", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const QDir dir(temp.path());
        for (const QString &entry : c.entries)
            make(dir, entry);
        const QString route = QString::fromLatin1(c.route);
        // An empty name stands for nothing found and gives an empty path, not the folder's own.
        const auto inFolder = [&](const char *name) {
            return *name ? dir.path() + u'/' + QString::fromUtf8(name) : QString();
        };
        EXPECT_EQ(RouteFiles::findFareFile(dir.path(), route), inFolder(c.fare));
        EXPECT_EQ(RouteFiles::findTapeFile(dir.path(), route), inFolder(c.tape));

        // An import writes what is read, or the file under its own name.
        const RouteFiles::Target fare = RouteFiles::fareFileTarget(dir.path(), route);
        EXPECT_EQ(fare.exists, *c.fare != 0);
        // With no file found, the target is the plain lower-case name in the folder, such as
        // 12.hy3, and exists is false.
        EXPECT_EQ(fare.path, *c.fare ? inFolder(c.fare) : dir.filePath(route + ".hy3"));
        const RouteFiles::Target tape = RouteFiles::tapeFileTarget(dir.path(), route);
        EXPECT_EQ(tape.exists, *c.tape != 0);
        EXPECT_EQ(tape.path, *c.tape ? inFolder(c.tape) : dir.filePath(route + "tp.csv"));
    }
}

TEST(RouteFiles, AFolderGivesTheNumbersThePanelCanEnter)
{
    // One file a folder, so that no other file hides a name read wrongly.
    const struct
    {
        // A problem of nullptr means the name is not a route file's at all, and "" means the
        // number can be entered. In between are names with the right suffix but an unusable
        // number, which still yield a route so that the reason can be told. A lone 0 is a number
        // while 00 is not, and full-width digits are refused.
        const char *name;
        std::set<int> numbers;
        const char *problem; // numberProblem of the name's route
    } cases[] = {
        {"12.hy3", {12}, ""},
        {"5.HY3", {5}, ""},
        {"0.hy3", {0}, ""},
        {"99999.hy3", {99999}, ""},
        {"012.hy3", {}, "先頭に0のある名前は開けません（系統 12 は「12.hy3」を開きます）"},
        {"00.hy3", {}, "先頭に0のある名前は開けません（系統 0 は「0.hy3」を開きます）"},
        {"100000.hy3", {}, "系統番号は5桁までです"},
        {"１２.hy3", {}, "名前が系統番号ではありません（「12.hy3」のように付けます）"},
        {"x.hy3", {}, "名前が系統番号ではありません（「12.hy3」のように付けます）"},
        {"12.hy3.bak", {}, nullptr},
        {"7.name.txt", {}, nullptr},
        {"8tp.csv", {}, nullptr},
        {".hy3", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const std::optional<QString> route = RouteFiles::routeOfFileName(name);
        // Must stop the test on a mismatch, as the text comparison below needs a problem that is
        // not nullptr.
        ASSERT_EQ(route.has_value(), c.problem != nullptr);
        if (route) {
            EXPECT_EQ(RouteFiles::numberProblem(*route), QString::fromUtf8(c.problem));
        }
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        make(QDir(temp.path()), name);
        EXPECT_EQ(RouteFiles::routeNumbers(temp.path()), c.numbers);
    }

    QTemporaryDir temp;
    const QDir dir(temp.path());
    // All together now: 12.hy3 and 12.HY3 give the number 12 once, and 012.hy3 adds nothing.
    for (const char *name :
        {"12.hy3", "12.HY3", "5.HY3", "012.hy3", "7.name.txt", "8tp.csv", "x.hy3", "0.hy3"})
        make(dir, QString::fromLatin1(name));
    make(dir, QStringLiteral("9.hy3/")); // a folder is no fare data
    EXPECT_EQ(RouteFiles::routeNumbers(dir.path()), (std::set<int> {0, 5, 12}));
}

// Runs a test inside its temporary folder. The working folder belongs to the whole process, so it
// must be put back for the tests that follow.
class RouteFilesInWorkingFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir::setCurrent(temp.path()));
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time it is deleted.
    void TearDown() override { QDir::setCurrent(before); }

    // Set when the fixture is built, before SetUp() changes the folder.
    const QString before = QDir::currentPath();
    QTemporaryDir temp;
};

TEST_F(RouteFilesInWorkingFolder, AnEmptyFolderSettingIsTheWorkingFolder)
{
    const QDir dir(temp.path());
    for (const char *name : {"12.HY3", "12tp.CSV", "5.hy3"})
        make(dir, QString::fromLatin1(name));
    EXPECT_EQ(RouteFiles::folderOf({}), QDir::currentPath());
    EXPECT_EQ(RouteFiles::folderOf(QStringLiteral("data")), QStringLiteral("data"));
    // An empty folder gets no separator: "/" in front of 12.hy3 would point to the root of the
    // file system.
    EXPECT_EQ(RouteFiles::withSeparator({}), QString());
    EXPECT_EQ(RouteFiles::withSeparator(QStringLiteral("data")), QStringLiteral("data/"));
    EXPECT_EQ(RouteFiles::withSeparator(QStringLiteral("data/")), QStringLiteral("data/"));

    // Opened relative to the working folder, as route setting opens it.
    EXPECT_EQ(RouteFiles::fareFilePath({}, QStringLiteral("12")), QStringLiteral("12.hy3"));
    EXPECT_EQ(RouteFiles::findFareFile({}, QStringLiteral("12")), QStringLiteral("12.HY3"));
    EXPECT_EQ(RouteFiles::findTapeFile({}, QStringLiteral("12")), QStringLiteral("12tp.CSV"));
    EXPECT_EQ(RouteFiles::routeNumbers({}), (std::set<int> {5, 12}));
    // Written by full path, so that the working folder changing under a
    // dialog cannot send the files elsewhere than where it asked.
    EXPECT_EQ(RouteFiles::fareFileTarget({}, QStringLiteral("12")).path,
        QDir::currentPath() + QStringLiteral("/12.HY3"));
    // Route 5 has no tape file here, so the full path ends in the default name.
    EXPECT_EQ(RouteFiles::tapeFileTarget({}, QStringLiteral("5")).path,
        QDir::currentPath() + QStringLiteral("/5tp.csv"));
}
