/*
 * Runs the whole program inside the test and checks what its ticket preview shows. A test chooses
 * a plug-in file in the options dialog, sets route 12 by clicking the panel's buttons and then
 * steps from stop to stop. The plug-in comes first because setting the route already makes the
 * first draw. Results are read in two places: the picture in the preview box, and the values that
 * app->seiriken() keeps from its last drawing call. The clock is fixed by hand, so the expected
 * dates and times are exact.
 */
#include "DarkPixels.h"
#include "Hy3Bytes.h"
#include "PluginFixture.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "app/mdlIniIo.h"
#include "dialogs/KirevoFileDlg.h"
#include "dialogs/MessageBox.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "panel/PicturePane.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "platform/SystemClock.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"
#include "sound/mdlSndAPI.h"
#include "ticket/TicketPainter.h"
#include "ticket/mdlSeiriken.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes the place of real sound output: opening succeeds, but no sound counts as open or playing
// and a length is 0 ms, so the program can run without an audio device.
class SilentDevice : public SoundDevice
{
public:
    void close(const QString &) override { }
    bool open(const QString &, const QString &, SoundType) override { return true; }
    void play(const QString &, bool) override { }
    void stop(const QString &) override { }
    bool isOpen(const QString &) const override { return false; }
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }
};

// The running program with a route of five stops ("停留所n", ticket number
// n) and a ticket plug-in chosen as the options dialog chooses one.
class TicketPreviewTest : public SeamedTest
{
protected:
    // The clock is fixed before the program is built, so a time read during the start is already
    // 08:30:15. The route file can come last, because it is read when a test sets the route.
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)));
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
        app->setExitHandler([] {});
        app->start();
        // Points the program at the temporary folder, where route 12 is found as 12.hy3.
        options().Text2[0]->setText(dir.path());

        // The file starts with its number of stops as a 16-bit value, and one record per stop
        // follows.
        QByteArray route = Hy3Bytes::le16(5);
        for (int n = 1; n <= 5; ++n)
            route += Hy3Bytes::record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {100});
        ASSERT_TRUE(PluginFixture::write(dir.filePath(QStringLiteral("12.hy3")), route));
    }

    // Picks the plug-in with the options dialog's picker and closes it with OK.
    void choosePlugin(const QJsonObject &plugin)
    {
        const QString path = dir.filePath(QStringLiteral("ticket.4SP"));
        ASSERT_TRUE(PluginFixture::write(path, PluginFixture::bytes(plugin)));
        // Answers the file dialog with the path just written, so the click on Command1 picks the
        // plug-in without waiting for a user.
        setKirevoFileDlgHandler([path](QWidget *, qint32, const QString &, const QString &,
                                    const QString &, const QString &) { return path; });
        frmOption &o = options();
        o.show();
        QTest::mouseClick(o.Option1[5], Qt::LeftButton);
        // A click toggles the box, so it is made only when the box is not yet at 1; an
        // unconditional click would switch the preview off if it was on already.
        if (o.chkUseSeiriPrev->value() != 1)
            QTest::mouseClick(o.chkUseSeiriPrev, Qt::LeftButton);
        ASSERT_EQ(o.chkUseSeiriPrev->value(), 1);
        QTest::mouseClick(o.Command1, Qt::LeftButton);
        // No message box and the path in the text field together show that the file was accepted,
        // before the dialog is closed.
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
        ASSERT_EQ(o.txtSeiriPlgDir->text(), path);
        QTest::mouseClick(o.Command4, Qt::LeftButton);
    }

    // Enters route and section on the panel. Buttons 1 and 2 spell route 12, the name of the route
    // file, and button 11 comes between the route and the section. The section picks the stop to
    // start at, so "2" starts at stop 2. It must consist of decimal digits, because each digit's
    // value is the index of the button to click. Command1[1] puts the setting into effect.
    void setRoute(const QString &section = QStringLiteral("2"))
    {
        click(panel().CommandButton1[10]);
        click(panel().CommandButton1[1]);
        click(panel().CommandButton1[2]);
        click(panel().CommandButton1[11]);
        for (const QChar c : section)
            click(panel().CommandButton1[c.digitValue()]);
        click(panel().Command1[1]);
    }

    static void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    }

    frmCtl &panel() { return app->panel(); }
    frmOption &options() { return app->options(); }
    // Returns a reference to the live record, so a use after another step sees the newest call.
    const mdlSeiriken::DrawCall &lastDraw() { return app->seiriken().lastDraw; }

    // Declared before app and therefore destroyed after it: the folder stays until the program is
    // gone.
    QTemporaryDir dir;
    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(TicketPreviewTest, EachRefreshDrawsTheStopsTicket)
{
    choosePlugin(PluginFixture::withBarcode());
    // The preview box already has the plug-in's ticket size, before a route is set.
    EXPECT_EQ(panel().picSeirikenPrev->size(), QSize(200, 90));
    setRoute();
    ASSERT_EQ(app->seiriken().draws, 1);
    EXPECT_EQ(lastDraw().pluginPath, options().txtSeiriPlgDir->text());
    EXPECT_EQ(lastDraw().stopName, QStringLiteral("停留所2"));
    EXPECT_EQ(lastDraw().time, QStringLiteral("08:30:15"));
    EXPECT_EQ(lastDraw().routeNumber, 12);
    EXPECT_EQ(lastDraw().ticketNo, 2);
    EXPECT_EQ(lastDraw().stopNumber, 2);
    // No company has been chosen, which the call carries as -1.
    EXPECT_EQ(lastDraw().companyIndex, -1);

    // The fixture's ticket number stands in the top-right corner.
    const QImage &preview = panel().picSeirikenPrev->image();
    EXPECT_GT(darkPixels(preview, QRect(150, 0, 50, 40)), 40);
    // The empty upper left shows that the dark corner is a number and not a picture that is black
    // throughout.
    EXPECT_EQ(darkPixels(preview, QRect(0, 0, 100, 45)), 0);

    click(panel().Command2[1]);
    EXPECT_EQ(app->seiriken().draws, 2);
    EXPECT_EQ(lastDraw().stopName, QStringLiteral("停留所3"));
    EXPECT_EQ(lastDraw().stopNumber, 3);
}

