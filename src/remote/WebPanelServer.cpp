/*
 * Serves the panel to browsers: fixed pages and a board picture over HTTP, live state and commands
 * over WebSockets. Plain requests pass through handle, and WebSocket handshakes through
 * takeWebSocket; both check request rate, host, origin and, where needed, a token that pair hands
 * out for the code on show. An open socket sends JSON to onMessage, which calls PanelActions and
 * replies. In return, stateChanged pushes state and then picture to the clients, while a timer
 * looks for changes in the drawn board. The clients, the stored token hashes and the clock are
 * shared by these paths.
 */
#include "remote/WebPanelServer.h"

#include "panel/PanelActions.h"
#include "record/BoardFrame.h"

#include <QAbstractHttpServer>
#include <QBitmap>
#include <QBuffer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWidget>

#include <algorithm>

// Outside any namespace, as the resource's own initialiser is.
static bool loadPages()
{
    // Registers the compiled-in pages by hand, because a resource linked from a static library may
    // not register itself.
    Q_INIT_RESOURCE(web);
    return true;
}

namespace {

using Status = QHttpServerResponder::StatusCode;

// Requests: a page loads four files; a burst of 40 and 20 a second is far
// above what a person does and far below what floods the program.
constexpr double RequestBurst = 40;
constexpr double RequestsPerSecond = 20;
// Messages of one WebSocket: a person presses a few keys a second.
constexpr double MessageBurst = 20;
constexpr double MessagesPerSecond = 10;
// Refusals past which a WebSocket is closed.
constexpr int MaxRefusedMessages = 20;
constexpr int MaxWrongCodes = 5;
// About 15 looks at the board a second.
constexpr int FrameMs = 66;

// One servable address: the exact URL path, the resource behind it and its Content-Type. A path
// matches as a whole, so "/index.html" is not found although "/" serves that page.
struct Page
{
    const char *path;
    const char *resource;
    const char *type;
};
// The only things served: the program's own pages, never a file of the disk.
constexpr Page Pages[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/overlay", ":/web/overlay.html", "text/html; charset=utf-8"},
    {"/panel.js", ":/web/panel.js", "text/javascript; charset=utf-8"},
    {"/overlay.js", ":/web/overlay.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
    {"/overlay.css", ":/web/overlay.css", "text/css; charset=utf-8"},
};

QByteArray resource(const char *name)
{
    // A function-local static, so the registration runs once, before the first page is opened.
    static const bool loaded = loadPages();
    Q_UNUSED(loaded);
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A token bucket: time refills it at perSecond up to burst, and each accepted event costs one
// token. With 0.5 tokens left, a rate of 20 and 100 ms gone by, it holds 0.5 + 2 = 2.5, accepts,
// and keeps 1.5. Both tokens and at are updated in place, so each bucket needs its own pair.
bool take(double &tokens, qint64 &at, qint64 now, double burst, double perSecond)
{
    tokens = std::min(burst, tokens + double(now - at) * perSecond / 1000.0);
    // Moved on after a refusal too. The refill is already in tokens, fractions included, so
    // leaving the old time would count the same interval twice.
    at = now;
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}

// Quality 80 is zlib's fastest level: the board's flat colours pack well
// even so, and the picture goes out within a frame of the press. (Quality 1
// is the slowest level, which took 25 ms and more for each picture.)
constexpr int PngQuality = 80;

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", PngQuality);
    return bytes;
}

// Writes an address as it stands in a Host header: IPv6 in brackets and without the scope, so
// fe80::1%eth0 becomes [fe80::1]. hostAllowed compares against this form.
QString hostOf(const QHostAddress &a)
{
    QHostAddress plain = a;
    plain.setScopeId({});
    return plain.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + plain.toString() + QLatin1Char(']')
        : plain.toString();
}

// Every answer's common safety: nothing of ours is framed, sniffed or cached.
void send(
    QHttpServerResponder &responder, Status status, const QByteArray &type, const QByteArray &body)
{
    // The status line must precede the headers and the headers the body. Content-Length counts
    // bytes, which is why the body comes as a QByteArray and not as text.
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Content-Security-Policy",
        "default-src 'self'; img-src 'self' blob: data:; connect-src 'self'; "
        "frame-ancestors 'none'");
    responder.writeBody(body);
}

} // namespace

