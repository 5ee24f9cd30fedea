/*
 * Tests the web panel's server from outside, with raw HTTP requests, WebSocket clients and clicks
 * in its window, and compares what comes back with the program's own state. With the network
 * allowed, a test first trades the pairing code for a token and then puts the token into the query
 * of later requests. openWs collects what a socket receives in a WsRun, and lastOfType searches
 * that record. The server limits how fast it is asked, so tests that send many requests pause
 * between them unless the limit itself is tested.
 */
#include "WebPanelFixture.h"

#include "board/Form1.h"
#include "remote/WebPanelWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QNetworkInterface>
#include <QSettings>
#include <QSignalSpy>
#include <QWebSocket>

namespace {

// What one WebSocket client has received so far. It lives on the heap because the signal handlers
// keep its address.
struct WsRun
{
    std::unique_ptr<QWebSocket> socket;
    QStringList texts;
    int pictures = 0;
    bool closed = false;
    int closeCode = 0;
};

// Opens a socket and waits up to five seconds until it is closed or has brought both a text and a
// picture. A timeout is not reported: the caller judges by the fields.
std::unique_ptr<WsRun> openWs(quint16 port, const QString &origin, const QString &query)
{
    auto run = std::make_unique<WsRun>();
    run->socket = std::make_unique<QWebSocket>(origin);
    // The handlers hold this plain pointer, which stays good when the unique_ptr is handed to the
    // caller, since the object itself does not move.
    WsRun *r = run.get();
    QObject::connect(r->socket.get(), &QWebSocket::textMessageReceived,
        [r](const QString &t) { r->texts.append(t); });
    QObject::connect(r->socket.get(), &QWebSocket::binaryMessageReceived,
        [r](const QByteArray &) { ++r->pictures; });
    QObject::connect(r->socket.get(), &QWebSocket::disconnected, [r] {
        r->closed = true;
        r->closeCode = r->socket->closeCode();
    });
    r->socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?%2").arg(port).arg(query)));
    (void)QTest::qWaitFor([r] { return r->closed || (!r->texts.isEmpty() && r->pictures > 0); }, 5000);
    return run;
}

// Searches from the newest text back, so that of several states the latest counts. When none
// matches, the empty object comes back, which callers test with isEmpty to wait for a message
// still to come.
QJsonObject lastOfType(const WsRun &run, const char *type)
{
    for (auto it = run.texts.crbegin(); it != run.texts.crend(); ++it) {
        const QJsonObject o = QJsonDocument::fromJson(it->toUtf8()).object();
        if (o.value(QStringLiteral("type")).toString() == QLatin1String(type))
            return o;
    }
    return {};
}

} // namespace

// Every way a request may come from elsewhere than the panel's own page on a
// paired browser is refused, and nothing else than the built-in pages is served.
TEST_F(WebPanelTest, RefusesRequestsThatFailTheirChecks)
{
    startServer(true);
    const QString token = pairToken();
    ASSERT_EQ(token.size(), 32);
    const QByteArray port = QByteArray::number(server().port());
    const QByteArray t = token.toLatin1();
    // Each case holds its request as a function, so that it is sent in the loop below at the
    // loop's pace and not while the table is built.
    struct Case
    {
        const char *name;
        std::function<Answer()> send;
        int status;
    } const cases[] = {
        {"the page", [&] { return get("/", host()); }, 200},
        {"the page by localhost", [&] { return get("/", "localhost:" + port); }, 200},
        {"a foreign host (DNS rebinding)", [&] { return get("/", "evil.example:" + port); }, 403},
        {"another port", [&] { return get("/", "127.0.0.1:1"); }, 403},
        {"no host", [&] { return request("GET / HTTP/1.0\r\n\r\n"); }, 403},
        {"a foreign origin", [&] { return get("/", host(), "Origin: http://evil.example\r\n"); }, 403},
        {"the picture without the token", [&] { return get("/board.png?scale=1", host()); }, 401},
        {"the picture with a wrong token",
            [&] { return get("/board.png?scale=1&token=0123456789abcdef0123456789abcdef", host()); },
            401},
        {"the picture with the token", [&] { return get("/board.png?scale=2&token=" + t, host()); }, 200},
        {"a scale out of range", [&] { return get("/board.png?scale=9&token=" + t, host()); }, 400},
        {"a file of the disk", [&] { return get("/../../../../etc/passwd", host()); }, 404},
        {"a resource path", [&] { return get("/:/web/index.html", host()); }, 404},
        {"pairing from a foreign origin",
            [&] { return post("/pair", R"({"code":"000000"})", "http://evil.example"); }, 403},
        {"pairing without an origin",
            [&] {
                // The two bytes of body match the stated length, so the server has the whole
                // request and the answer turns on the missing origin.
                return request("POST /pair HTTP/1.1\r\nHost: " + host()
                    + "\r\nContent-Length: 2\r\n\r\n{}");
            },
            403},
        {"an oversized body", [&] { return post("/pair", QByteArray(4096, ' '), origin()); }, 413},
        {"another method", [&] { return request("PUT / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"); }, 405},
    };
    for (const Case &c : cases) {
        // The rate limit is its own case.
        QTest::qWait(60);
        EXPECT_EQ(c.send().status, c.status) << c.name;
    }
}

