#pragma once

// Debian's Chromium, headless, started by the test and driven over its
// DevTools protocol on a WebSocket, so that the web panel's pages run in a
// real browser. Every wait keeps the caller's event loop running, as the
// program under test lives in the same process.

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <unistd.h>

#include <memory>

class HeadlessChromium
{
public:
    static QString program() { return QStringLiteral("/usr/bin/chromium"); }
    static bool available() { return QFileInfo(program()).isExecutable(); }

    ~HeadlessChromium()
    {
        m_page.reset();
        if (m_process.state() != QProcess::NotRunning) {
            // Asked to close, the browser ends its helpers and is done
            // writing its profile before it exits.
            if (m_browser.socket.state() == QAbstractSocket::ConnectedState) {
                m_browser.socket.sendTextMessage(
                    QStringLiteral(R"({"id":0,"method":"Browser.close"})"));
                m_browser.socket.flush();
            }
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        // A helper may still be writing for a moment.
        (void)QTest::qWaitFor([this] { return m_profile.remove(); }, 5000);
    }

    // Starts the browser and opens a blank page to drive; empty when it
    // runs, else why not.
    QString start()
    {
        if (!m_profile.isValid())
            return QStringLiteral("no temporary folder");
        QStringList args {QStringLiteral("--headless=new"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
            QStringLiteral("--user-data-dir=") + m_profile.path(),
            QStringLiteral("--remote-debugging-port=0")};
        // Chromium refuses to run as root inside its own sandbox.
        if (geteuid() == 0)
            args << QStringLiteral("--no-sandbox");
        args << QStringLiteral("about:blank");
        // Its own complaints (no D-Bus, no GPU) are not the page's.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program(), args);
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("chromium does not start: ") + m_process.errorString();
        // The browser writes its port and its own address once it listens.
        const QString portFile = m_profile.filePath(QStringLiteral("DevToolsActivePort"));
        QStringList lines;
        (void)QTest::qWaitFor(
            [&] {
                QFile f(portFile);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                lines
                    = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                return lines.size() >= 2;
            },
            30000);
        if (lines.size() < 2)
            return QStringLiteral("chromium wrote no DevTools port");
        m_port = lines[0].toInt();
        if (!connectTo(m_browser, QStringLiteral("ws://127.0.0.1:%1%2").arg(m_port).arg(lines[1])))
            return QStringLiteral("no DevTools connection to the browser");
        const QJsonObject target = call(m_browser, QStringLiteral("Target.createTarget"),
            {{QStringLiteral("url"), QStringLiteral("about:blank")}});
        const QString id = target.value(QStringLiteral("targetId")).toString();
        if (id.isEmpty())
            return QStringLiteral("chromium made no page");
        m_page = std::make_unique<Link>();
        if (!connectTo(
                *m_page, QStringLiteral("ws://127.0.0.1:%1/devtools/page/%2").arg(m_port).arg(id)))
            return QStringLiteral("no DevTools connection to the page");
        return {};
    }

    // A command to the page; its result, or an empty object after an error
    // or `timeoutMs` (the error is kept in lastError()).
    QJsonObject call(const QString &method, const QJsonObject &params = {}, int timeoutMs = 10000)
    {
        return call(*m_page, method, params, timeoutMs);
    }

    bool navigate(const QString &url)
    {
        call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
        return waitFor(QStringLiteral("document.readyState === 'complete'"));
    }

    // The value of a script run in the page (JSON values come back whole).
    QJsonValue evaluate(const QString &expression, int timeoutMs = 10000)
    {
        const QJsonObject r = call(QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true},
                {QStringLiteral("awaitPromise"), true}},
            timeoutMs);
        if (r.contains(QStringLiteral("exceptionDetails"))) {
            m_error = QString::fromUtf8(
                QJsonDocument(r.value(QStringLiteral("exceptionDetails")).toObject())
                    .toJson(QJsonDocument::Compact));
            return {};
        }
        return r.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    }

