/*
 * Tests the media player interface that lets desktop media keys step through the announcements,
 * over a real D-Bus daemon started for each test. The program and a media control hold separate
 * connections in the same process and thread, so calls are sent asynchronously and the event loop
 * runs until the answer is in. The tests then compare three views of one step: the properties read
 * back, the PropertiesChanged signals collected in PropertiesHeard, and the log of the fake speech
 * engine. Files for route 1 are written first, setRoute() loads them by keypad clicks, and
 * startMediaKeys() publishes the player. Whether the route is set before or after publishing
 * decides which signals are heard.
 */
#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "speech/FakeSpeech.h"

#include "app/KirevoApp.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "remote/MprisPlayer.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The name to which a media control sends its calls. Both MPRIS interfaces below are served at the
// one object path.
const QString service = QStringLiteral("org.mpris.MediaPlayer2.kirevovoz4");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// Every PropertiesChanged the player sends, as a client on the bus hears it.
class PropertiesHeard : public QObject
{
    Q_OBJECT
public:
    // One signal as received: the interface it speaks of and the new values by property name.
    struct Change
    {
        QString interface;
        QVariantMap changed;
    };
    QList<Change> changes;

public slots:
    // The third argument, the names of invalidated properties, is dropped. The parameter types
    // must agree with the SLOT text in SetUp, since that connection is matched by signature at run
    // time.
    void heard(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        changes.append({interface, changed});
    }
};

