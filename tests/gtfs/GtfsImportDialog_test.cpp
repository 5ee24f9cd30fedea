/*
 * Drives the GTFS import dialog as a user would, with key presses and mouse clicks, and checks
 * what it shows and which files it writes. Feeds are built in memory as tables, written to a
 * temporary folder or zip, and read by the dialog while the test waits for the read to end. The
 * import then puts fare and announcement files in two more temporary folders, which the tests read
 * back. File pickers and message boxes are answered through hooks, so a handler or an answer has
 * to be in place before the click that needs it.
 */
#include "GtfsFeedFiles.h"
#include "GtfsFixture.h"
#include "TestSeams.h"

#include "dialogs/KirevoFileDlg.h"
#include "dialogs/MessageBox.h"
#include "faredata/FareFile.h"
#include "faredata/FareKinds.h"
#include "faredata/RouteName.h"
#include "gtfs/GtfsImportDialog.h"
#include "speech/TapeFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <ostream>

// Entries in a failure message as the file would hold them.
static void PrintTo(const TapeEntry &entry, std::ostream *os)
{
    *os << '{' << entry.Text.toStdString() << ", " << entry.StepFlag << ", " << entry.SoundFlag
        << '}';
}

namespace {

using GtfsFixture::table;
using GtfsFixture::Tables;

// Route 10 runs four stops to 祝津 and three stops back; the operator's
// readings come with it.
Tables routeFeed()
{
    // The tables reach the dialog's texts by different ways. P1 has no reading of its own and
    // takes the one of its parent ST1, P2 and P3 are matched by record id, and P4 by the field
    // value 祝津. Fares go by zone pair, so Z1 to Z4 costs 250 and the other pairs listed cost 180.
    // Trips t1 and t2 share their stops and make one pattern of two trips.
    return Tables {
        {QStringLiteral("agency.txt"), table({"agency_id,agency_name", "A1,市営バス"})},
        {QStringLiteral("stops.txt"),
            table({"stop_id,stop_name,parent_station,zone_id", "ST1,中央駅,,",
                "P1,中央駅１番のりば,ST1,Z1", "P2,母恋駅前,,Z2", "P3,港南町２番のりば,,Z3",
                "P4,祝津,,Z4"})},
        {QStringLiteral("routes.txt"),
            table(
                {"route_id,agency_id,route_short_name,route_long_name", "R1,A1,10,中央駅～祝津"})},
        {QStringLiteral("trips.txt"),
            table({"route_id,service_id,trip_id,direction_id,trip_headsign",
                "R1,平日,t1,0,祝津行き", "R1,平日,t2,0,祝津行き", "R1,平日,t3,1,母恋駅前行き"})},
        {QStringLiteral("stop_times.txt"),
            table({"trip_id,stop_id,stop_sequence", "t1,P1,1", "t1,P2,2", "t1,P3,3", "t1,P4,4",
                "t2,P1,1", "t2,P2,2", "t2,P3,3", "t2,P4,4", "t3,P4,1", "t3,P3,2", "t3,P2,3"})},
        {QStringLiteral("fare_attributes.txt"),
            table({"fare_id,price,currency_type", "f180,180,JPY", "f250,250,JPY"})},
        {QStringLiteral("fare_rules.txt"),
            table({"fare_id,origin_id,destination_id", "f180,Z1,Z2", "f180,Z1,Z3", "f250,Z1,Z4",
                "f180,Z2,Z3", "f180,Z2,Z4", "f180,Z3,Z4", "f180,Z4,Z3", "f180,Z4,Z2",
                "f180,Z3,Z2"})},
        {QStringLiteral("translations.txt"),
            table({"table_name,field_name,language,translation,record_id,field_value",
                "stops,stop_name,ja-Hrkt,ちゅうおうえき,ST1,",
                "stops,stop_name,ja-Hrkt,ぼこいえきまえ,P2,",
                "stops,stop_name,ja-Hrkt,こうなんちょう２ばんのりば,P3,",
                "stops,stop_name,ja-Hrkt,しゅくづ,,祝津"})},
    };
}

// A file that can't be opened gives a marker text instead of empty bytes, so a comparison with the
// old contents fails with a telling message and a missing file isn't mistaken for an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces what the file held, since opening for writing truncates it. The function returns void
// because the ASSERT macros leave by a plain return, and that return ends this helper, not the
// test that called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives each test its own folders and a shown dialog. The dialog learns of the folders and the
// board's size through callbacks into this object, so the object has to outlive it.
class GtfsImportDialogTest : public SeamedTest
{
protected:
    // The base class is set up first and both target folders exist before the dialog is made. The
    // callbacks capture this and look the values up when called, which lets a test change boxes
    // after the dialog has been built.
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fares")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tapes")));
        GtfsImportDialog::Context context;
        context.fareFolder = [this] { return fares(); };
        context.tapeFolder = [this] { return tapes(); };
        context.boxCount = [this] { return boxes; };
        dialog = std::make_unique<GtfsImportDialog>(context);
        dialog->show();
    }
    // The picker handler goes first because the tests' handlers capture local variables by
    // reference, and those are gone once the test body has returned. The dialog goes next, while
    // the folders and the box count its callbacks use still exist.
    void TearDown() override
    {
        setKirevoFileDlgHandler({});
        dialog.reset();
        SeamedTest::TearDown();
    }

    QString fares() const { return dir.filePath(QStringLiteral("fares")); }
    QString tapes() const { return dir.filePath(QStringLiteral("tapes")); }

    // Types the feed's path and reads it, as a user who pastes a path does.
    void readTyped(const QString &path)
    {
        // Typed keys are added to the text already in the box, so a second read in the same test
        // needs the old path cleared first.
        dialog->feedPath->clear();
        QTest::keyClicks(dialog->feedPath, path);
        QTest::mouseClick(dialog->readFeed, Qt::LeftButton);
    }

    // Runs the event loop until the read has ended and gives false if that takes more than 30
    // seconds. It also gives true at once when no read is running, so success doesn't prove that
    // one was started.
    bool waitRead()
    {
        return QTest::qWaitFor([this] { return !dialog->isReading(); }, 30000);
    }

    void typeNumber(int number)
    {
        dialog->routeNumber->setFocus();
        // Selecting the old number makes the typed digits replace it. Without this, typing 10 into
        // a box that proposes 1 would mix the two numbers.
        QTest::keyClick(dialog->routeNumber, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->routeNumber, QString::number(number));
    }

    // Declared ahead of the dialog, so it is destroyed after it: members go in reverse order.
    QTemporaryDir dir;
    // The board's size as the dialog sees it. A test that wants another size sets it before
    // reading a feed, as the marks on long patterns are worked out from it.
    int boxes = 32;
    std::unique_ptr<GtfsImportDialog> dialog;
};

} // namespace

