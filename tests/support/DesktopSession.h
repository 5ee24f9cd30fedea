#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// A real X desktop for the tests that windows, frames and focus need: an
// Xvfb server on a free display with the openbox window manager, driven
// with xdotool and read with xwininfo and xprop, all stopped at the end.
// The display is the first free one of KIREVO_TEST_DISPLAYS ("from-to"),
// so that on a shared machine the tests keep to numbers given to them.
class DesktopSession
{
public:
    // The screen the server has.
    static constexpr int ScreenWidth = 1280;
    static constexpr int ScreenHeight = 800;
    // The displays tried when KIREVO_TEST_DISPLAYS says none: well above
    // the few numbers desktops and remote sessions take.
    static constexpr int FirstDisplay = 140;
    static constexpr int LastDisplay = 199;

    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // The first tool of the desktop this machine lacks; empty when it has all.
    static QString missingTool();

    // Starts the server and the window manager and waits until the window
    // manager runs. On failure, why the desktop cannot be had.
    bool start(QString *whyNot);

    // The environment a program on this desktop runs with.
    QProcessEnvironment environment() const;
    QString display() const { return m_display; }

    // Runs an X tool on the desktop and returns what it printed; empty
    // when it failed.
    QByteArray tool(const QString &program, const QStringList &arguments) const;
    // Presses keys (xdotool key names) in the window that has the focus.
    void keys(const QStringList &names) const;

    struct Window
    {
        QString id;
        QRect inner; // the client area, in screen coordinates
        QRect outer; // with the window manager's frame
    };
    // The visible window of the process whose title matches the pattern
    // (a regular expression), once it exists; none after the time.
    std::optional<QString> findWindow(
        qint64 pid, const QString &title, int timeoutMs = 15000) const;
    QString windowTitle(const QString &id) const;
    // Whether any visible window's title matches.
    bool anyWindowTitled(const QString &title) const;
    Window geometry(const QString &id) const;
    QString activeWindow() const;
    void activate(const QString &id) const;
    // What the screen shows in `area` now, as the server draws it.
    QImage grab(const QRect &area) const;
    // Clicks the left button at `at` in the window's client area.
    void click(const QString &id, const QPoint &at) const;

    // Waits until the condition holds, handling nothing meanwhile.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

    // The range of display numbers the tests may use; false, with why,
    // when the variable's text is no range.
    static bool displayRange(const QString &text, int *first, int *last, QString *whyNot);

private:
    void stop();
    bool startServer(QString *whyNot);

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
};
