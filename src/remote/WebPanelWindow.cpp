/*
 * Shows the web panel's switches and state, and builds the QR code of its address. A change of a
 * checkbox, or of the port while the server listens, goes through apply, which starts or stops the
 * server, saves the choices and ends in refresh. refresh rebuilds the labels, the QR code and the
 * button from the server's present state, and also runs when the server announces a new pairing
 * code. The server is held by reference and must outlive the window.
 */
#include "remote/WebPanelWindow.h"

#include "remote/WebPanelServer.h"
#include "remote/WebPanelSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <qrencode.h>

#include <memory>

// libqrencode picks the symbol's size itself, as version 0 asks for the smallest that fits. The
// result is a square of width by width bytes, row after row, and each dark one is painted as a
// block on white. A text that cannot be encoded gives a null image.
QImage WebPanelWindow::qrCode(const QString &text, int module)
{
    const QByteArray bytes = text.toUtf8();
    // The library allocates the code, so it must go back through QRcode_free; the deleter does
    // that on each way out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    const int quiet = 4;
    // The quiet zone counts on both sides: a code 25 modules wide at 4 pixels a module gives (25 +
    // 8) * 4 = 132 pixels.
    const int side = (code->width + 2 * quiet) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte says the module is dark.
            if (code->data[y * code->width + x] & 1)
                p.fillRect((x + quiet) * module, (y + quiet) * module, module, module, Qt::black);
        }
    }
    return image;
}

WebPanelWindow::WebPanelWindow(WebPanelServer &server, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_server(server)
{
    setWindowTitle(QStringLiteral("Web パネル"));
    setObjectName(QStringLiteral("WebPanelWindow"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_on = new QCheckBox(QStringLiteral("Web パネルを使う(&W)"));
    m_on->setObjectName(QStringLiteral("chkWebOn"));
    m_network = new QCheckBox(QStringLiteral("ローカルネットワークからの接続を許可する(&N)"));
    m_network->setObjectName(QStringLiteral("chkWebNetwork"));
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("spnWebPort"));
    // The range must be set before the value below, or the spin box would cut the port to its
    // default maximum of 99.
    m_port->setRange(1024, 65535);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblWebStatus"));
    m_address = new QLabel;
    m_address->setObjectName(QStringLiteral("lblWebAddress"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_code = new QLabel;
    m_code->setObjectName(QStringLiteral("lblWebCode"));
    QFont big = m_code->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    m_code->setFont(big);
    m_qr = new QLabel;
    m_qr->setObjectName(QStringLiteral("lblWebQr"));
    m_forget = new QPushButton(QStringLiteral("ペアリングをすべて取り消す(&F)"));
    m_forget->setObjectName(QStringLiteral("btnWebForget"));
    layout->addWidget(m_on);
    layout->addWidget(m_network);
    form->addRow(QStringLiteral("ポート(&P):"), m_port);
    form->addRow(QStringLiteral("アドレス:"), m_address);
    form->addRow(QStringLiteral("ペアリングコード:"), m_code);
    layout->addLayout(form);
    layout->addWidget(m_qr, 0, Qt::AlignCenter);
    layout->addWidget(m_status);
    layout->addWidget(m_forget);

    const WebPanelSettings s = WebPanelSettings::load();
    // The widgets get their values before the signals are connected; otherwise filling them in
    // would already run apply and restart the server. A running server's own values win over the
    // file's, as its port may differ from the saved one.
    m_on->setChecked(server.isListening());
    m_network->setChecked(server.isListening() ? server.settings().allowNetwork : s.allowNetwork);
    m_port->setValue(server.isListening() ? server.port() : s.port);
    connect(m_on, &QCheckBox::toggled, this, &WebPanelWindow::apply);
    connect(m_network, &QCheckBox::toggled, this, &WebPanelWindow::apply);
    // editingFinished also comes when the field merely loses the focus, so an unchanged port must
    // not restart the server and drop its connections.
    connect(m_port, &QSpinBox::editingFinished, this, [this] {
        if (m_server.isListening() && m_port->value() != m_server.port())
            apply();
    });
    connect(m_forget, &QPushButton::clicked, this, [this] {
        m_server.forgetPairings();
        // Set after the call, because a pairing code announced during it runs refresh, which
        // writes its own status.
        m_status->setText(QStringLiteral("ペアリングを取り消しました。"));
    });
    connect(&server, &WebPanelServer::pairingCodeChanged, this, &WebPanelWindow::refresh);
    refresh();
}

void WebPanelWindow::apply()
{
    // Starts from the saved settings rather than from empty ones, so that the token hashes, which
    // no widget shows, survive the save.
    WebPanelSettings s = WebPanelSettings::load();
    s.enabled = m_on->isChecked();
    s.allowNetwork = m_network->isChecked();
    s.port = quint16(m_port->value());
    QString error;
    if (s.enabled)
        error = m_server.start(s);
    else
        m_server.stop();
    // The choices are saved even when the server did not start. If both steps fail, the message
    // about the file replaces the server's.
    if (!s.save())
        error = QStringLiteral("remote.conf を保存できません。");
    // refresh overwrites the status label, so an error can be shown only after it.
    refresh();
    if (!error.isEmpty())
        m_status->setText(error);
}

void WebPanelWindow::refresh()
{
    const bool on = m_server.isListening();
    m_address->setText(on ? m_server.address() : QString());
    const QString code = m_server.pairingCode();
    m_code->setText(code);
    // Gives a screen reader the digits apart, "1 2 3 4 5 6", instead of one large number.
    m_code->setAccessibleName(code.isEmpty() ? QString() : code.split(QString()).join(QLatin1Char(' ')));
    // The QR code holds the address alone; the pairing code is still typed by hand. Without a
    // pairing code there is no picture, since a phone cannot reach a loopback address.
    m_qr->setPixmap(on && !code.isEmpty() ? QPixmap::fromImage(qrCode(m_server.address(), 4))
                                          : QPixmap());
    m_status->setText(!on ? QStringLiteral("停止中")
            : code.isEmpty() ? QStringLiteral("このコンピューターからだけ接続できます。")
                             : QStringLiteral("同じネットワークのブラウザーで開き、コードを入れてください。"));
    // Pairings in the file count too, so the button is enabled even if the server's own settings
    // hold none.
    m_forget->setEnabled(!m_server.settings().tokenHashes.isEmpty() || !WebPanelSettings::load().tokenHashes.isEmpty());
}