// Both ways of opening a feed must end in the same list, stops and files. The two cases run on one
// dialog and one pair of folders, so the second finds the files the first has written.
TEST_F(GtfsImportDialogTest, ImportsTheChosenPatternFromAZipAndFromAFolder)
{
    const Tables feed = routeFeed();
    const QString zip = dir.filePath(QStringLiteral("feed.zip"));
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeZip(zip, feed));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, feed));

    // The zip through the picker, the folder typed.
    setKirevoFileDlgHandler([&](QWidget *, qint32, const QString &filter, const QString &,
                                const QString &, const QString &) {
        EXPECT_TRUE(filter.contains(QStringLiteral("*.zip")));
        return zip;
    });
    const struct
    {
        const char *name;
        // Starts a read and returns without waiting for it; the loop below waits for the end
        // before it looks at the list.
        std::function<void()> open;
        int number; // 10 is taken after the first import
    } cases[] = {
        {"zip", [&] { QTest::mouseClick(dialog->pickZip, Qt::LeftButton); }, 10},
        {"folder", [&] { readTyped(folder); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(waitRead());
        // A failed read leaves the list empty and puts its reason in the status line, so the
        // status is printed with the failure.
        ASSERT_EQ(dialog->routes->topLevelItemCount(), 1) << dialog->status->text().toStdString();
        const QTreeWidgetItem *route = dialog->routes->topLevelItem(0);
        EXPECT_EQ(route->text(0), QStringLiteral("10"));
        EXPECT_EQ(route->text(1), QStringLiteral("中央駅～祝津"));
        EXPECT_EQ(route->text(2), QStringLiteral("市営バス"));
        ASSERT_EQ(route->childCount(), 2);
        const QTreeWidgetItem *outward = route->child(0);
        EXPECT_EQ(outward->text(1), QStringLiteral("祝津行き"));
        EXPECT_EQ(outward->text(3), QStringLiteral("方向 0"));
        EXPECT_EQ(outward->text(GtfsImportDialog::ColStops), QStringLiteral("4"));
        // P1 is called 中央駅１番のりば in the feed, but the end of the line is shown as the station,
        // without the platform.
        EXPECT_EQ(outward->text(GtfsImportDialog::ColEnds), QStringLiteral("中央駅 → 祝津"));
        // t1 and t2 stop at the same four places and count together; t3 runs back and belongs to
        // the other child.
        EXPECT_EQ(outward->text(GtfsImportDialog::ColTrips), QStringLiteral("2"));
        EXPECT_TRUE(outward->text(GtfsImportDialog::ColMark).isEmpty());

        // The first pattern is chosen: its stops, readings and first fares.
        EXPECT_EQ(dialog->routes->currentItem(), outward);
        ASSERT_EQ(dialog->stops->rowCount(), 4);
        EXPECT_EQ(dialog->stops->item(1, 1)->text(), QStringLiteral("母恋駅前"));
        EXPECT_EQ(dialog->stops->item(1, 2)->text(), QStringLiteral("ぼこいえきまえ"));
        // The feed's reading is こうなんちょう２ばんのりば; the part for the platform is left out, as in the
        // name.
        EXPECT_EQ(dialog->stops->item(2, 2)->text(), QStringLiteral("こうなんちょう"));
        // The fare column holds the fare from the first stop. P1 is in Z1 and P2 in Z2, which
        // gives 180; row 3 is P4 in Z4, which gives 250.
        EXPECT_EQ(dialog->stops->item(1, 3)->text(), QStringLiteral("180 円"));
        EXPECT_EQ(dialog->stops->item(3, 3)->text(), QStringLiteral("250 円"));
        // The proposed number is the route's own, 10, while no file uses it. After the first
        // import it is taken, and 1 is proposed instead.
        EXPECT_EQ(dialog->routeNumber->value(), c.number);

        QTest::mouseClick(dialog->importButton, Qt::LeftButton);
        // Nothing is replaced in either case, because the proposed number is free, so no question
        // may appear.
        EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());
        const QString fare = QDir(fares()).filePath(QStringLiteral("%1.hy3").arg(c.number));
        const FareFile::FileResult read = FareFile::readFile(fare);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.data.count, 4);
        EXPECT_EQ(read.data.records.at(3).name, QStringLiteral("祝津"));
        // Record 3 is the fourth stop and index 0 the first boarding stop, so this is the fare
        // from 中央駅 to 祝津.
        EXPECT_EQ(read.data.records.at(3).fares[0], 250);
        EXPECT_EQ(RouteName::read(fare), QStringLiteral("中央駅～祝津"));
        const TapeFile::Result tape = TapeFile::read(
            readAll(QDir(tapes()).filePath(QStringLiteral("%1tp.csv").arg(c.number))));
        ASSERT_TRUE(tape.ok());
        // Four stops give three announcements, since each one names the next stop and nothing is
        // announced for the first. The first entry also says where the bus goes, and the last one
        // calls its stop the terminus.
        ASSERT_EQ(tape.entries.size(), 3);
        EXPECT_EQ(tape.entries.at(0).Text,
            QStringLiteral("このバスは、｜祝津《しゅくづ》行きです。次は、｜母恋駅前《ぼこいえきま"
                           "え》です。"));
        EXPECT_EQ(tape.entries.at(2),
            (TapeEntry {QStringLiteral("次は、終点、｜祝津《しゅくづ》です。"), 1, 2}));
        EXPECT_TRUE(dialog->status->text().contains(
            QStringLiteral("系統 %1 に取り込みました").arg(c.number)))
            << dialog->status->text().toStdString();
    }
}

