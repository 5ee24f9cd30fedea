/*
 * Runs a private X desktop for tests, with Xvfb as the server and openbox as the window manager,
 * and drives it through command-line tools. start() brings the server up first, because its
 * display number goes into the environment that the window manager, the tools and the tested
 * program all run with. The queries work on the text the tools print, and waitUntil() polls
 * wherever a window or process needs time to appear. stop() undoes start() and also runs from the
 * destructor.
 */
#include "DesktopSession.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {

const QStringList NeededTools = {QStringLiteral("Xvfb"), QStringLiteral("openbox"),
    QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("xprop")};

// Reads the number after a name and colon in xwininfo's output: "Width: 640" gives 640. The sign
// is allowed because a window can lie partly off the screen. A missing field gives 0.
int field(const QString &text, const QString &name)
{
    const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

DesktopSession::DesktopSession() = default;

DesktopSession::~DesktopSession()
{
    stop();
}

// Each failure writes its reason through whyNot, which must not be null. Failures after the server
// was launched call stop(), so no process stays behind.
bool DesktopSession::start(QString *whyNot)
{
    for (const QString &name : NeededTools) {
        if (QStandardPaths::findExecutable(name).isEmpty()) {
            *whyNot = name + QStringLiteral(" is not installed (./test.sh installs it)");
            return false;
        }
    }
    if (!m_home.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    // The server picks a free display itself and writes its number on the
    // descriptor it is given: its standard output.
    m_server = std::make_unique<QProcess>();
    // The display number arrives on standard output; merged error messages would end up in it.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    // The number may come in pieces, so reading goes on until its line end. A server that exits
    // early ends the wait before the 15 seconds are up.
    while (!number.contains('\n') && waited.elapsed() < 15000
        && m_server->state() != QProcess::NotRunning) {
        m_server->waitForReadyRead(200);
        number += m_server->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *whyNot = QStringLiteral("Xvfb did not start: ")
            + QString::fromLocal8Bit(m_server->readAllStandardError()).trimmed();
        stop();
        return false;
    }
    // An output of "99" and a line end becomes the display ":99".
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment wmEnvironment = environment();
    m_windowManager->setProcessEnvironment(wmEnvironment);
    // Nobody reads this output, so it is discarded instead of being held for a reader.
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The window manager runs once it has announced itself on the root window.
    const bool managing = waitUntil([this] {
        return tool(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains("window id");
    });
    if (!managing) {
        *whyNot = QStringLiteral("openbox did not start on ") + m_display;
        stop();
        return false;
    }
    return true;
}

void DesktopSession::stop()
{
    // The window manager is a client of the server, so it ends first, while its display still
    // exists.
    for (std::unique_ptr<QProcess> *process : {&m_windowManager, &m_server}) {
        if (!*process)
            continue;
        (*process)->terminate();
        if (!(*process)->waitForFinished(5000)) {
            (*process)->kill();
            (*process)->waitForFinished(5000);
        }
        process->reset();
    }
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Valid only once start() has learned the display number.
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // Nothing of the user's own desktop settings comes in.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    // With these left in, a program could reach the user's own Wayland display or session bus
    // instead of the test desktop.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// Runs one tool to its end and returns what it printed. A timeout, a crash and a non-zero exit
// code all give an empty result, so callers cannot tell them from a tool that printed nothing.
QByteArray DesktopSession::tool(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

void DesktopSession::keys(const QStringList &names) const
{
    // The delay is in milliseconds and gives the program time to handle one key before the next.
    QStringList arguments
        = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    arguments += names;
    tool(QStringLiteral("xdotool"), arguments);
}

std::optional<QString> DesktopSession::findWindow(
    qint64 pid, const QString &title, int timeoutMs) const
{
    // The titles are matched here: xdotool's own patterns do not read UTF-8.
    const QRegularExpression pattern(title);
    // Filled from inside the condition, which itself can only report true or false; still empty
    // after the wait means that the time ran out.
    QString found;
    waitUntil(
        [&] {
            // One window id per line. The search is repeated on each poll, as the program's
            // windows may appear late or change their titles.
            const QStringList ids = QString::fromLatin1(
                tool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(pid)}))
                                        .split(u'\n', Qt::SkipEmptyParts);
            for (const QString &id : ids) {
                if (pattern.match(windowTitle(id)).hasMatch()) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QString DesktopSession::windowTitle(const QString &id) const
{
    return QString::fromUtf8(
        tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed());
}

bool DesktopSession::anyWindowTitled(const QString &title) const
{
    const QRegularExpression pattern(title);
    // The pattern "." accepts any title with a character in it, so windows of all programs are
    // listed and the real match is made below.
    const QStringList ids
        = QString::fromLatin1(tool(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral(".")}))
              .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (pattern.match(windowTitle(id)).hasMatch())
            return true;
    }
    return false;
}

// The inner rectangle is the window's own area, the outer one includes the frame. If xwininfo
// fails, the fields read as 0 and the inner rectangle is empty.
DesktopSession::Window DesktopSession::geometry(const QString &id) const
{
    const QString info
        = QString::fromLatin1(tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    Window w;
    w.id = id;
    w.inner = QRect(field(info, QStringLiteral("Absolute upper-left X")),
        field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
        field(info, QStringLiteral("Height")));
    // left, right, top, bottom, as the window manager reports its frame.
    const QString extents = QString::fromLatin1(tool(QStringLiteral("xprop"),
        {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    // The part after the equals sign, such as "1, 1, 20, 5", gives four numbers. An inner area at
    // 100,100 of 200 by 50 then grows to an outer one at 99,80 of 202 by 75. A window without the
    // property has no such part, so its outer area equals the inner.
    const QStringList parts = extents.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (parts.size() == 4) {
        w.outer = w.inner.adjusted(-parts[0].trimmed().toInt(), -parts[2].trimmed().toInt(),
            parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
    } else {
        w.outer = w.inner;
    }
    return w;
}

QString DesktopSession::activeWindow() const
{
    return QString::fromLatin1(
        tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed());
}

void DesktopSession::activate(const QString &id) const
{
    // With --sync the tool returns only after the window has become active, so keys sent next go
    // to it.
    tool(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
}

// Checks the condition at least once, even with a timeout of 0. The time is looked at only between
// checks, so a condition that runs slow tools can make the wait longer than timeoutMs.
bool DesktopSession::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}
