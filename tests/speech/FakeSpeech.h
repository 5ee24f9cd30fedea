#pragma once

#include "sound/SoundDevice.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechSettingsDialog.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

// A speech engine that writes every call into a log the test keeps, and
// whose results the test chooses. Its voice opens the real settings dialog.
class FakeSpeechEngine : public SpeechEngine, public AdjustableVoice
{
public:
    struct Script
    {
        QStringList log;
        qint32 status = 1;
        bool speakSucceeds = true;
        QWidget *settingsOwner = nullptr; // of the last settings dialog
        SpeechVoice voice;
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
    AdjustableVoice *adjustableVoice() override { return this; }
    SpeechVoice voice() const override { return m_script.voice; }
    QStringList voiceVariants() const override { return {}; }
    bool speakWith(const QString &text, const SpeechVoice &) override
    {
        m_script.log.append(QStringLiteral("sample ") + text);
        return true;
    }
    bool setVoice(const SpeechVoice &voice) override
    {
        m_script.log.append(QStringLiteral("keep"));
        m_script.voice = voice;
        return true;
    }

    // Waits (in the event loop) for the next settings dialog, notes its
    // title as "settings <title>" and its owner, and cancels it.
    static void cancelNextSettings(Script &script)
    {
        auto *poll = new QTimer(qApp);
        auto tries = std::make_shared<int>(500);
        QObject::connect(poll, &QTimer::timeout, [poll, tries, &script] {
            auto *dialog = qobject_cast<SpeechSettingsDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                script.log.append(QStringLiteral("settings ") + dialog->windowTitle());
                script.settingsOwner = dialog->parentWidget();
                QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
            }
            if (dialog || --*tries == 0) {
                poll->stop();
                poll->deleteLater();
            }
        });
        poll->start(10);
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