// In a Qt dialog, Enter in a line edit can also press a default button. The path must be read by
// the key alone, without a picker opening.
TEST_F(GtfsImportDialogTest, EnterInTheFeedsBoxReadsItAndOpensNoPicker)
{
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, routeFeed()));
    int pickers = 0;
    setKirevoFileDlgHandler(
        [&](QWidget *, qint32, const QString &, const QString &, const QString &, const QString &) {
            // The call is counted rather than failed here, so the test can check after the read
            // that the picker stayed shut.
            ++pickers;
            return QString();
        });
    dialog->activateWindow();
    dialog->feedPath->setFocus();
    QTest::keyClicks(dialog->feedPath, folder);
    QTest::keyClick(dialog->feedPath, Qt::Key_Return);
    ASSERT_TRUE(waitRead());
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(dialog->routes->topLevelItemCount(), 1);
}

// Covers both answers to the replace question on the same pair of files: No leaves them untouched,
// then Yes without announcements replaces the fares and leaves the tape.
TEST_F(GtfsImportDialogTest, AsksBeforeReplacingAndNoKeepsTheFiles)
{
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, routeFeed()));
    const QString fare = QDir(fares()).filePath(QStringLiteral("10.hy3"));
    const QString tape = QDir(tapes()).filePath(QStringLiteral("10TP.CSV")); // found in any case
    // These texts are not valid data files, so finding them again later shows that the import
    // didn't write here.
    writeBytes(fare, "old fares");
    writeBytes(tape, "old tape");
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    EXPECT_EQ(dialog->routeNumber->value(), 1); // 10 is taken
    typeNumber(10);
    ASSERT_EQ(dialog->routeNumber->value(), 10);

    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    MessageBox::queueAnswer(MessageBox::No);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown asked = MessageBox::shownBoxes().front();
    EXPECT_EQ(asked.text, QStringLiteral("系統 10 のデータはすでにあります。置き換えますか？"));
    EXPECT_EQ(asked.buttons, MessageBox::Yes | MessageBox::No);
    // With No as the default, an Enter pressed without reading the question keeps the old files.
    EXPECT_EQ(asked.defaultButton, MessageBox::No);
    EXPECT_TRUE(asked.detail.contains(fare));
    EXPECT_TRUE(asked.detail.contains(tape));
    EXPECT_EQ(readAll(fare), "old fares");
    EXPECT_EQ(readAll(tape), "old tape");

    // Without announcements only the fare data file is asked about.
    QTest::mouseClick(dialog->withAnnouncements, Qt::LeftButton);
    // Makes sure that the click really cleared the box; otherwise the next import would write the
    // tape too and the checks below would test something else.
    ASSERT_FALSE(dialog->withAnnouncements->isChecked());
    MessageBox::queueAnswer(MessageBox::Yes);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    // The list of shown boxes grows over the whole test: the first question is still in it, so
    // this one is the second and stands at the back.
    ASSERT_EQ(MessageBox::shownBoxes().size(), 2);
    EXPECT_FALSE(MessageBox::shownBoxes().back().detail.contains(tape));
    EXPECT_EQ(FareFile::readFile(fare).data.count, 4);
    EXPECT_EQ(readAll(tape), "old tape");
    EXPECT_FALSE(QFileInfo::exists(QDir(tapes()).filePath(QStringLiteral("10tp.csv"))));
}