// The copy is checked by its contents as well as its size, since a blank picture of 200 by 90
// would pass on size alone.
TEST_F(TicketPreviewTest, TheCopyCarriesTheDrawnTicket)
{
    choosePlugin(PluginFixture::withBarcode());
    setRoute();
    panel().MnuHideCopy->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(200, 90));
    EXPECT_GT(darkPixels(copied, QRect(150, 0, 50, 40)), 40);
    EXPECT_GT(darkPixels(copied, QRect(0, 50, 200, 30)), 200); // the barcode
}

TEST_F(TicketPreviewTest, TheDateTakesTheFormOfTheChosenOption)
{
    choosePlugin(PluginFixture::withBarcode());
    options().Label10->setText(QStringLiteral("2023/12/24"));
    // Choices 0 and 1 agree here because the route is set on the day the clock shows; the midnight
    // test tells them apart. Choice 2 prints the text of Label10 as it stands, slashes included.
    const char *dates[] = {"05-01-2024", "05-01-2024", "2023/12/24"};
    for (int i = 0; i < 3; ++i) {
        options().Option4[i]->click();
        setRoute();
        EXPECT_EQ(lastDraw().date, QString::fromLatin1(dates[i])) << "Option4(" << i << ")";
    }
}

TEST_F(TicketPreviewTest, TheRouteSettingDateIsKeptAcrossMidnightOnlyWhenAsked)
{
    choosePlugin(PluginFixture::withBarcode());
    SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 50)));
    options().Option4[1]->click();
    setRoute();
    EXPECT_EQ(lastDraw().date, QStringLiteral("05-01-2024"));

    // The day changes between two steps on the same route. With choice 1 the ticket keeps the date
    // on which the route was set, while its time moves on with the clock.
    SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 2), QTime(0, 0, 5)));
    click(panel().Command2[1]);
    EXPECT_EQ(lastDraw().date, QStringLiteral("05-01-2024"));
    EXPECT_EQ(lastDraw().time, QStringLiteral("00:00:05"));

    // Choice 0 follows the clock. The route has not been set again, so the option alone accounts
    // for the new date.
    options().Option4[0]->click();
    click(panel().Command2[1]);
    EXPECT_EQ(lastDraw().date, QStringLiteral("05-02-2024"));

    // The next route setting takes the new day.
    options().Option4[1]->click();
    setRoute();
    EXPECT_EQ(lastDraw().date, QStringLiteral("05-02-2024"));
}