namespace {

// A session bus of the test's own, the program on one connection to it and
// a media control on another: what the player says goes over a real bus.
class MprisTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        daemon.setProgram(QStringLiteral("dbus-daemon"));
        // The daemon prints its address on standard output, where SetUp reads it. With --nofork it
        // stays the direct child of this QProcess, so terminate() in TearDown reaches the right
        // process.
        daemon.setArguments(
            {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon did not start";
        // The wait runs the event loop, and a full line must be there before it is read; half an
        // address would be useless.
        ASSERT_TRUE(QTest::qWaitFor([this] { return daemon.canReadLine(); }, 10000))
            << "dbus-daemon told no address";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        // Two names give two separate connections, so the daemon treats them as two programs
        // although they share a process.
        appBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("kirevo-mpris-app")));
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("kirevo-mpris-client")));
        ASSERT_TRUE(appBus->isConnected()) << appBus->lastError().message().toStdString();
        ASSERT_TRUE(client->isConnected());
        // Subscribed before the program has taken the service name, so even its first signal is
        // recorded.
        ASSERT_TRUE(client->connect(service, path, properties, QStringLiteral("PropertiesChanged"),
            &heard, SLOT(heard(QString, QVariantMap, QStringList))));

        // The fake engine has to be in place before the program is built. The script member stays
        // linked to it: the tests read its log and change its status while the program runs.
        FakeSpeechEngine::install(script);
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<PlayLogDevice>(plays)));
        app->setExitHandler([] {});
        app->start();
        // Both folder settings lead to the temporary folder, where the route and announcement
        // files are written.
        app->options().Text2[0]->setText(dir.path());
        app->options().Text2[1]->setText(dir.path());
        writeRoute();
    }

    void TearDown() override
    {
        // The program is taken down while its bus still answers, then the connections, then the
        // daemon.
        app.reset();
        appBus.reset();
        client.reset();
        // Resetting the pointers above only drops handles. Qt keeps a named connection open until
        // it is disconnected by name, and the next test wants the same names afresh.
        QDBusConnection::disconnectFromBus(QStringLiteral("kirevo-mpris-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kirevo-mpris-client"));
        daemon.terminate();
        daemon.waitForFinished(5000);
        SeamedTest::TearDown();
    }

    // The file is flushed and closed when f goes out of scope, so the bytes are on disk on return.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Writes 1.hy3 as a 16-bit little-endian count of 4 followed by four records, named 停留所1 to
    // 停留所4 in code page 932.
    void writeRoute()
    {
        QByteArray out = Hy3Bytes::le16(4);
        // The count written above and the number of turns here must agree.
        for (int n = 1; n <= 4; ++n)
            out += Hy3Bytes::record(Cp932::encode(QStringLiteral("停留所%1").arg(n)), n, {n});
        write(QStringLiteral("1.hy3"), out);
    }

    // Announcement list of route 1, the first entry with a reading in ruby.
    void writeAnnouncements()
    {
        // In the first entry the bar opens the base text and the double brackets hold its reading.
        // The engine is handed this markup as it is, while the title shown to a media control has
        // it taken out.
        write(QStringLiteral("1tp.csv"),
            Cp932::encode(QStringLiteral("次は｜母恋駅前《ぼこいえきまえ》です,0,0\n"
                                         "次は停留所3です,0,0\n")));
    }

    // Clicks the keypad as a user would: the route key, 1, the section key, 1, then the set
    // button. Without the last click the digits are only typed in.
    void setRoute()
    {
        frmCtl &p = app->panel();
        for (QPushButton *b :
            {p.CommandButton1[10], p.CommandButton1[1], p.CommandButton1[11], p.CommandButton1[1],
                p.Command1[1]})
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // A call as a media control makes it, without blocking the program's
    // own event loop, which answers it.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        // The call gives up after 5 seconds and the wait after 6, so a missing answer turns up as
        // a D-Bus error reply and not as an unfinished call.
        QDBusPendingCall pending = client->asyncCall(message, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&pending] { return pending.isFinished(); }, 6000))
            << method.toStdString();
        return pending.reply();
    }

    // Reads all properties of one interface in a single call. A reply without arguments, such as
    // an error, gives an empty map after the failed expectation, so callers can go on looking up
    // keys.
    QVariantMap all(const QString &interface)
    {
        const QDBusMessage reply = call(properties, QStringLiteral("GetAll"), {interface});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        // The dictionary arrives in its marshalled form and has to be unpacked with qdbus_cast
        // before its keys can be read.
        return qdbus_cast<QVariantMap>(reply.arguments().first().value<QDBusArgument>());
    }

    // Metadata is a dictionary inside the property dictionary, and this inner one needs unpacking
    // by itself.
    static QVariantMap metadataOf(const QVariant &value)
    {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }

    QVariantMap metadata() { return metadataOf(all(playerInterface).value("Metadata")); }

    // MPRIS gives the track id as an object path and not as a string, so it is taken out as that
    // type. A missing id gives an empty path.
    static QString trackId(const QVariantMap &data)
    {
        return data.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    }

    // The engine's log also holds entries such as "stop"; this picks the spoken texts out of it.
    QStringList spoken() const { return FakeSpeechEngine::spoken(script.log); }

    // Lets anything the program would still send arrive.
    static void settle() { QTest::qWait(150); }

    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> appBus;
    std::unique_ptr<QDBusConnection> client;
    PropertiesHeard heard;
    // Shared with the fake engine, so it is declared before the program and outlives it.
    FakeSpeechEngine::Script script;
    QStringList plays;
    std::unique_ptr<KirevoApp> app;
};