TEST_F(GtfsImportDialogTest, YesReplacesTheFilesItAskedAboutInTheirOwnCase)
{
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, routeFeed()));
    const QString fare = QDir(fares()).filePath(QStringLiteral("10.HY3"));
    const QString tape = QDir(tapes()).filePath(QStringLiteral("10TP.CSV"));
    writeBytes(fare, "old fares");
    writeBytes(tape, "old tape");
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    typeNumber(10);
    ASSERT_TRUE(dialog->withAnnouncements->isChecked());

    MessageBox::queueAnswer(MessageBox::Yes);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    // The text is compared whole, so a further file in the question would fail here. The name file
    // doesn't yet exist and isn't listed, as nothing of it would be lost.
    EXPECT_EQ(MessageBox::shownBoxes().front().detail, fare + u'\n' + tape);
    // The files asked about are the files written: no lower-case twin that
    // the panel would read while the old file stays beside it.
    EXPECT_EQ(FareFile::readFile(fare).data.count, 4);
    EXPECT_EQ(TapeFile::read(readAll(tape)).entries.size(), 3);
    // The name file is new and gets the usual lower-case ending, while the fare file keeps its
    // upper-case one. A second 10.hy3 would show up as a third entry.
    EXPECT_EQ(QDir(fares()).entryList(QDir::Files, QDir::Name),
        (QStringList {QStringLiteral("10.HY3"), QStringLiteral("10.name.txt")}));
    EXPECT_EQ(QDir(tapes()).entryList(QDir::Files), QStringList {QStringLiteral("10TP.CSV")});
    EXPECT_TRUE(dialog->status->text().contains(QStringLiteral("（10.HY3・10TP.CSV）")))
        << dialog->status->text().toStdString();
}

// The import writes up to three files for a route and must replace them together or not at all.
// Each case makes one of the later writes fail and then checks that the fare file still has its
// old bytes.
TEST_F(GtfsImportDialogTest, AFileThatCannotBeWrittenLeavesEveryOldFile)
{
    // The fare data file could be written, the second or third cannot:
    // a folder where the name file or the announcement file goes.
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, routeFeed()));
    const QString fare = QDir(fares()).filePath(QStringLiteral("10.hy3"));
    const QString name = QDir(fares()).filePath(QStringLiteral("10.name.txt"));
    const struct
    {
        const char *name;
        QString failed;
    } cases[] = {
        {"the name file", name},
        {"the announcement file", QDir(tapes()).filePath(QStringLiteral("10tp.csv"))},
    };
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(fare, "old fares");
        // Clears what the case before left behind. In the second case the folder in the name
        // file's place must go, or the import would fail there and the announcement file would not
        // be the one reported.
        QDir(name).removeRecursively();
        QDir(c.failed).removeRecursively();
        // A folder with the file's name blocks the write on any platform and for any user, which a
        // read-only flag would not do for an administrator.
        ASSERT_TRUE(QDir().mkpath(c.failed));
        typeNumber(10);
        ASSERT_TRUE(dialog->withAnnouncements->isChecked());
        // Boxes from the earlier case are still in the list, so the count is taken as a starting
        // point.
        const qsizetype shown = MessageBox::shownBoxes().size();
        MessageBox::queueAnswer(MessageBox::Yes);
        QTest::mouseClick(dialog->importButton, Qt::LeftButton);
        // The import shows two boxes: the question about the old fare file, which takes the queued
        // Yes, and then the report of the failure, which is the last one.
        ASSERT_EQ(MessageBox::shownBoxes().size(), shown + 2);
        const MessageBox::Shown failed = MessageBox::shownBoxes().back();
        EXPECT_TRUE(failed.text.startsWith(
            QStringLiteral("取り込めませんでした。\n%1: 書き込めません: ").arg(c.failed)))
            << failed.text.toStdString();
        EXPECT_TRUE(failed.text.endsWith(QStringLiteral("どのファイルも元のままです")))
            << failed.text.toStdString();
        EXPECT_EQ(readAll(fare), "old fares");
        // Looks for hidden files whose names start with a dot: a failed import must not leave
        // temporary files beside the fare data.
        EXPECT_EQ(QDir(fares()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }
}