TEST_F(TicketPreviewTest, WithThePreviewOffARefreshOnlyClears)
{
    choosePlugin(PluginFixture::withBarcode());
    setRoute();
    // Counted from here, so the draw made by setting the route is left out.
    const int draws = app->seiriken().draws;
    options().chkUseSeiriPrev->click();
    ASSERT_EQ(options().chkUseSeiriPrev->value(), 0);
    // Red makes the clearing visible: if the refresh left the picture alone, the pixel at (5, 5)
    // would not be white.
    panel().picSeirikenPrev->image().fill(Qt::red);
    click(panel().Command2[1]);
    EXPECT_EQ(app->seiriken().draws, draws);
    EXPECT_EQ(darkPixels(panel().picSeirikenPrev->image(), QRect(0, 0, 200, 90)), 0);
    EXPECT_EQ(panel().picSeirikenPrev->image().pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(TicketPreviewTest, TheChosenCompanyGoesToTheTicket)
{
    choosePlugin(PluginFixture::withBarcode());
    QComboBox *companies = panel().Combo1;
    ASSERT_EQ(companies->count(), 2);
    EXPECT_EQ(companies->currentIndex(), -1);
    setRoute();
    EXPECT_EQ(lastDraw().companyIndex, -1);
    // The list starts with nothing chosen, so the first key press moves from -1 to 0 and the
    // second to 1.
    QTest::keyClick(companies, Qt::Key_Down);
    QTest::keyClick(companies, Qt::Key_Down);
    ASSERT_EQ(companies->currentIndex(), 1);
    click(panel().Command2[1]);
    EXPECT_EQ(lastDraw().companyIndex, 1);
}

// Having no companies must not stop the drawing: the index stays -1, and the box takes this
// plug-in's own size of 120 by 60.
TEST_F(TicketPreviewTest, APluginWithoutCompaniesLeavesTheListEmptyAndDrawsWithNone)
{
    choosePlugin(PluginFixture::plain());
    EXPECT_EQ(panel().Combo1->count(), 0);
    setRoute();
    EXPECT_EQ(lastDraw().companyIndex, -1);
    EXPECT_EQ(panel().picSeirikenPrev->size(), QSize(120, 60));
}

// What a fresh draw of the plug-in file makes of the last drawing call, on
// the preview's white picture box.
static QImage freshTicket(const QString &pluginPath, const mdlSeiriken::DrawCall &call, QSize size)
{
    // QImage compares the pixel format as well as the pixels, so this image has to be made in the
    // format of the preview.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const TicketPlugin::ReadResult read = TicketPlugin::load(pluginPath);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // an image. If the plug-in cannot be read, the picture stays white.
    EXPECT_TRUE(read.ok()) << read.error.text().toStdString();
    if (read.ok())
        TicketPainter::draw(*read.plugin, image,
            {call.stopName, call.date, call.time, call.routeNumber, call.ticketNo, call.stopNumber,
                call.companyIndex});
    return image;
}

// The painter draws the form once and keeps it: formDraws() stays 1 and formKey() stays the same
// while stop and time change. Comparing each preview with a fresh draw shows that the reuse leaves
// nothing behind from the stop before.
TEST_F(TicketPreviewTest, StepsReuseTheFormAndShowEachStopsTicket)
{
    choosePlugin(PluginFixture::withForm());
    setRoute(QStringLiteral("1"));
    const QString path = options().txtSeiriPlgDir->text();
    const TicketPainter &painter = app->seiriken().painter();
    ASSERT_EQ(painter.formDraws(), 1);
    const qint64 form = painter.formKey();

    // A copy and not a reference, because the picture in the box changes with each step.
    QImage previous = panel().picSeirikenPrev->image();
    for (int stop = 2; stop <= 4; ++stop) {
        // Steps to stops 2, 3 and 4 happen at 08:32, 08:33 and 08:34, so the time differs on each
        // ticket as well as the stop.
        SystemClock::setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(8, 30 + stop, 0)));
        click(panel().Command2[1]);
        ASSERT_EQ(lastDraw().stopNumber, stop);
        const QImage &preview = panel().picSeirikenPrev->image();
        EXPECT_EQ(preview, freshTicket(path, lastDraw(), preview.size())) << "stop " << stop;
        EXPECT_NE(preview, previous) << "stop " << stop;
        EXPECT_EQ(painter.formDraws(), 1) << "stop " << stop;
        EXPECT_EQ(painter.formKey(), form) << "stop " << stop;
        previous = preview;
    }

    // A plug-in file changed on disk brings its own form at the next step,
    // though its size and company stay.
    QJsonObject changed = PluginFixture::withForm();
    QJsonArray items = changed[QStringLiteral("items")].toArray();
    items.removeAt(0); // the frame
    changed[QStringLiteral("items")] = items;
    ASSERT_TRUE(PluginFixture::write(path, PluginFixture::bytes(changed)));
    // This step reaches stop 5, the last of the route. The count of 2 shows that the form already
    // kept was not used for the changed file.
    click(panel().Command2[1]);
    const QImage &preview = panel().picSeirikenPrev->image();
    EXPECT_EQ(preview, freshTicket(path, lastDraw(), preview.size()));
    EXPECT_EQ(painter.formDraws(), 2);
}