// Ties Qt's HTTP server to its owner and holds no state beyond that reference. makeResponder is
// protected in the base and made public here, because the owner's handle builds its responder from
// the socket.
class WebPanelServer::Http : public QAbstractHttpServer
{
public:
    explicit Http(WebPanelServer &owner)
        : m_owner(owner)
    { }
    using QAbstractHttpServer::makeResponder;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // A WebSocket's handshake is left to the server, which takes it when
        // this answers true and writes nothing; the socket is checked once
        // open. Any other upgrade is cut off.
        if (request.value("upgrade").toLower() == "websocket") {
            // An aborted socket still returns true below, which counts the request as dealt with,
            // so missingHandler does not try to answer on it.
            if (request.url().path() != QLatin1String("/ws"))
                socket->abort();
            return true;
        }
        m_owner.handle(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        m_owner.handle(request, socket);
    }

private:
    WebPanelServer &m_owner;
};

// One open WebSocket. It lives on the heap behind a unique_ptr, so the raw pointers held by the
// signal handlers stay good when the client list grows or shifts.
struct WebPanelServer::Client
{
    std::unique_ptr<QWebSocket> socket;
    int scale = 1; // of the pictures sent to it
    bool pictures = true;
    // Starts full, and with at forms the bucket that onMessage passes to take. A new client's at
    // must be set to the current clock, since 0 would mean the clock's start.
    double tokens = MessageBurst;
    qint64 at = 0;
    // Counts messages refused for speed over the whole connection; accepted ones do not lower it.
    int refused = 0;
};

WebPanelServer::WebPanelServer(PanelActions &actions, QWidget &board, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_board(board)
{
    // Must run before a bucket is used, as the rates are measured in milliseconds on this clock.
    m_clock.start();
    m_frames.setInterval(FrameMs);
    // The timer is only wired here; the first client starts it and it stops with the last. Its
    // ticks send a picture just when the frame has changed, whereas a state change below sends one
    // regardless.
    connect(&m_frames, &QTimer::timeout, this, [this] { pushPictures(false); });
    connect(&m_actions, &PanelActions::stateChanged, this, [this] {
        pushState();
        pushPictures(true);
    });
}

WebPanelServer::~WebPanelServer()
{
    stop();
}

// Returns an empty string on success and a message for the user on failure. Stopping first makes
// it usable for a restart with new settings: old clients, port and pairing code go before the new
// server listens.
QString WebPanelServer::start(const WebPanelSettings &settings)
{
    stop();
    m_settings = settings;
    m_http = std::make_unique<Http>(*this);
    connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this,
        &WebPanelServer::takeWebSocket);
    const QHostAddress first = settings.allowNetwork ? QHostAddress(QHostAddress::Any)
                                                     : QHostAddress(QHostAddress::LocalHost);
    // listen returns the port really taken, or 0 on failure. With a setting of 0 the system picks
    // one, so later code must use m_port and not settings.port.
    m_port = m_http->listen(first, settings.port);
    if (m_port == 0) {
        m_http.reset();
        return QStringLiteral("ポート %1 で待ち受けられません。").arg(settings.port);
    }
    // "localhost" may be reached as ::1 first; it is loopback too.
    if (!settings.allowNetwork)
        m_http->listen(QHostAddress(QHostAddress::LocalHostIPv6), m_port);
    // Only a server open to the network shows a code; otherwise m_code stays empty and pair
    // answers 409.
    if (settings.allowNetwork)
        newCode();
    return {};
}

void WebPanelServer::dropClients()
{
    // Taken out first: a socket that goes says so while it is destroyed.
    std::vector<std::unique_ptr<Client>> clients = std::move(m_clients);
    m_clients.clear();
    // The disconnected handler would look up and release a client that is already being destroyed.
    // The sockets themselves go when the local vector leaves scope.
    for (const auto &c : clients)
        disconnect(c->socket.get(), nullptr, this, nullptr);
    m_frames.stop();
}

// Can be called when nothing is running. Clients are dropped before the server, and listeners hear
// of an empty pairing code only if one was on show.
void WebPanelServer::stop()
{
    dropClients();
    m_http.reset();
    m_port = 0;
    if (!m_code.isEmpty()) {
        m_code.clear();
        emit pairingCodeChanged(m_code);
    }
}

bool WebPanelServer::isListening() const
{
    return m_http != nullptr;
}

QList<QHostAddress> WebPanelServer::listenAddresses() const
{
    QList<QHostAddress> out;
    if (m_http) {
        for (QTcpServer *s : m_http->servers())
            out.append(s->serverAddress());
    }
    return out;
}