TEST_F(GtfsImportDialogTest, AFareAboveThreeDigitsIsSaidAtImport)
{
    Tables tables = routeFeed();
    // Only the trip from Z1 to Z4 uses f250, so one pair of stops is over the limit. The last
    // three digits of 1640 are 640, which the warning has to quote.
    tables[QStringLiteral("fare_attributes.txt")]
        = table({"fare_id,price,currency_type", "f180,180,JPY", "f250,1640,JPY"});
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, tables));
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    typeNumber(10);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    const QString fare = QDir(fares()).filePath(QStringLiteral("10.hy3"));
    EXPECT_EQ(FareFile::readFile(fare).data.count, 4);
    // No file existed for route 10, so there is no replace question and the warning is the single
    // box. It comes in addition to the import, not in place of it: the fare file above has its
    // four records.
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    const MessageBox::Shown said = MessageBox::shownBoxes().front();
    EXPECT_EQ(said.icon, MessageBox::Warning);
    EXPECT_TRUE(said.text.contains(
        QStringLiteral("999 円を超える運賃が 1 区間あり、下 3 けたしか表示されません（中央駅 → "
                       "祝津 の 1640 円は「640」）")))
        << said.text.toStdString();
}

TEST_F(GtfsImportDialogTest, CancelStopsTheReadOfALargeFeed)
{
    Tables feed = routeFeed();
    // Both references stay good while the rows are added, because the two tables are already in
    // the feed and looking them up inserts nothing.
    QByteArray &times = feed[QStringLiteral("stop_times.txt")];
    QByteArray &trips = feed[QStringLiteral("trips.txt")];
    // Adds 20000 trips and 80000 stop times, enough for the read to be still running when the
    // cancel button is clicked.
    for (int t = 0; t < 20000; ++t) {
        const QByteArray id = "x" + QByteArray::number(t);
        trips += "R1,平日," + id + ",0,祝津行き\n";
        // The digit in the stop's id serves as its sequence number: P3 gives 3.
        for (const char *stop : {"P1", "P2", "P3", "P4"})
            times += id + "," + stop + "," + QByteArray::number(stop[1] - '0') + "\n";
    }
    const QString folder = dir.filePath(QStringLiteral("large"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, feed));
    readTyped(folder);
    // Checked straight after the click: if the read had already ended, the cancel button would
    // have nothing to stop.
    ASSERT_TRUE(dialog->isReading());
    EXPECT_TRUE(dialog->cancelRead->isEnabled());
    QTest::mouseClick(dialog->cancelRead, Qt::LeftButton);
    ASSERT_TRUE(waitRead());
    // Lets events that are still queued at the end of the read run, so the status and the buttons
    // are up to date before they are checked.
    QTest::qWait(0);
    EXPECT_EQ(dialog->status->text(), QStringLiteral("large の読み込みを中止しました。"));
    EXPECT_EQ(dialog->routes->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->importButton->isEnabled());
    EXPECT_FALSE(dialog->cancelRead->isEnabled());
    // A cancelled read leaves no half-read feed behind that could be imported.
    EXPECT_EQ(dialog->feed(), nullptr);
}