TEST_F(TicketPreviewTest, TheTicketNumberAndTheStopNumberTakeTheirOwnPlaces)
{
    // Ticket numbers that are not the stops' numbers, as on a route whose
    // first stops share the first ticket.
    QByteArray route = Hy3Bytes::le16(4);
    // Stop 3 has ticket 5 and stop 4 has ticket 9, so a mix-up of the two numbers shows. On the
    // route from SetUp() both are n and it would not.
    const qint16 tickets[] = {1, 1, 5, 9};
    for (int n = 1; n <= 4; ++n)
        route += Hy3Bytes::record(
            Cp932::encode(QStringLiteral("停留所%1").arg(n)), tickets[n - 1], {100});
    // Replaces the route file that SetUp() wrote.
    ASSERT_TRUE(PluginFixture::write(dir.filePath(QStringLiteral("12.hy3")), route));
    choosePlugin(PluginFixture::withBarcode());
    setRoute(QStringLiteral("3"));
    EXPECT_EQ(lastDraw().ticketNo, 5);
    EXPECT_EQ(lastDraw().stopNumber, 3);
    click(panel().Command2[1]);
    EXPECT_EQ(lastDraw().ticketNo, 9);
    EXPECT_EQ(lastDraw().stopNumber, 4);
}

TEST_F(TicketPreviewTest, AChosenCompanyShowsOnTheTicketAtOnce)
{
    choosePlugin(PluginFixture::withForm());
    QComboBox *companies = panel().Combo1;
    ASSERT_GE(companies->count(), 2);
    // Before a route is set there is no ticket to show.
    QTest::keyClick(companies, Qt::Key_Down);
    EXPECT_EQ(app->seiriken().draws, 0);

    setRoute();
    // Taken before the next choice, so that the extra draw and the changed picture are due to the
    // company alone. The index goes from 0 to 1 while the stop stays 2.
    const int draws = app->seiriken().draws;
    const QImage before = panel().picSeirikenPrev->image();
    QTest::keyClick(companies, Qt::Key_Down);
    ASSERT_EQ(companies->currentIndex(), 1);
    EXPECT_EQ(app->seiriken().draws, draws + 1);
    EXPECT_EQ(lastDraw().companyIndex, 1);
    EXPECT_EQ(lastDraw().stopNumber, 2);
    const QImage &preview = panel().picSeirikenPrev->image();
    EXPECT_EQ(preview, freshTicket(options().txtSeiriPlgDir->text(), lastDraw(), preview.size()));
    EXPECT_NE(preview, before);

    // A cleared board shows no ticket, whatever company is chosen.
    click(panel().Check1);
    ASSERT_TRUE(panel().Check1->isChecked());
    // Read after the board is cleared, so a draw made by that click would not be counted.
    const int cleared = app->seiriken().draws;
    QTest::keyClick(companies, Qt::Key_Up);
    EXPECT_EQ(app->seiriken().draws, cleared);
}