// The address to show to the user. With network access it is the first IPv4 address that is
// neither loopback nor link-local; when there is none, or access is local, it falls back to
// 127.0.0.1.
QString WebPanelServer::address() const
{
    if (m_settings.allowNetwork) {
        for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
            if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol
                && !a.isLinkLocal())
                return QStringLiteral("http://%1:%2/").arg(a.toString()).arg(m_port);
        }
    }
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void WebPanelServer::forgetPairings()
{
    m_settings.tokenHashes.clear();
    // Loaded afresh, so that only the hashes change on disk and choices saved elsewhere in the
    // meantime are kept.
    WebPanelSettings stored = WebPanelSettings::load();
    stored.tokenHashes.clear();
    stored.save();
    // While no token is needed, open clients did not get in by one, so they stay.
    if (tokenNeeded())
        dropClients();
}

// Replaces the code and gives the new one a fresh count of wrong tries. The number is padded to
// six digits, so 42 becomes "000042", the length that pair insists on.
void WebPanelServer::newCode()
{
    m_code = QStringLiteral("%1").arg(
        QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    m_wrongCodes = 0;
    emit pairingCodeChanged(m_code);
}

// Takes the Host header as sent, port included. With port 8080, "LOCALHOST:8080" is lowered, loses
// ":8080" and matches "localhost"; "localhost:80" or a bare "localhost" fails at the suffix.
bool WebPanelServer::hostAllowed(const QByteArray &host) const
{
    const QString h = QString::fromLatin1(host).toLower();
    const QString port = QStringLiteral(":%1").arg(m_port);
    if (!h.endsWith(port))
        return false;
    const QString name = h.chopped(port.size());
    if (name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1")
        || name == QLatin1String("[::1]"))
        return true;
    if (!m_settings.allowNetwork)
        return false;
    // A name other than the machine's own addresses may be a rebinding
    // attacker's: only the addresses themselves are taken.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (hostOf(a).toLower() == name)
            return true;
    }
    return false;
}

// The origin must be this very host over plain http, so an empty, "null" or https origin does not
// match. The host is lowered because browsers write the origin in lower case.
bool WebPanelServer::originAllowed(const QByteArray &origin, const QByteArray &host) const
{
    return origin == "http://" + host.toLower();
}

bool WebPanelServer::tokenValid(const QString &token) const
{
    // A token is 16 bytes in hex, hence 32 characters; other lengths are turned away before
    // hashing.
    if (token.size() != 32)
        return false;
    return m_settings.tokenHashes.contains(WebPanelSettings::hashToken(token.toLatin1()));
}

// One bucket for each peer address, shared by HTTP requests and new WebSockets. A new peer starts
// with a full bucket, so its first request passes.
bool WebPanelServer::takeRequestRate(const QHostAddress &peer)
{
    const QString key = peer.toString();
    auto it = m_requestRates.find(key);
    const qint64 now = m_clock.elapsed();
    if (it == m_requestRates.end()) {
        // Peers are few; a flood of new ones is not let grow the table.
        if (m_requestRates.size() > 256)
            m_requestRates.clear();
        // Assigned again because clearing the table makes the old iterator useless.
        it = m_requestRates.insert(key, Bucket {RequestBurst, now});
    }
    return take(it->tokens, it->at, now, RequestBurst, RequestsPerSecond);
}