// Follows the code through its life: a wrong guess, the right one, a second use, a restart of the
// server and a row of wrong guesses.
TEST_F(WebPanelTest, PairingCodeBuysATokenOnceAndOnlyItsHashIsKept)
{
    startServer(true);
    const QString code = server().pairingCode();
    ASSERT_EQ(code.size(), 6);
    // The real code might happen to be 000000, and then 000001 serves as the wrong one.
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    EXPECT_EQ(post("/pair", R"({"code":")" + wrong.toLatin1() + R"("})", origin()).status, 403);
    const QString token = pairToken();
    ASSERT_EQ(token.size(), 32);
    // The code is good once.
    EXPECT_NE(server().pairingCode(), code);
    EXPECT_EQ(post("/pair", R"({"code":")" + code.toLatin1() + R"("})", origin()).status, 403);
    // The file is read as raw bytes rather than through load, so that the token would be found
    // under whatever key it was written.
    QFile conf(WebPanelSettings::filePath());
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray stored = conf.readAll();
    EXPECT_FALSE(stored.contains(token.toLatin1()));
    EXPECT_TRUE(stored.contains(WebPanelSettings::hashToken(token.toLatin1()).toLatin1()));
    // A new server, as at the next start, knows the browser by its token.
    WebPanelSettings s = WebPanelSettings::load();
    // These settings come from the file, not made afresh as in startServer, so the start is given
    // what the pairing stored. Only the network and the port are set for the test.
    s.allowNetwork = true;
    s.port = 0;
    ASSERT_EQ(server().start(s), QString());
    EXPECT_EQ(get("/board.png?scale=1&token=" + token.toLatin1(), host()).status, 200);
    // Five wrong codes and the code changes, so that it cannot be guessed.
    const QString before = server().pairingCode();
    for (int i = 0; i < 5; ++i) {
        // Spaced out so that each try is judged as a wrong code and not refused for coming too
        // fast.
        QTest::qWait(60);
        post("/pair", R"({"code":"abcdef"})", origin());
    }
    EXPECT_NE(server().pairingCode(), before);
}

// Sends 80 requests at once for a page that needs no token. At least 40 must be served and at
// least one refused with 429, which leaves the exact limit open.
TEST_F(WebPanelTest, RequestsTooFastAreRefused)
{
    startServer(false);
    // All at once, as a flood comes, rather than one after another.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 80; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, server().port());
        // The socket is not connected yet; Qt keeps the bytes and sends them once it is, so all
        // requests go out together when the event loop runs.
        sockets.back()->write("GET /style.css HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
    }
    QByteArray all;
    (void)QTest::qWaitFor(
        [&] {
            int answered = 0;
            // "HTTP/1.1 200" is twelve bytes, so a socket holding more than twelve has its whole
            // status to read. The comparison adds 1 for such a socket and 0 for others.
            for (auto &s : sockets)
                answered += s->bytesAvailable() > 12;
            return answered == 80;
        },
        10000);
    int ok = 0;
    int refused = 0;
    for (auto &s : sockets) {
        const QByteArray status = s->readAll().mid(9, 3);
        ok += status == "200";
        refused += status == "429";
    }
    EXPECT_GE(ok, 40);
    EXPECT_GT(refused, 0);
    // Rules out a request that got no answer or some third status.
    EXPECT_EQ(ok + refused, 80);
    // A pause of just over a second must be enough for requests to be served again.
    QTest::qWait(1100);
    EXPECT_EQ(get("/style.css", host()).status, 200);
}

