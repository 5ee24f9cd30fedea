#pragma once

#include "DesktopSession.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The built program, run on a test desktop as a user would start it, from
// a folder of its own: the settings file lives beside the executable, so
// the executable is linked (or copied) into that folder and the file stays
// there from one start to the next.
class DesktopProgram
{
public:
    explicit DesktopProgram(const DesktopSession &desktop);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram &) = delete;
    DesktopProgram &operator=(const DesktopProgram &) = delete;

    bool prepared() const { return m_prepared; }
    // Puts a file in the program's folder (its fare data lives there).
    bool addFile(const QString &name, const QByteArray &bytes) const;
    // Starts the program and waits for its control panel; the panel's window.
    QString start();
    // Asks it to end as a session's end would (it writes its settings).
    // True when it ended cleanly.
    bool stop();
    qint64 pid() const;
    QString settingsPath() const;
    QByteArray settings() const;
    QString output() const { return m_output; }

private:
    const DesktopSession &m_desktop;
    QTemporaryDir m_folder;
    bool m_prepared = false;
    std::unique_ptr<QProcess> m_process;
    QString m_output;
};