// Answers one plain request, with the checks in order of growing work: rate, host, origin, size,
// then path. Each refusal returns at once, so exactly one response is written. originAllowed
// relies on the host having been checked, since it only compares the two headers with each other.
void WebPanelServer::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = Http::makeResponder(request, socket);
    const auto refuse = [&](Status status, const char *why) {
        send(responder, status, "text/plain; charset=utf-8", QByteArray(why));
    };
    if (!takeRequestRate(request.remoteAddress()))
        return refuse(Status::TooManyRequests, "too many requests");
    const QByteArray host = request.value("host");
    if (!hostAllowed(host))
        return refuse(Status::Forbidden, "foreign host");
    const QByteArray origin = request.value("origin");
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    // A cross-site form or fetch names its own origin; a request with none
    // is a plain navigation, which may only read a page.
    if ((post || !origin.isEmpty()) && !originAllowed(origin, host))
        return refuse(Status::Forbidden, "foreign origin");
    bool lengthOk = true;
    const QByteArray length = request.value("content-length");
    // The conversion must stand left of the test of lengthOk, which it sets. It returns 0 for text
    // that is not a number, so the size comparison alone would let such a header pass.
    if (!length.isEmpty() && (length.toLongLong(&lengthOk) > MaxBodyBytes || !lengthOk))
        return refuse(Status::PayloadTooLarge, "too large");
    if (request.body().size() > MaxBodyBytes || request.url().toEncoded().size() > 2048)
        return refuse(Status::PayloadTooLarge, "too large");

    const QString path = request.url().path();
    // Pairing is the one thing that can be posted; panel commands go over the WebSocket.
    if (post) {
        if (path != QLatin1String("/pair"))
            return refuse(Status::NotFound, "not found");
        // pair changes this only when it refuses.
        int status = 200;
        const QByteArray reply = pair(request.body(), status);
        return send(responder, Status(status), "application/json", reply);
    }
    if (request.method() != QHttpServerRequest::Method::Get)
        return refuse(Status::MethodNotAllowed, "method not allowed");
    if (path == QLatin1String("/board.png")) {
        const QUrlQuery query(request.url());
        // The pages below need no token, since a browser must load one before it can pair.
        if (tokenNeeded() && !tokenValid(query.queryItemValue(QStringLiteral("token"))))
            return refuse(Status::Unauthorized, "not paired");
        bool ok = false;
        const int scale = query.queryItemValue(QStringLiteral("scale")).toInt(&ok);
        // A bad scale is an error here, whereas takeWebSocket clamps it into range.
        if (!ok || scale < MinScale || scale > MaxScale)
            return refuse(Status::BadRequest, "bad scale");
        return send(responder, Status::Ok, "image/png", png(overlayPicture(scale)));
    }
    for (const Page &page : Pages) {
        if (path == QLatin1String(page.path)) {
            return send(responder, Status::Ok, page.type, resource(page.resource));
        }
    }
    refuse(Status::NotFound, "not found");
}

// Trades the code on show for a token. The reply is JSON in each case: an error with status 409 or
// 403, or the token with status left as the caller set it.
QByteArray WebPanelServer::pair(const QByteArray &body, int &status)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QString code = o.value(QStringLiteral("code")).toString();
    // Checked before the comparison, so that an empty m_code is never treated as a code to match.
    if (!tokenNeeded() || m_code.isEmpty()) {
        status = 409;
        return R"({"error":"ペアリングは不要です。"})";
    }
    if (code.size() != 6 || code != m_code) {
        status = 403;
        // Guessing a million codes five at a time is hopeless.
        if (++m_wrongCodes >= MaxWrongCodes)
            newCode();
        return R"({"error":"ペアリングコードが違います。"})";
    }
    // Four 32-bit words fill the 16 bytes, and toHex doubles them to the 32 characters that
    // tokenValid expects.
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 4);
    const QByteArray token = raw.toHex();
    // Only the hash is kept. The token itself leaves once, in the reply below, and cannot be read
    // back later.
    m_settings.tokenHashes.append(WebPanelSettings::hashToken(token));
    // Only the tokens are the server's to change in the stored choices.
    WebPanelSettings stored = WebPanelSettings::load();
    stored.tokenHashes = m_settings.tokenHashes;
    stored.save();
    // The code is good once.
    newCode();
    emit paired();
    return QJsonDocument(QJsonObject {{QStringLiteral("token"), QString::fromLatin1(token)}})
        .toJson(QJsonDocument::Compact);
}