// One company is enough to fill the list and to make the last line in the options dialog say that
// companies can be switched.
TEST_F(TicketPreviewTest, APluginWithOneCompanyOffersIt)
{
    QJsonObject one = PluginFixture::plain();
    one[QStringLiteral("companies")] = QJsonArray {QStringLiteral("丙バス")};
    choosePlugin(one);
    ASSERT_EQ(panel().Combo1->count(), 1);
    EXPECT_EQ(panel().Combo1->itemText(0), QStringLiteral("丙バス"));
    QListWidget *lines = options().List1;
    ASSERT_GT(lines->count(), 0);
    EXPECT_EQ(lines->item(lines->count() - 1)->text(), QStringLiteral("社名切り替え:---> 可能"));
}

TEST_F(TicketPreviewTest, APreviewCheckStoredAsTwoDrawsNothing)
{
    // A settings file may hold any number where a check box's 0 or 1 belongs.
    const QString plugin = dir.filePath(QStringLiteral("ticket.4SP"));
    ASSERT_TRUE(PluginFixture::write(plugin, PluginFixture::bytes(PluginFixture::withBarcode())));
    // The program writes a complete settings file first. Only three values in it are then changed,
    // so the rest is as the program itself stores it.
    app->ini().SaveIni(*app);
    QFile file(SettingsLocation::current().write);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    IniRecords::Settings s = IniRecords::decode(file.readAll()).settings;
    file.close();
    s.folder.Text2[0] = dir.path();
    s.seiriken.chkUseSeiriPrev = 2;
    s.seiriken.txtSeiriPlgDir = plugin;
    ASSERT_TRUE(PluginFixture::write(SettingsLocation::current().write, IniRecords::encode(s)));

    // The second program starts from the edited file. It is built before the first one is
    // destroyed, because the assignment needs its value first, but start() runs when the first is
    // gone.
    app = std::make_unique<KirevoApp>(
        std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
    app->setExitHandler([] {});
    app->start();
    ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
    setRoute();
    // The step button is enabled, so the route was set and the missing draw is due to the stored
    // 2. The preview is on at 1 only, not at any number other than 0.
    ASSERT_TRUE(panel().Command2[1]->isEnabled());
    EXPECT_EQ(app->seiriken().draws, 0);

    // The same once the options dialog holds the value.
    ASSERT_EQ(options().chkUseSeiriPrev->value(), 2);
    click(panel().Command2[1]);
    EXPECT_EQ(app->seiriken().draws, 0);
    EXPECT_EQ(darkPixels(panel().picSeirikenPrev->image(), panel().picSeirikenPrev->rect()), 0);
}