TEST_F(MprisTest, MprisNextAnnounces)
{
    writeAnnouncements();
    setRoute();
    // The route is set before the player is published, so the list is already known at that point
    // and the first signal heard comes from Next.
    app->startMediaKeys(*appBus);
    ASSERT_TRUE(app->hasMediaKeys());
    EXPECT_EQ(all(playerInterface).value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    // This is the path that MPRIS reserves for having no current track.
    EXPECT_EQ(trackId(metadata()), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // Drops what the setup may have logged, so the comparisons below see only what the calls
    // caused.
    script.log.clear();

    const QDBusMessage reply = call(playerInterface, QStringLiteral("Next"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !heard.changes.isEmpty(); }, 5000));
    // The wait above ends at the first signal. This pause gives a surplus second one time to
    // arrive, without which the count of one would prove little.
    settle();

    EXPECT_EQ(spoken(), QStringList {QStringLiteral("次は｜母恋駅前《ぼこいえきまえ》です")});
    EXPECT_EQ(app->tape().GetTapePos(), 1);
    const QVariantMap now = metadata();
    EXPECT_EQ(now.value("xesam:title").toString(), QStringLiteral("次は母恋駅前です"));
    // The track id ends in the position in the list: 1 after the first step, in agreement with
    // GetTapePos().
    EXPECT_EQ(trackId(now), QStringLiteral("/org/kirevovoz4/announcement/1"));
    EXPECT_EQ(all(playerInterface).value("PlaybackStatus").toString(), QStringLiteral("Playing"));

    // One signal for the one step, telling both what changed.
    ASSERT_EQ(heard.changes.size(), 1);
    EXPECT_EQ(heard.changes[0].interface, playerInterface);
    EXPECT_EQ(heard.changes[0].changed.value("PlaybackStatus").toString(), QStringLiteral("Playing"));
    EXPECT_EQ(metadataOf(heard.changes[0].changed.value("Metadata")).value("xesam:title").toString(),
        QStringLiteral("次は母恋駅前です"));
    // The list could be stepped before the call too, so that property did not change and must not
    // be mentioned.
    EXPECT_FALSE(heard.changes[0].changed.contains("CanGoNext"));

    // Stop silences it; only the status changes.
    call(playerInterface, QStringLiteral("Stop"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return heard.changes.size() == 2; }, 5000));
    settle();
    EXPECT_EQ(heard.changes.size(), 2);
    // Comparing the complete key list shows that the metadata is not sent again when only the
    // status changes.
    EXPECT_EQ(heard.changes[1].changed.keys(), QStringList {QStringLiteral("PlaybackStatus")});
    EXPECT_EQ(heard.changes[1].changed.value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(script.log.last(), QStringLiteral("stop"));
    // Stopping keeps the announcement that was current, so a media control can go on showing its
    // title.
    EXPECT_EQ(metadata().value("xesam:title").toString(), QStringLiteral("次は母恋駅前です"));
}

TEST_F(MprisTest, PreviousGoesBackAndTheStatusFallsWhenTheSpeechEnds)
{
    writeAnnouncements();
    setRoute();
    app->startMediaKeys(*appBus);
    ASSERT_TRUE(app->hasMediaKeys());
    script.log.clear();

    call(playerInterface, QStringLiteral("Next"));
    call(playerInterface, QStringLiteral("Next"));
    // Both steps must have taken effect before going back. The second entry's title is the proof,
    // as it appears only at position 2.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return metadata().value("xesam:title") == QStringLiteral("次は停留所3です"); },
        5000));
    call(playerInterface, QStringLiteral("Previous"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->tape().GetTapePos() == 1; }, 5000));
    // Going back is not silent: from position 2 it returns to 1 and speaks that entry again, which
    // makes three texts in all.
    EXPECT_EQ(spoken(),
        QStringList({QStringLiteral("次は｜母恋駅前《ぼこいえきまえ》です"), QStringLiteral("次は停留所3です"),
            QStringLiteral("次は｜母恋駅前《ぼこいえきまえ》です")}));
    EXPECT_EQ(metadata().value("xesam:title").toString(), QStringLiteral("次は母恋駅前です"));
    EXPECT_EQ(all(playerInterface).value("PlaybackStatus").toString(), QStringLiteral("Playing"));

    // The engine falls silent by itself: the player tells so, once.
    const qsizetype before = heard.changes.size();
    // Makes the fake engine report that it no longer speaks. No call tells the player, which has
    // to notice by itself.
    script.status = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return all(playerInterface).value("PlaybackStatus") == QStringLiteral("Stopped"); },
        5000));
    settle();
    ASSERT_EQ(heard.changes.size(), before + 1);
    EXPECT_EQ(heard.changes.last().changed.value("PlaybackStatus").toString(),
        QStringLiteral("Stopped"));
}

