#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class WebPanelServer;

// "Web パネル": turns the server on and off, allows the local network, and
// while it is allowed shows the pairing code with the QR code of the
// address, for a phone to open. Not modal: the board goes on meanwhile.
// Its choices go to remote.conf as they are made.
class WebPanelWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WebPanelWindow(WebPanelServer &server, QWidget *parent = nullptr);

    // The QR code of a text, each module a square of `module` pixels with
    // a quiet zone of four modules; a null image when it cannot be made.
    static QImage qrCode(const QString &text, int module);

private:
    void apply();
    void refresh();

    WebPanelServer &m_server;
    QCheckBox *m_on = nullptr;
    QCheckBox *m_network = nullptr;
    QSpinBox *m_port = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_qr = nullptr;
    QPushButton *m_forget = nullptr;
};
