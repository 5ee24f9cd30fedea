#pragma once

#include "remote/WebPanelSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class PanelActions;
class QHttpServerRequest;
class QTcpSocket;
class QWebSocket;
class QWidget;

// The web panel: a small HTTP server with a WebSocket, for a phone's or a
// tablet's browser and for a streaming program's browser source. It serves
// only the pages built into the program, shows the board as it is and hands
// the page's buttons to the panel's one way in. It listens on loopback
// unless the network is allowed; then a browser pairs once with the code on
// the screen and keeps a token. Every request and message is checked: the
// Host and Origin (DNS rebinding), the token, the size and the rate.
class WebPanelServer : public QObject
{
    Q_OBJECT
public:
    // Bodies and WebSocket messages are a few words of JSON.
    static constexpr qint64 MaxBodyBytes = 1024;
    static constexpr qint64 MaxMessageBytes = 1024;
    static constexpr int MinScale = 1;
    static constexpr int MaxScale = 8;

    WebPanelServer(PanelActions &actions, QWidget &board, QObject *parent = nullptr);
    ~WebPanelServer() override;

    // Listens as the settings say (port 0: a free one); an empty string when
    // it listens, else why not. Stops first when it runs.
    QString start(const WebPanelSettings &settings);
    void stop();
    bool isListening() const;
    quint16 port() const { return m_port; }
    QList<QHostAddress> listenAddresses() const;
    // Where a phone opens the panel: the first address of the local
    // network when it is allowed, else the loopback address.
    QString address() const;
    // The 6-digit code a browser presents once; empty on loopback alone.
    QString pairingCode() const { return m_code; }
    const WebPanelSettings &settings() const { return m_settings; }
    // Forgets every paired browser.
    void forgetPairings();

    // The board as the overlay shows it: the board's own picture at a whole
    // scale, transparent outside its outline.
    QImage overlayPicture(int scale) const;

signals:
    void pairingCodeChanged(const QString &code);
    void paired();

private:
    struct Client;
    class Http;
    friend class Http;

    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    void takeWebSocket();
    void dropClients();
    void onMessage(Client &client, const QString &text);
    void sendState(Client &client);
    void pushState();
    void pushPictures(bool force);
    void newCode();
    bool hostAllowed(const QByteArray &host) const;
    bool originAllowed(const QByteArray &origin, const QByteArray &host) const;
    bool tokenValid(const QString &token) const;
    bool tokenNeeded() const { return m_settings.allowNetwork; }
    bool takeRequestRate(const QHostAddress &peer);
    QByteArray pair(const QByteArray &body, int &status);

    PanelActions &m_actions;
    QWidget &m_board;
    std::unique_ptr<Http> m_http;
    WebPanelSettings m_settings;
    quint16 m_port = 0;
    QString m_code;
    int m_wrongCodes = 0;
    std::vector<std::unique_ptr<Client>> m_clients;
    // Requests a peer may still make, refilled with time.
    struct Bucket
    {
        double tokens = 0;
        qint64 at = 0;
    };
    QHash<QString, Bucket> m_requestRates;
    QElapsedTimer m_clock;
    // While a browser watches, the board is looked at a few times a second,
    // so that the scrolling stop name moves on the page too.
    QTimer m_frames;
    QImage m_lastFrame;
};
