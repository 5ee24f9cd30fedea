#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QSettings;

// The web panel's own choices, in remote.conf of the user's configuration
// folder, never in the settings file: whether it runs, whether the local
// network may reach it, its port, and the paired browsers' tokens, kept
// only as their SHA-256 so that the file holds no secret.
struct WebPanelSettings
{
    static constexpr quint16 DefaultPort = 8754;

    bool enabled = false;
    bool allowNetwork = false;
    quint16 port = DefaultPort;
    QStringList tokenHashes; // lower-case hex

    static QString filePath();
    static WebPanelSettings load();
    bool save() const;
    static WebPanelSettings read(const QSettings &settings);
    void write(QSettings &settings) const;

    static QString hashToken(const QByteArray &token);
};
