/*
 * Loads and stores the web panel's choices as keys under "Web/" in remote.conf. load and save each
 * open the file and hand its QSettings to read and write, which do the translation and need no
 * file of their own. Reading is strict: a value that is missing or malformed falls back to the
 * struct's default or is dropped, so a damaged file gives a closed panel, not an error. Token
 * hashes are one string joined by spaces, oldest first.
 */
#include "remote/WebPanelSettings.h"

#include "platform/UserConfigFile.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString EnabledKey = QStringLiteral("Web/enabled");
const QString NetworkKey = QStringLiteral("Web/allowNetwork");
const QString PortKey = QStringLiteral("Web/port");
const QString TokensKey = QStringLiteral("Web/tokens");
// No more browsers than a household has; the oldest pairing goes first.
constexpr int MaxTokens = 32;

bool readFlag(const QSettings &settings, const QString &key)
{
    // Just the exact text "true" turns a flag on; a missing key, "1" or "True" reads as off.
    const QVariant v = settings.value(key);
    return v.isValid() && v.toString() == QLatin1String("true");
}

} // namespace

QString WebPanelSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/remote.conf");
}

WebPanelSettings WebPanelSettings::load()
{
    UserConfigFile file(filePath());
    return read(file.settings());
}

bool WebPanelSettings::save() const
{
    // The D-Bus and MPRIS choices share the file: only our keys are written.
    UserConfigFile file(filePath());
    write(file.settings());
    return file.save().ok;
}

WebPanelSettings WebPanelSettings::read(const QSettings &settings)
{
    WebPanelSettings s;
    s.enabled = readFlag(settings, EnabledKey);
    s.allowNetwork = readFlag(settings, NetworkKey);
    bool ok = false;
    const int port = settings.value(PortKey).toInt(&ok);
    // A port that is no number or lies outside 1024 to 65535, such as 80, leaves DefaultPort in
    // place.
    if (ok && port >= 1024 && port <= 65535)
        s.port = quint16(port);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const QStringList tokens = settings.value(TokensKey).toString().split(
        QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &t : tokens) {
        if (hex.match(t).hasMatch() && !s.tokenHashes.contains(t))
            s.tokenHashes.append(t);
    }
    while (s.tokenHashes.size() > MaxTokens)
        s.tokenHashes.removeFirst();
    return s;
}

void WebPanelSettings::write(QSettings &settings) const
{
    settings.setValue(EnabledKey, enabled);
    settings.setValue(NetworkKey, allowNetwork);
    settings.setValue(PortKey, int(port));
    // The limit is applied to a copy, since write is const: with 33 hashes the first is left out
    // of the file but stays in this object.
    QStringList kept = tokenHashes;
    while (kept.size() > MaxTokens)
        kept.removeFirst();
    settings.setValue(TokensKey, kept.join(QLatin1Char(' ')));
}

QString WebPanelSettings::hashToken(const QByteArray &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}