TEST_F(WebPanelTest, WebSocketIsCheckedAndCarriesTheActions)
{
    startServer(true);
    const QString token = pairToken();
    const quint16 port = server().port();
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // The token is right here, so the refusal can only come from the origin.
    auto foreign = openWs(port, QStringLiteral("http://evil.example"), QStringLiteral("token=") + token);
    EXPECT_TRUE(foreign->closed);
    EXPECT_TRUE(foreign->texts.isEmpty());
    // Here the origin is right and the token is missing. The code 4401 sets this closing apart
    // from others, and no picture may have gone out before it.
    auto unpaired = openWs(port, origin, QString());
    EXPECT_TRUE(unpaired->closed);
    EXPECT_EQ(unpaired->closeCode, 4401);
    EXPECT_EQ(unpaired->pictures, 0);

    auto ws = openWs(port, origin, QStringLiteral("token=") + token);
    ASSERT_FALSE(ws->closed);
    EXPECT_EQ(lastOfType(*ws, "state").value(QStringLiteral("stop")).toInt(), 1);
    // The reply and the new state are separate messages, so each is waited for on its own and
    // their order does not matter.
    ws->socket->sendTextMessage(QStringLiteral(R"({"action":"forward"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lastOfType(*ws, "reply").isEmpty(); }, 5000));
    EXPECT_TRUE(lastOfType(*ws, "reply").value(QStringLiteral("done")).toBool());
    EXPECT_EQ(actions().state().stop, 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lastOfType(*ws, "state").value(QStringLiteral("stop")).toInt() == 2; }, 5000));
    EXPECT_EQ(lastOfType(*ws, "state").value(QStringLiteral("fares")).toVariant().toStringList(),
        actions().state().fares);

    // A refusal brings the panel's own message; an unknown action does nothing.
    ws->texts.clear();
    // The texts were cleared first; otherwise lastOfType would find the reply to "forward" and the
    // wait would end at once.
    ws->socket->sendTextMessage(QStringLiteral(R"({"action":"saveStill"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lastOfType(*ws, "reply").isEmpty(); }, 5000));
    EXPECT_FALSE(lastOfType(*ws, "reply").value(QStringLiteral("done")).toBool());

    // Too fast: refused with a message, and the program's stop moves no further than allowed.
    ws->texts.clear();
    // All 40 go out without a pause between them. The action is an unknown one, so the stop stays
    // where it is however many get through.
    for (int i = 0; i < 40; ++i)
        ws->socket->sendTextMessage(QStringLiteral(R"({"action":"nothing"})"));
    (void)QTest::qWaitFor([&] { return ws->texts.size() >= 40 || ws->closed; }, 5000);
    EXPECT_TRUE(ws->texts.join(QString()).contains(QStringLiteral("操作が速すぎます。")));

    // Oversized: the socket is closed.
    QTest::qWait(1100);
    // The pause before this lets the rate limit recover, so that the size alone closes the socket.
    ws->socket->sendTextMessage(QString(4096, QLatin1Char('x')));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ws->closed; }, 5000));
}

// Nothing listens beyond loopback unless the network is allowed.
TEST_F(WebPanelTest, ListensOnLoopbackUnlessTheNetworkIsAllowed)
{
    startServer(false);
    ASSERT_FALSE(server().listenAddresses().isEmpty());
    for (const QHostAddress &a : server().listenAddresses())
        EXPECT_TRUE(a.isLoopback()) << a.toString().toStdString();
    EXPECT_TRUE(server().pairingCode().isEmpty());
    // Reached on the machine's own network address, nothing answers.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        // Only the machine's other IPv4 addresses are tried; on a machine with none the loop
        // checks nothing.
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket s;
        s.connectToHost(a, server().port());
        (void)QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState
                || s.state() == QAbstractSocket::UnconnectedState; }, 3000);
        // A refused connection and one still pending after three seconds both pass; only an
        // established one fails.
        EXPECT_NE(s.state(), QAbstractSocket::ConnectedState) << a.toString().toStdString();
    }
    // Started again on the same server object, so the loopback addresses of the first start must
    // be gone from the list.
    startServer(true);
    for (const QHostAddress &a : server().listenAddresses())
        EXPECT_FALSE(a.isLoopback());
    EXPECT_EQ(server().pairingCode().size(), 6);
}

// The board's menu opens the window; its check boxes start the server, show
// the pairing code and the address's QR code, and keep the choices in
// remote.conf, not in the settings file.
TEST_F(WebPanelTest, BoardMenuEntryTurnsTheServerOn)
{
    // hasWebPanel comes first, so that server() is not called when there is no panel yet.
    EXPECT_FALSE(app->hasWebPanel() && server().isListening());
    QAction *entry = app->board().findChild<QAction *>(QStringLiteral("actWebPanel"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_NE(app->webPanelWindow(), nullptr);
    auto *on = app->webPanelWindow()->findChild<QCheckBox *>(QStringLiteral("chkWebOn"));
    auto *network = app->webPanelWindow()->findChild<QCheckBox *>(QStringLiteral("chkWebNetwork"));
    auto *code = app->webPanelWindow()->findChild<QLabel *>(QStringLiteral("lblWebCode"));
    auto *qr = app->webPanelWindow()->findChild<QLabel *>(QStringLiteral("lblWebQr"));
    // Clicks five pixels from the left edge, on the box itself, because the middle of a wide check
    // box can be empty space that does not react.
    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(5, on->height() / 2));
    ASSERT_TRUE(server().isListening());
    EXPECT_TRUE(code->text().isEmpty());
    QTest::mouseClick(network, Qt::LeftButton, {}, QPoint(5, network->height() / 2));
    EXPECT_EQ(code->text(), server().pairingCode());
    EXPECT_EQ(code->text().size(), 6);
    EXPECT_FALSE(qr->pixmap().isNull());
    // Loaded from the file again rather than asked of the server, which shows that the choices
    // were really written.
    const WebPanelSettings s = WebPanelSettings::load();
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.allowNetwork);
    // Switches off by keyboard: Space toggles the check box only while it has the focus.
    on->setFocus();
    QTest::keyClick(on, Qt::Key_Space);
    EXPECT_FALSE(server().isListening());
    EXPECT_FALSE(WebPanelSettings::load().enabled);
}