TEST_F(GtfsImportDialogTest, AFaultyFeedNamesTableLineAndColumn)
{
    Tables feed = routeFeed();
    feed[QStringLiteral("stop_times.txt")]
        = table({"trip_id,stop_id,stop_sequence", "t1,P1,1", "t1,P9,2"});
    const QString folder = dir.filePath(QStringLiteral("faulty"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, feed));
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    QTest::qWait(0);
    EXPECT_EQ(dialog->status->text(),
        QStringLiteral("faulty: stop_times.txt:3: 列 stop_id: stops.txt にない停留所です: \"P9\""));
    EXPECT_EQ(dialog->routes->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->importButton->isEnabled());

    // Reads again with the same dialog, which also shows that a failed read doesn't block the next
    // one and that its message is replaced.
    readTyped(dir.filePath(QStringLiteral("nowhere.zip")));
    ASSERT_TRUE(waitRead());
    QTest::qWait(0);
    EXPECT_EQ(dialog->status->text(), QStringLiteral("nowhere.zip: ありません"));
}

TEST_F(GtfsImportDialogTest, PatternsLongerThanTheBoardAreMarked)
{
    // The dialog already exists, but it asks for the count through its callback, so the change
    // holds for the read that follows. The way out has four stops and is too long for three boxes;
    // the way back has three and just fits.
    boxes = 3;
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, routeFeed()));
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    const QTreeWidgetItem *route = dialog->routes->topLevelItem(0);
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->childCount(), 2);
    EXPECT_EQ(
        route->child(0)->text(GtfsImportDialog::ColMark), GtfsImportDialog::tooLongMark(3, 4));
    EXPECT_TRUE(route->child(1)->text(GtfsImportDialog::ColMark).isEmpty()); // 3 stops

    // Choosing the way back shows its stops.
    dialog->routes->setFocus();
    // The first child is chosen after a read, so one step down reaches the second without opening
    // anything.
    QTest::keyClick(dialog->routes, Qt::Key_Down);
    EXPECT_EQ(dialog->routes->currentItem(), route->child(1));
    ASSERT_EQ(dialog->stops->rowCount(), 3);
    EXPECT_EQ(dialog->stops->item(0, 1)->text(), QStringLiteral("祝津"));
    // On the way back the first stop is P4 and the third P2, so the fare is the one from Z4 to Z2.
    EXPECT_EQ(dialog->stops->item(2, 3)->text(), QStringLiteral("180 円"));
}

// One route per pattern length, each a single trip through that many stops.
Tables longFeed(const std::vector<int> &lengths)
{
    // The lengths must not be empty, as the largest is taken from them, and each may appear once,
    // since it makes up the ids of its route and trip. The routes share their stops: length 33
    // uses S1 to S33.
    QStringList stops {QStringLiteral("stop_id,stop_name")};
    const int most = *std::max_element(lengths.begin(), lengths.end());
    for (int n = 1; n <= most; ++n)
        stops << QStringLiteral("S%1,停留所%1").arg(n);
    QStringList routes {QStringLiteral("route_id,route_short_name,route_long_name")};
    QStringList trips {QStringLiteral("route_id,service_id,trip_id")};
    QStringList times {QStringLiteral("trip_id,stop_id,stop_sequence")};
    QStringList rules {QStringLiteral("fare_id,route_id")};
    for (int length : lengths) {
        // A rule with a route and no zones gives one flat fare of 200 for the whole route, so each
        // pair of stops has a fare however long the pattern is.
        rules << QStringLiteral("f200,R%1").arg(length);
        routes << QStringLiteral("R%1,%1,%1 停留所の路線").arg(length);
        trips << QStringLiteral("R%1,平日,t%1").arg(length);
        for (int n = 1; n <= length; ++n)
            times << QStringLiteral("t%1,S%2,%2").arg(length).arg(n);
    }
    // Ends the last row with a line break too, as the rows of a text table are expected to have.
    const auto join = [](const QStringList &lines) { return (lines.join('\n') + '\n').toUtf8(); };
    return Tables {{QStringLiteral("stops.txt"), join(stops)},
        {QStringLiteral("routes.txt"), join(routes)}, {QStringLiteral("trips.txt"), join(trips)},
        {QStringLiteral("stop_times.txt"), join(times)},
        {QStringLiteral("fare_attributes.txt"),
            join({QStringLiteral("fare_id,price,currency_type"), QStringLiteral("f200,200,JPY")})},
        {QStringLiteral("fare_rules.txt"), join(rules)}};
}