TEST_F(MprisTest, WhatTheListCannotDoIsNotOfferedAndDoesNothing)
{
    // Here the player is published with no route set, the opposite order from the tests above, so
    // that the change in what it offers can be heard.
    app->startMediaKeys(*appBus);
    ASSERT_TRUE(app->hasMediaKeys());

    const QVariantMap root = all(rootInterface);
    EXPECT_EQ(root.value("Identity").toString(), QStringLiteral("KirevoVoz4"));
    EXPECT_EQ(root.value("DesktopEntry").toString(), QStringLiteral("kirevovoz4"));
    EXPECT_FALSE(root.value("CanQuit").toBool());
    EXPECT_FALSE(root.value("HasTrackList").toBool());
    // Only the presence of this property is required; its value is left open.
    EXPECT_TRUE(root.contains("CanRaise"));
    EXPECT_TRUE(root.value("SupportedUriSchemes").toStringList().isEmpty());
    EXPECT_TRUE(root.value("SupportedMimeTypes").toStringList().isEmpty());

    // Before a route has its list, the list cannot be stepped.
    QVariantMap player = all(playerInterface);
    EXPECT_FALSE(player.value("CanGoNext").toBool());
    EXPECT_FALSE(player.value("CanGoPrevious").toBool());
    // A media control may send Next even though CanGoNext is false. The call must then pass
    // without anything being spoken.
    call(playerInterface, QStringLiteral("Next"));
    settle();
    EXPECT_TRUE(spoken().isEmpty());

    writeAnnouncements();
    setRoute();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !heard.changes.isEmpty(); }, 5000));
    // Setting the route makes the list steppable, and the player has to announce that without
    // being asked.
    EXPECT_TRUE(heard.changes.last().changed.value("CanGoNext").toBool());
    player = all(playerInterface);
    EXPECT_TRUE(player.value("CanGoNext").toBool());
    EXPECT_TRUE(player.value("CanGoPrevious").toBool());
    EXPECT_TRUE(player.value("CanControl").toBool());
    for (const char *cannot : {"CanPlay", "CanPause", "CanSeek"})
        EXPECT_FALSE(player.value(cannot).toBool()) << cannot;

    // What the list cannot do answers and leaves it as it was.
    script.log.clear();
    // Setting the route has already caused signals, so the requests below are measured against
    // this count and not against zero.
    const qsizetype changes = heard.changes.size();
    struct Request
    {
        const char *method;
        QVariantList args;
    };
    // The argument types are part of the D-Bus signature. Seek and SetPosition take 64-bit
    // integers, and a plain int would be sent as a different type; the track id must likewise be
    // an object path.
    const QList<Request> requests = {{"Play", {}}, {"Pause", {}}, {"PlayPause", {}},
        {"Seek", {QVariant::fromValue(qlonglong(1000000))}},
        {"SetPosition",
            {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/kirevovoz4/announcement/1"))),
                QVariant::fromValue(qlonglong(0))}},
        {"OpenUri", {QStringLiteral("file:///tmp/a.wav")}}};
    for (const Request &r : requests) {
        const QDBusMessage reply = call(playerInterface, QString::fromLatin1(r.method), r.args);
        // An unsupported request gets an ordinary empty answer and not an error, so a media
        // control that tries it does not report a failure.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << r.method << ": " << reply.errorMessage().toStdString();
    }
    settle();
    EXPECT_TRUE(script.log.isEmpty()) << script.log.join('|').toStdString();
    // No announcement was stepped to in this test, so the position is still at the start of the
    // list.
    EXPECT_EQ(app->tape().GetTapePos(), 0);
    EXPECT_EQ(heard.changes.size(), changes);
}