// Admits waiting WebSockets, and loops because several may be pending by the time the signal is
// handled. Those that fail a check are closed with a reason the page can read; the others become a
// Client with handlers, a first state and a first picture.
void WebPanelServer::takeWebSocket()
{
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = m_http->nextPendingWebSocketConnection();
        if (!ws)
            continue;
        const QNetworkRequest req = ws->request();
        const QByteArray host = req.rawHeader("Host");
        const QUrlQuery query(req.url());
        const auto close = [&](QWebSocketProtocol::CloseCode code, const QString &why) {
            // Kept until the browser has read why, but no longer than a moment.
            QWebSocket *s = ws.release();
            connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
            QTimer::singleShot(2000, s, [s] { s->abort(); });
            s->close(code, why);
        };
        if (!takeRequestRate(ws->peerAddress())) {
            close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("rate"));
            continue;
        }
        if (!hostAllowed(host) || !originAllowed(ws->origin().toLatin1(), host)) {
            close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("origin"));
            continue;
        }
        if (tokenNeeded() && !tokenValid(query.queryItemValue(QStringLiteral("token")))) {
            // 4401: the page asks for the pairing code.
            close(QWebSocketProtocol::CloseCode(4401), QStringLiteral("not paired"));
            continue;
        }
        auto client = std::make_unique<Client>();
        bool ok = false;
        const int scale = query.queryItemValue(QStringLiteral("scale")).toInt(&ok);
        // A missing or unreadable scale gives 1, and a number out of range the nearest limit.
        client->scale = ok ? std::clamp(scale, MinScale, MaxScale) : 1;
        client->at = m_clock.elapsed();
        client->socket = std::move(ws);
        QWebSocket *s = client->socket.get();
        s->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
        s->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
        Client *raw = client.get();
        connect(s, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString &text) { onMessage(*raw, text); });
        // Commands are JSON text, so a binary message ends the connection.
        connect(s, &QWebSocket::binaryMessageReceived, this,
            [s] { s->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
        // Looks the client up by pointer, as its place in the list may have changed. The socket is
        // the sender of this signal and must outlive the handler, so it is released to deleteLater
        // before erase destroys the Client.
        connect(s, &QWebSocket::disconnected, this, [this, raw] {
            auto it = std::find_if(m_clients.begin(), m_clients.end(),
                [raw](const auto &c) { return c.get() == raw; });
            if (it != m_clients.end()) {
                (*it)->socket.release()->deleteLater();
                m_clients.erase(it);
            }
            if (m_clients.empty())
                m_frames.stop();
        });
        m_clients.push_back(std::move(client));
        // After the handshake's answer has gone out, which follows this signal.
        QTimer::singleShot(0, s, [this, raw] {
            // The first picture is sent here because a timer tick sends only a changed frame; a
            // newcomer to a still board would otherwise wait for the next change.
            sendState(*raw);
            raw->socket->sendBinaryMessage(png(overlayPicture(raw->scale)));
        });
        if (!m_frames.isActive())
            m_frames.start();
    }
}