// The lengths sit on the edges of the board models: 32 fits the present board and 33 is the first
// that doesn't, 61 is past 60 and needs 80, 150 fills the largest model and 151 is beyond it.
TEST_F(GtfsImportDialogTest, ALongPatternNamesTheBoardModelThatHoldsIt)
{
    const struct
    {
        int stops;
        const char *mark; // empty when the 32 boxes hold it
    } cases[] = {
        {32, ""},
        {33, "※ 32 コマ超、「40コマ」なら収まる"},
        {61, "※ 32 コマ超、「80コマ」なら収まる"},
        {150, "※ 32 コマ超、「150コマ」なら収まる"},
        {151, "※ 32 コマ超、「150コマ」でも収まらない"},
    };
    std::vector<int> lengths;
    for (const auto &c : cases)
        lengths.push_back(c.stops);
    const QString zip = dir.filePath(QStringLiteral("long.zip"));
    ASSERT_TRUE(GtfsFeedFiles::writeZip(zip, longFeed(lengths)));
    readTyped(zip);
    ASSERT_TRUE(waitRead());
    // One route for each length, so a pattern lost or joined with another is noticed before the
    // marks are compared.
    ASSERT_EQ(dialog->routes->topLevelItemCount(), int(std::size(cases)))
        << dialog->status->text().toStdString();

    // At the window's first size, every mark stands whole inside the list.
    QTest::qWait(0);
    const int visible = dialog->routes->viewport()->width();
    const int left = dialog->routes->columnViewportPosition(GtfsImportDialog::ColMark);
    const int width = dialog->routes->columnWidth(GtfsImportDialog::ColMark);
    // A negative left edge would mean that the column is scrolled out on the left; the next check
    // does the same for the right edge.
    EXPECT_GE(left, 0);
    EXPECT_LE(left + width, visible);
    const QFontMetrics metrics = dialog->routes->fontMetrics();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stops);
        // The short name of each route is its number of stops, so the route is found by that text.
        // The search looks at top-level items, and the pattern with the mark is the child below.
        const QList<QTreeWidgetItem *> found = dialog->routes->findItems(
            QString::number(c.stops), Qt::MatchExactly, GtfsImportDialog::ColRoute);
        ASSERT_EQ(found.size(), 1);
        const QTreeWidgetItem *route = found.front();
        ASSERT_EQ(route->childCount(), 1);
        const QString mark = route->child(0)->text(GtfsImportDialog::ColMark);
        EXPECT_EQ(mark, QString::fromUtf8(c.mark));
        // The text must be narrower than the column, not just as wide, because the cell also needs
        // some margin around it.
        EXPECT_LT(metrics.horizontalAdvance(mark), width) << mark.toStdString();
    }
    EXPECT_EQ(
        dialog->routes->headerItem()->text(GtfsImportDialog::ColMark), QStringLiteral("表示器"));
}

namespace {

// Route 10 with child prices of its fares for two categories, and IC fares
// of Fares v2 at 10 yen off the cash fares.
Tables kindsFeed()
{
    Tables tables = routeFeed();
    // Both categories have prices for the two fares, and nothing in the feed says which of them
    // means children, so the choice is left to the user.
    tables[QStringLiteral("rider_categories.txt")]
        = table({"rider_category_id,rider_category_name", "child,小児", "infant,幼児"});
    tables[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,child,90", "f250,child,130",
            "f180,infant,50", "f250,infant,70"});
    tables[QStringLiteral("fare_media.txt")] = table({"fare_media_id,fare_media_type", "ic,2"});
    tables[QStringLiteral("fare_products.txt")]
        = table({"fare_product_id,fare_media_id,amount,currency", "near,ic,170,JPY",
            "far,ic,240,JPY"});
    tables[QStringLiteral("areas.txt")] = table({"area_id", "A", "B"});
    // The station ST1 stands for its platform P1, which isn't listed itself. P4 alone is in area
    // B, so a ride to or from it costs 240 by IC and a ride within area A costs 170.
    tables[QStringLiteral("stop_areas.txt")]
        = table({"area_id,stop_id", "A,ST1", "A,P2", "A,P3", "B,P4"});
    tables[QStringLiteral("fare_leg_rules.txt")]
        = table({"leg_group_id,from_area_id,to_area_id,fare_product_id", "g,A,A,near",
            "g,A,B,far", "g,B,A,far"});
    return tables;
}

} // namespace

