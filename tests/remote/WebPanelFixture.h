/*
 * Starts a whole program on a four-stop route in a temporary folder and lets tests talk to its web
 * panel over hand-made HTTP. SetUp writes the route file, builds the program and waits until the
 * route is set; a test then calls startServer and sends its requests. get and post only put bytes
 * together, while request sends them over a fresh socket and splits the answer into status and
 * body. The helpers reach the panel and the server through app, so they work only between SetUp
 * and TearDown.
 */
#pragma once

#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "speech/FakeSpeech.h"

#include "app/KirevoApp.h"
#include "options/frmOption.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "remote/WebPanelServer.h"
#include "remote/WebPanelSettings.h"
#include "sound/mdlSndAPI.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>

// A program with route 7 of four stops, fares 100 n + k at stop n, and its
// web panel's server; requests are made by hand so that every header is the
// test's to choose.
class WebPanelTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        write(QStringLiteral("7.hy3"), Hy3Bytes::numberedRoute(4));
        FakeSpeechEngine::install(script);
        // The fake speech engine is installed before the program is built, so it is already in
        // place whenever the program first wants one.
        app = std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<PlayLogDevice>(heard)));
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
        app->options().Text2[1]->setText(dir.path());
        // The route is set through a callback, so the wait must keep the event loop turning until
        // it has come.
        bool done = false;
        actions().setRoute(QStringLiteral("7"), 1, [&](const PanelActions::Result &) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
        ASSERT_TRUE(actions().state().routeSet);
    }

    void TearDown() override
    {
        // The program goes first, so that it shuts down while whatever the base class undoes is
        // still in place.
        app.reset();
        SeamedTest::TearDown();
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    PanelActions &actions() { return app->panel().actions(); }
    WebPanelServer &server() { return app->webPanel(); }

    void startServer(bool network)
    {
        WebPanelSettings s;
        s.enabled = true;
        s.allowNetwork = network;
        // Port 0 lets the system pick a free port, which is why host, origin and request ask the
        // server for its port.
        s.port = 0;
        ASSERT_EQ(server().start(s), QString());
    }

    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(app->webPanel().port()); }
    QByteArray origin() const { return "http://" + host(); }

    // One request as bytes on the wire; the status of its answer, or 0 when
    // the server answered nothing.
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };
    Answer request(const QByteArray &bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server().port());
        if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
            return {};
        socket.write(bytes);
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                got += socket.readAll();
                const qsizetype end = got.indexOf("\r\n\r\n");
                if (end < 0)
                    return false;
                const qsizetype at = got.toLower().indexOf("content-length: ");
                // The name with its colon and space is 16 characters: found at 40 with the line
                // ending at 58, the value is the 58 - 40 - 16 = 2 digits from 56. Without the
                // header the body counts as empty.
                const qsizetype length = at < 0 ? 0 : got.mid(at + 16, got.indexOf('\r', at) - at - 16).toLongLong();
                return got.size() >= end + 4 + length;
            },
            5000);
        Answer a;
        // "HTTP/1.1 " is nine characters, so the status is the three after it; an empty answer
        // gives 0.
        a.status = got.mid(9, 3).toInt();
        a.body = got.mid(got.indexOf("\r\n\r\n") + 4);
        return a;
    }
    Answer get(const QByteArray &path, const QByteArray &hostHeader, const QByteArray &extra = {})
    {
        return request("GET " + path + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n" + extra + "\r\n");
    }
    Answer post(const QByteArray &path, const QByteArray &body, const QByteArray &originHeader)
    {
        return request("POST " + path + " HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: " + originHeader
            + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    QString pairToken()
    {
        const Answer a = post("/pair",
            QJsonDocument(QJsonObject {{QStringLiteral("code"), server().pairingCode()}}).toJson(),
            origin());
        return QJsonDocument::fromJson(a.body).object().value(QStringLiteral("token")).toString();
    }

    QTemporaryDir dir;
    QStringList heard;
    FakeSpeechEngine::Script script;
    std::unique_ptr<KirevoApp> app;
};
