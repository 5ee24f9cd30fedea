#pragma once

#include "sound/SoundDevice.h"
#include "speech/SpeechEngine.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// A speech engine that writes every call into a log the test keeps, and
// whose results the test chooses.
class FakeSpeechEngine : public SpeechEngine
{
public:
    struct Script
    {
        QStringList log;
        qint32 status = 1;
        bool speakSucceeds = true;
        QWidget *settingsOwner = nullptr;
    };

    explicit FakeSpeechEngine(Script &script)
        : m_script(script)
    { }

    bool speak(const QString &text) override
    {
        m_script.log.append(QStringLiteral("speak ") + text);
        return m_script.speakSucceeds;
    }
    bool stop() override
    {
        m_script.log.append(QStringLiteral("stop"));
        return true;
    }
    qint32 status() override
    {
        m_script.log.append(QStringLiteral("status"));
        return m_script.status;
    }
    bool showSettings(QWidget *owner, const QString &title) override
    {
        m_script.log.append(QStringLiteral("settings ") + title);
        m_script.settingsOwner = owner;
        return true;
    }

    // Installs a factory that makes engines on this script.
    static void install(Script &script)
    {
        SpeechEngine::setFactory([&script] { return std::make_unique<FakeSpeechEngine>(script); });
    }

    // Only the spoken texts of a log, in order.
    static QStringList spoken(const QStringList &log)
    {
        QStringList out;
        for (const QString &entry : log) {
            if (entry.startsWith(QStringLiteral("speak ")))
                out.append(entry.mid(6));
        }
        return out;
    }

private:
    Script &m_script;
};

// A sound device that notes every play: channel, file and whether the
// caller waits for the end.
class PlayLogDevice : public SoundDevice
{
public:
    explicit PlayLogDevice(QStringList &plays)
        : m_plays(plays)
    { }

    void close(const QString &alias) override { m_open.remove(alias); }
    bool open(const QString &alias, const QString &path, SoundType) override
    {
        m_open.insert(alias, path);
        return true;
    }
    void play(const QString &alias, bool wait) override
    {
        m_plays.append(QStringLiteral("%1 %2%3").arg(
            alias.right(2), m_open.value(alias), wait ? QStringLiteral(" wait") : QString()));
    }
    void stop(const QString &) override { }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }

private:
    QStringList &m_plays;
    QHash<QString, QString> m_open;
};