TEST_F(GtfsImportDialogTest, ShowsAndWritesEveryKindWithTheChosenChildsCategory)
{
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, kindsFeed()));
    const QString fare = QDir(fares()).filePath(QStringLiteral("10.hy3"));
    const QString oldChildIc = FareKinds::pathFor(fare, FareKinds::Kind::ChildIc);
    // The feed has no IC fares for children, so the import can't renew this file. Left in place,
    // it would go on giving old fares beside the new ones, and the import has to remove it.
    writeBytes(oldChildIc, "old child IC");
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    ASSERT_EQ(dialog->routes->topLevelItemCount(), 1) << dialog->status->text().toStdString();
    const QTreeWidgetItem *outward = dialog->routes->topLevelItem(0)->child(0);
    EXPECT_EQ(outward->text(GtfsImportDialog::ColKinds), QStringLiteral("現金・IC・小児"));

    // The stop list: a column of first fares per kind.
    auto columnOf = [this](const QString &header) {
        // Finds a kind's column by its heading, so the checks don't depend on the order of the
        // kinds. It gives -1 for a missing kind, which the asserts below catch before the number
        // is used.
        for (int c = 0; c < dialog->stops->columnCount(); ++c) {
            if (dialog->stops->horizontalHeaderItem(c)->text() == header)
                return c;
        }
        return -1;
    };
    // Three kinds have fares here: cash, IC and child. The cash fares stand in the first fare
    // column.
    ASSERT_EQ(dialog->stops->columnCount(), GtfsImportDialog::StopFirstFare + 3);
    const int ic = columnOf(QStringLiteral("IC"));
    const int child = columnOf(QStringLiteral("小児"));
    ASSERT_GE(ic, 0);
    ASSERT_GE(child, 0);
    EXPECT_EQ(dialog->stops->item(3, GtfsImportDialog::StopFirstFare)->text(), QStringLiteral("250 円"));
    EXPECT_EQ(dialog->stops->item(1, ic)->text(), QStringLiteral("170 円"));
    EXPECT_EQ(dialog->stops->item(3, ic)->text(), QStringLiteral("240 円"));
    EXPECT_EQ(dialog->stops->item(3, child)->text(), QStringLiteral("130 円"));

    // Two categories could give children's fares: the box offers both, by keys.
    ASSERT_TRUE(dialog->riderCategory->isVisible());
    EXPECT_EQ(dialog->riderCategory->currentText(), QStringLiteral("小児（child）"));
    dialog->riderCategory->setFocus();
    QTest::keyClick(dialog->riderCategory, Qt::Key_Down);
    ASSERT_EQ(dialog->riderCategory->currentText(), QStringLiteral("幼児（infant）"));
    // The same stop showed 130 for 小児 and shows 70 for 幼児: choosing a category fills the column
    // anew without reading the feed again.
    EXPECT_EQ(dialog->stops->item(3, child)->text(), QStringLiteral("70 円"));
    EXPECT_TRUE(dialog->status->text().contains(QStringLiteral("運賃 現金・IC・小児")))
        << dialog->status->text().toStdString();

    typeNumber(10);
    MessageBox::queueAnswer(MessageBox::Yes);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    // The replace question names the kind file the import removes.
    EXPECT_TRUE(MessageBox::shownBoxes().front().detail.contains(oldChildIc));
    const FareFile::FileResult cash = FareFile::readFile(fare);
    ASSERT_TRUE(cash.ok());
    // The kind files are loaded against the cash records of the same route. The span ends after
    // the stops in use, as count says, and not at the end of the record storage.
    const FareKinds::LoadResult kinds = FareKinds::load(
        fare, std::span<const FareRecord>(cash.data.records.data(), size_t(cash.data.count)));
    EXPECT_TRUE(kinds.warnings.isEmpty());
    ASSERT_TRUE(kinds.tables.has(FareKinds::Kind::Ic));
    ASSERT_TRUE(kinds.tables.has(FareKinds::Kind::ChildCash));
    // fare(1) is the fare from the first stop. The value 70 belongs to 幼児, so the file was written
    // with the category chosen in the box and not with the first one offered.
    EXPECT_EQ(kinds.tables.of(FareKinds::Kind::ChildCash)->at(3).fare(1), 70);
    EXPECT_EQ(kinds.tables.of(FareKinds::Kind::Ic)->at(1).fare(1), 170);
    EXPECT_FALSE(QFileInfo::exists(oldChildIc));
    EXPECT_TRUE(dialog->status->text().contains(QStringLiteral("10.child.hy3")))
        << dialog->status->text().toStdString();
}

// With a single category its prices are taken without asking: the box stays hidden, yet the child
// fares still count among the pattern's kinds.
TEST_F(GtfsImportDialogTest, OneChildsCategoryLeavesNothingToChoose)
{
    Tables tables = kindsFeed();
    // Both tables are replaced together, because the prices refer to the categories by id and a
    // price for the dropped infant would point to nothing.
    tables[QStringLiteral("rider_categories.txt")]
        = table({"rider_category_id,rider_category_name", "child,小児"});
    tables[QStringLiteral("fare_rider_categories.txt")]
        = table({"fare_id,rider_category_id,price", "f180,child,90", "f250,child,130"});
    const QString folder = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, tables));
    readTyped(folder);
    ASSERT_TRUE(waitRead());
    EXPECT_FALSE(dialog->riderCategory->isVisible());
    EXPECT_EQ(dialog->routes->topLevelItem(0)->child(0)->text(GtfsImportDialog::ColKinds),
        QStringLiteral("現金・IC・小児"));
}