TEST_F(MprisTest, ASecondProgramStaysQuietWhenTheNameIsHeld)
{
    // Another program holds the player's name.
    ASSERT_EQ(client->interface()->registerService(service).value(),
        QDBusConnectionInterface::ServiceRegistered);
    app->startMediaKeys(*appBus);
    EXPECT_FALSE(app->hasMediaKeys());
    // Failing to get the name must also leave no object behind on the connection.
    EXPECT_EQ(appBus->objectRegisteredAt(path), nullptr);
    // MPRIS lets a further instance take the name with a suffix. The loop shows that this program
    // does not do so and stays off the bus names altogether.
    const QStringList names = client->interface()->registeredServiceNames().value();
    for (const QString &name : names)
        EXPECT_FALSE(name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.kirevovoz4.")))
            << name.toStdString();
    EXPECT_EQ(client->interface()->serviceOwner(service).value(), client->baseService());

    // Without a bus there is nothing to take, and nothing is said.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1").arg(dir.filePath(QStringLiteral("no-bus"))),
        QStringLiteral("kirevo-mpris-none"));
    ASSERT_FALSE(none.isConnected());
    // The same call as with a working bus. The connection is asserted to be down first, so the
    // result really comes from having no bus.
    app->startMediaKeys(none);
    EXPECT_FALSE(app->hasMediaKeys());
    QDBusConnection::disconnectFromBus(QStringLiteral("kirevo-mpris-none"));
}

TEST_F(MprisTest, PlayerctlNextAnnouncesTheNextStop)
{
    const QString playerctl = QStandardPaths::findExecutable(QStringLiteral("playerctl"));
    // The tool is optional on a test machine; without it the test is skipped and not failed.
    if (playerctl.isEmpty())
        GTEST_SKIP() << "playerctl is not installed";
    writeAnnouncements();
    setRoute();
    app->startMediaKeys(*appBus);
    ASSERT_TRUE(app->hasMediaKeys());
    script.log.clear();

    // The program answers from its event loop while the tool runs.
    const auto run = [&](const QStringList &args) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Sends the tool to the daemon of this test, so it cannot find a player on the desktop's
        // own bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        tool.setProcessEnvironment(env);
        tool.start(playerctl, QStringList {QStringLiteral("-p"), QStringLiteral("kirevovoz4")} + args);
        EXPECT_TRUE(tool.waitForStarted(5000));
        // QProcess's own blocking wait would stop the event loop that has to answer the tool, and
        // both would wait until the timeout.
        EXPECT_TRUE(QTest::qWaitFor([&tool] { return tool.state() == QProcess::NotRunning; }, 10000));
        const QByteArray out = tool.readAllStandardOutput();
        // Both output streams go into the failure text, because the exit code alone does not tell
        // why the tool gave up.
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString() << out.toStdString();
        return QString::fromUtf8(out).trimmed();
    };
    run({QStringLiteral("next")});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !spoken().isEmpty(); }, 5000));
    EXPECT_EQ(spoken(), QStringList {QStringLiteral("次は｜母恋駅前《ぼこいえきまえ》です")});
    EXPECT_EQ(app->tape().GetTapePos(), 1);
    // Two steps from position 1: forward to the second entry, then back to the first, which is
    // spoken again. With the first call that makes the three texts awaited below.
    run({QStringLiteral("next")});
    run({QStringLiteral("previous")});
    ASSERT_TRUE(QTest::qWaitFor([this] { return spoken().size() == 3; }, 5000));
    EXPECT_EQ(spoken().mid(1),
        QStringList({QStringLiteral("次は停留所3です"), QStringLiteral("次は｜母恋駅前《ぼこいえきまえ》です")}));
    // playerctl's metadata, play and stop skip a player that cannot play;
    // the status it reads.
    EXPECT_EQ(run({QStringLiteral("status")}), QStringLiteral("Playing"));
}

} // namespace

#include "Mpris_test.moc"