    // Until the script's value is true in the page.
    bool waitFor(const QString &expression, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return evaluate(expression).toBool(); }, timeoutMs);
    }

    QImage screenshot(const QRect &clip)
    {
        const QJsonObject r = call(QStringLiteral("Page.captureScreenshot"),
            {{QStringLiteral("format"), QStringLiteral("png")},
                {QStringLiteral("clip"),
                    QJsonObject {{QStringLiteral("x"), clip.x()}, {QStringLiteral("y"), clip.y()},
                        {QStringLiteral("width"), clip.width()},
                        {QStringLiteral("height"), clip.height()}, {QStringLiteral("scale"), 1}}}});
        return QImage::fromData(
            QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1()), "PNG");
    }

    QString lastError() const { return m_error; }
    // What the page wrote on its console and the errors it threw.
    QStringList console() const { return m_page ? m_page->events : QStringList(); }

private:
    struct Link
    {
        QWebSocket socket;
        int next = 1;
        QHash<int, QJsonObject> answers;
        QStringList events;
        // The wait for one answer, ended as soon as it comes.
        QEventLoop *waiting = nullptr;
        int awaited = 0;
    };

    bool connectTo(Link &link, const QString &url)
    {
        link.socket.setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
        QObject::connect(
            &link.socket, &QWebSocket::textMessageReceived, [&link](const QString &text) {
                const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
                if (o.contains(QStringLiteral("id"))) {
                    const int id = o.value(QStringLiteral("id")).toInt();
                    link.answers.insert(id, o);
                    if (link.waiting && id == link.awaited)
                        link.waiting->quit();
                    return;
                }
                const QString method = o.value(QStringLiteral("method")).toString();
                if (method == QLatin1String("Runtime.exceptionThrown")
                    || method == QLatin1String("Runtime.consoleAPICalled")
                    || method == QLatin1String("Log.entryAdded"))
                    link.events.append(QString::fromUtf8(
                        QJsonDocument(o.value(QStringLiteral("params")).toObject())
                            .toJson(QJsonDocument::Compact)));
            });
        link.socket.open(QUrl(url));
        if (!QTest::qWaitFor(
                [&] { return link.socket.state() == QAbstractSocket::ConnectedState; }, 10000))
            return false;
        if (&link != &m_browser) {
            call(link, QStringLiteral("Runtime.enable"));
            call(link, QStringLiteral("Log.enable"));
            call(link, QStringLiteral("Page.enable"));
        }
        return true;
    }

    QJsonObject call(
        Link &link, const QString &method, const QJsonObject &params = {}, int timeoutMs = 10000)
    {
        const int id = link.next++;
        link.socket.sendTextMessage(QString::fromUtf8(QJsonDocument(
            QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("method"), method},
                {QStringLiteral("params"), params}}).toJson(QJsonDocument::Compact)));
        // An event loop of its own rather than QTest::qWaitFor, whose naps of
        // 10 ms between looks would hold the program's answers back too.
        if (!link.answers.contains(id)) {
            QEventLoop loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            link.waiting = &loop;
            link.awaited = id;
            loop.exec();
            link.waiting = nullptr;
        }
        if (!link.answers.contains(id)) {
            m_error = method + QStringLiteral(": no answer");
            return {};
        }
        const QJsonObject answer = link.answers.take(id);
        if (answer.contains(QStringLiteral("error"))) {
            m_error = method + QStringLiteral(": ")
                + QString::fromUtf8(QJsonDocument(answer.value(QStringLiteral("error")).toObject())
                                        .toJson(QJsonDocument::Compact));
            return {};
        }
        return answer.value(QStringLiteral("result")).toObject();
    }

    QTemporaryDir m_profile;
    QProcess m_process;
    int m_port = 0;
    Link m_browser;
    std::unique_ptr<Link> m_page;
    QString m_error;
};