// Runs one command from a browser, such as {"action":"cleared","on":true}. Each path ends in a
// reply that names the action, either from the checks here or from PanelActions through the
// callback.
void WebPanelServer::onMessage(Client &client, const QString &text)
{
    // A reply may come after the client has gone, so the callback holds a QPointer, which turns
    // null with the socket, and not the Client.
    QPointer<QWebSocket> socket = client.socket.get();
    const auto answer = [socket](const QString &action, const PanelActions::Result &r) {
        if (!socket)
            return;
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(
            QJsonObject {{QStringLiteral("type"), QStringLiteral("reply")},
                {QStringLiteral("action"), action}, {QStringLiteral("done"), r.done},
                {QStringLiteral("message"), r.message},
                {QStringLiteral("detail"), r.detail}}).toJson(QJsonDocument::Compact)));
    };
    if (!take(client.tokens, client.at, m_clock.elapsed(), MessageBurst, MessagesPerSecond)) {
        answer(QString(), {false, QStringLiteral("操作が速すぎます。"), {}});
        // The limit is passed, not reached: with 20 allowed, the 21st refusal closes the socket.
        if (++client.refused > MaxRefusedMessages)
            socket->close(QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    // Text that is not a JSON object gives an empty one, so its action is empty and it falls
    // through to the last branch.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString action = o.value(QStringLiteral("action")).toString();
    const QJsonValue on = o.value(QStringLiteral("on"));
    const PanelActions::Reply reply
        = [answer, action](const PanelActions::Result &r) { answer(action, r); };
    // Shared by the on/off actions: takes a pointer to the PanelActions method to call. Only a
    // JSON true or false will do; 1 or "true" is refused and the method is not called.
    const auto flag = [&](auto call) {
        if (!on.isBool())
            return answer(action, {false, QStringLiteral("on がありません。"), {}});
        (m_actions.*call)(on.toBool(), reply);
    };
    if (action == QLatin1String("forward"))
        m_actions.forward(reply);
    else if (action == QLatin1String("back"))
        m_actions.back(reply);
    else if (action == QLatin1String("announcementNext"))
        m_actions.announcementNext(reply);
    else if (action == QLatin1String("announcementBack"))
        m_actions.announcementBack(reply);
    else if (action == QLatin1String("announcementStop"))
        m_actions.announcementStop(reply);
    else if (action == QLatin1String("lateNight"))
        flag(&PanelActions::setLateNight);
    else if (action == QLatin1String("cleared"))
        flag(&PanelActions::setCleared);
    else if (action == QLatin1String("pagesOn"))
        flag(&PanelActions::setPagesOn);
    else if (action == QLatin1String("recording"))
        flag(&PanelActions::setRecording);
    else if (action == QLatin1String("backlight")) {
        // A missing, non-numeric or fractional state becomes -1 and is caught by the range check,
        // where 0 would have passed as a valid choice.
        const int state = o.value(QStringLiteral("state")).toInt(-1);
        if (state < 0 || state > 2)
            return answer(action, {false, QStringLiteral("照明の値が違います。"), {}});
        m_actions.setBacklight(state, reply);
    } else if (action == QLatin1String("setRoute")) {
        const QString route = o.value(QStringLiteral("route")).toString();
        // The default of -1 makes a missing section fail, while 0 is accepted. Routes run from 1
        // to 8 characters.
        const int section = o.value(QStringLiteral("section")).toInt(-1);
        if (route.isEmpty() || route.size() > 8 || section < 0 || section > 99)
            return answer(action, {false, QStringLiteral("路線番号と区間を入れてください。"), {}});
        m_actions.setRoute(route, section, reply);
    } else {
        // The board model and saving a still, which D-Bus offers, are not among the actions above,
        // so they end here like an unknown word.
        answer(action, {false, QStringLiteral("その操作はできません。"), {}});
    }
}

void WebPanelServer::sendState(Client &client)
{
    // One copy for the whole message, so its fields belong to the same moment. Names here are in
    // lower camel case, unlike the D-Bus property names.
    const PanelState s = m_actions.state();
    const QJsonObject o {{QStringLiteral("type"), QStringLiteral("state")},
        {QStringLiteral("route"), s.route}, {QStringLiteral("section"), s.section},
        {QStringLiteral("stop"), s.stop}, {QStringLiteral("stopCount"), s.stopCount},
        {QStringLiteral("stopName"), s.stopName},
        {QStringLiteral("fares"), QJsonArray::fromStringList(s.fares)},
        {QStringLiteral("page"), s.page}, {QStringLiteral("pageCount"), s.pageCount},
        {QStringLiteral("model"), s.model}, {QStringLiteral("pagesOn"), s.pagesOn},
        {QStringLiteral("routeSet"), s.routeSet}, {QStringLiteral("lateNight"), s.lateNight},
        {QStringLiteral("cleared"), s.cleared}, {QStringLiteral("backlight"), s.backlight},
        {QStringLiteral("announcements"), s.announcements},
        {QStringLiteral("recording"), s.recording}};
    client.socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void WebPanelServer::pushState()
{
    // Out at once, ahead of the pictures that are drawn and packed next.
    for (const auto &c : m_clients) {
        sendState(*c);
        c->socket->flush();
    }
}

// The frame is compared at scale 1, before masking, enlarging and packing, so a tick on a still
// board costs one rendering.
void WebPanelServer::pushPictures(bool force)
{
    if (m_clients.empty())
        return;
    const QImage frame = BoardFrame::render(m_board, 1);
    if (!force && frame == m_lastFrame)
        return;
    m_lastFrame = frame;
    // Packs one PNG for each scale in use: clients at 1, 1 and 2 take two encodings, not three.
    QHash<int, QByteArray> encoded;
    for (const auto &c : m_clients) {
        auto it = encoded.find(c->scale);
        if (it == encoded.end())
            it = encoded.insert(c->scale, png(overlayPicture(c->scale)));
        c->socket->sendBinaryMessage(*it);
    }
}

// Draws the board with transparency outside its mask and enlarges it. A widget without a mask
// counts as its full rectangle, which skips the clipping.
QImage WebPanelServer::overlayPicture(int scale) const
{
    QImage picture = BoardFrame::render(m_board, 1).convertToFormat(QImage::Format_ARGB32);
    // Outside the board's rounded outline the overlay shows what is behind it.
    const QRegion outline = m_board.mask().isEmpty() ? QRegion(m_board.rect()) : m_board.mask();
    if (outline != QRegion(m_board.rect())) {
        QImage clear(picture.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is cleared before the clipped drawing leaves
        // the corners untouched.
        clear.fill(Qt::transparent);
        QPainter p(&clear);
        p.setClipRegion(outline);
        p.drawImage(0, 0, picture);
        p.end();
        picture = clear;
    }
    // Enlarged last, because the mask is measured in the board's own pixels.
    return BoardFrame::enlarge(picture, scale);
}
