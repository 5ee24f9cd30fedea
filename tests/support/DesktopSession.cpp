/*
 * Provides a private X desktop for tests: a virtual server, a window manager on it, and
 * command-line tools that look at windows and send input. start() brings up the server first,
 * because the window manager and the tools need its display number, and environment() passes that
 * number on to them. Most questions and actions go through tool(), which runs one program to its
 * end and returns its output. Pictures take another path: grab() reads the file into which the
 * server draws. Waiting is done by polling, without an event loop.
 */
#include "DesktopSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstring>

namespace {

const QStringList NeededTools = {QStringLiteral("Xvfb"), QStringLiteral("openbox"),
    QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("xprop")};

// Reads one number from text of the form "Width: 640", which gives 640; a minus sign is accepted,
// since a window may lie partly off the screen. A name that is not found gives 0, the same as a
// real zero.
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

// Names the first tool that cannot be found on the path; an empty string means that they are all
// there.
QString DesktopSession::missingTool()
{
    for (const QString &name : NeededTools) {
        if (QStandardPaths::findExecutable(name).isEmpty())
            return name;
    }
    return {};
}

// Returns true only with both the server and the window manager running. On failure the reason is
// written to whyNot, which must not be null.
bool DesktopSession::start(QString *whyNot)
{
    if (const QString name = missingTool(); !name.isEmpty()) {
        *whyNot = name + QStringLiteral(" is not installed (./test.sh installs it)");
        return false;
    }
    if (!m_home.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    if (!startServer(whyNot))
        return false;

    // On a loaded machine the window manager may take long to announce
    // itself, or give up while the new server settles: it is waited for
    // longer, and started again if it ended.
    QString wmSaid;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_windowManager = std::make_unique<QProcess>();
        m_windowManager->setProcessEnvironment(environment());
        // Only the standard output is thrown away. The error output stays readable, as it is
        // quoted when the start fails.
        m_windowManager->setStandardOutputFile(QProcess::nullDevice());
        m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The window manager runs once it has announced itself on the root window.
        const bool managing = waitUntil(
            [this] {
                // Polled without an event loop, so asked, not read from state().
                return m_windowManager->waitForFinished(0)
                    || tool(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .contains("window id");
            },
            30000);
        // The wait also ends when the window manager has exited, so its success alone proves
        // nothing: the process must still be alive.
        if (managing && m_windowManager->state() != QProcess::NotRunning
            && !m_windowManager->waitForFinished(0))
            return true;
        // Has to be read before the reset below, which destroys the process along with its output.
        wmSaid = QString::fromLocal8Bit(m_windowManager->readAllStandardError()).trimmed();
        m_windowManager->kill();
        m_windowManager->waitForFinished(5000);
        m_windowManager.reset();
    }
    *whyNot = QStringLiteral("openbox did not start on ") + m_display;
    if (!wmSaid.isEmpty())
        *whyNot += QStringLiteral("; openbox said: ") + wmSaid;
    // The server is already up at this point and would otherwise stay running after a failed
    // start.
    stop();
    return false;
}

// Empty text gives the default range, "140-199" gives 140 and 199, and "140" alone gives 140 for
// both ends. "199-140" is refused, as is a number too large for an int. Checking only the last
// number against 65535 is enough, because the first may not exceed it. On failure first and last
// may already have been changed.
bool DesktopSession::displayRange(const QString &text, int *first, int *last, QString *whyNot)
{
    if (text.trimmed().isEmpty()) {
        *first = FirstDisplay;
        *last = LastDisplay;
        return true;
    }
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    bool firstOk = false;
    // Starts as true because the second number may be left out; only one that is present can fail.
    bool lastOk = true;
    if (m.hasMatch()) {
        *first = m.captured(1).toInt(&firstOk);
        *last = m.captured(2).isEmpty() ? *first : m.captured(2).toInt(&lastOk);
    }
    if (!m.hasMatch() || !firstOk || !lastOk || *first > *last || *last > 65535) {
        *whyNot = QStringLiteral("KIREVO_TEST_DISPLAYS=%1 is not a range of display numbers "
                                 "such as 140-199")
                      .arg(text);
        return false;
    }
    return true;
}

// Tries the numbers of the range in turn until a server comes up on one of them. m_display is set
// only then.
bool DesktopSession::startServer(QString *whyNot)
{
    int first = 0;
    int last = 0;
    if (!displayRange(qEnvironmentVariable("KIREVO_TEST_DISPLAYS"), &first, &last, whyNot))
        return false;
    // The server draws into a file there, which grab() reads.
    if (!QDir(m_home.path()).mkpath(QStringLiteral("screen"))) {
        *whyNot = QStringLiteral("no folder for the screen");
        return false;
    }
    QString lastError;
    for (int n = first; n <= last; ++n) {
        // A number another server holds, or held and left behind, is not ours.
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        // Two test runs may race for the same number: the server's own lock
        // decides, and the loser exits, so the next number is tried. Once
        // it listens, it writes its number on the descriptor it is given.
        m_server->start(QStringLiteral("Xvfb"),
            {QStringLiteral(":%1").arg(n), QStringLiteral("-displayfd"), QStringLiteral("1"),
                QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
                QStringLiteral("-fbdir"), m_home.filePath(QStringLiteral("screen")),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // The number may arrive in pieces, so the output is collected until its line end. The line
        // end alone counts as the sign that the server is ready.
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        // Ends in one of three ways: the line is complete, 15 seconds have passed, or the server
        // has exited. The short wait inside lets the last two be noticed soon.
        while (!number.contains('\n') && waited.elapsed() < 15000
            && m_server->state() != QProcess::NotRunning) {
            m_server->waitForReadyRead(200);
            number += m_server->readAllStandardOutput();
        }
        if (number.contains('\n')) {
            m_display = QStringLiteral(":%1").arg(n);
            return true;
        }
        // Kept before stop() destroys the process. Only the last failure is reported if the whole
        // range is used up.
        lastError = QString::fromLocal8Bit(m_server->readAllStandardError()).trimmed();
        stop();
    }
    *whyNot = QStringLiteral("no free display in %1-%2 (set KIREVO_TEST_DISPLAYS to a free range)")
                  .arg(first)
                  .arg(last);
    if (!lastError.isEmpty())
        *whyNot += QStringLiteral("; Xvfb said: ") + lastError;
    return false;
}

// Ends the window manager before the server it is connected to. A process gets 5 seconds to end by
// itself and is then killed. The pointers are cleared, so a second call, such as the one from the
// destructor, does nothing more.
void DesktopSession::stop()
{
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

// The surroundings for programs on this desktop: the caller's own environment, with the display,
// the home and the settings folders pointed at the test's own places.
QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // Nothing of the user's own desktop settings comes in.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    // With this variable left in, a toolkit could open its windows on the user's Wayland session
    // instead of the test's X server.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// Waits up to 10 seconds. A program that cannot be started, takes too long, crashes or returns a
// code other than 0 gives an empty result, which callers cannot tell from a program that printed
// nothing.
QByteArray DesktopSession::tool(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        // The process must be gone before the QProcess object is destroyed at the end of this
        // function.
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Sends the keys one after another with a delay of 60 milliseconds, to whichever window has the
// focus. Call activate() first when it matters which one that is.
void DesktopSession::keys(const QStringList &names) const
{
    QStringList arguments
        = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    arguments += names;
    tool(QStringLiteral("xdotool"), arguments);
}

// Looks for a visible window of the process until one fits or the time is up, when nothing is
// returned. The title is a regular expression that may match anywhere in the name, so an exact
// name needs ^ and $. The list of windows is fetched anew in each round, because a window may
// appear, or get its title, later.
std::optional<QString> DesktopSession::findWindow(
    qint64 pid, const QString &title, int timeoutMs) const
{
    // The titles are matched here: xdotool's own patterns do not read UTF-8.
    const QRegularExpression pattern(title);
    QString found;
    waitUntil(
        [&] {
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

// Looks once and does not wait, and takes windows of any process. The pattern "." only makes the
// tool list windows that have a name; the real comparison is done here, as in findWindow().
bool DesktopSession::anyWindowTitled(const QString &title) const
{
    const QRegularExpression pattern(title);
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

// Gives the window's rectangle without its frame as inner and with it as outer. With inner at
// 100,100 of size 300x200 and extents "1, 1, 20, 5", outer starts at 99,80 and is 302x225.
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
    const QStringList parts = extents.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    // Without the property there is no "=" in the output and so no parts; the window then counts
    // as having no frame.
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

// With --sync the tool returns only once the window is active, so keys sent afterwards do not go
// to the previous one. The 10 seconds of tool() still limit the wait.
void DesktopSession::activate(const QString &id) const
{
    tool(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
}

// Returns the part of the area that lies on the screen, so the picture may be smaller than asked
// for. An unreadable file or an unexpected pixel format gives a null image.
QImage DesktopSession::grab(const QRect &area) const
{
    // The server keeps its screen in an XWD file: a header of big-endian
    // 32-bit fields, a colour map, then the pixels, rows of bytes_per_line.
    QFile file(m_home.filePath(QStringLiteral("screen/Xvfb_screen0")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 100 bytes hold the 25 fields of the fixed header; the highest one read below is field 19.
    const QByteArray head = file.read(100);
    if (head.size() < 100)
        return {};
    // Field i starts at byte 4 * i. It is put together byte by byte, so the result does not depend
    // on the byte order of this machine.
    const auto at = [&head](int i) {
        const auto *b = reinterpret_cast<const uchar *>(head.constData()) + 4 * i;
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    };
    const quint32 headerSize = at(0);
    const int width = int(at(4));
    const int height = int(at(5));
    const quint32 bitsPerPixel = at(11);
    const quint32 bytesPerLine = at(12);
    const quint32 colours = at(19);
    // Pixels of 32 bits, least significant byte first, as on every
    // little-endian machine the server runs on.
    if (bitsPerPixel != 32 || at(7) != 0)
        return {};
    const QRect wanted = area.intersected(QRect(0, 0, width, height));
    QImage image(wanted.size(), QImage::Format_RGB32);
    // The pixels follow the header and 12 bytes for each colour entry: a header of 160 bytes and
    // 256 colours put them at 160 + 3072 = 3232. The sum is made in 64 bits.
    const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
    for (int y = 0; y < wanted.height(); ++y) {
        if (!file.seek(
                pixels + qint64(wanted.top() + y) * bytesPerLine + qint64(wanted.left()) * 4))
            return {};
        // Rows are read one at a time, since bytesPerLine may be more than the wanted part. A
        // short read gives up the whole picture instead of returning half of it.
        const QByteArray row = file.read(qint64(wanted.width()) * 4);
        if (row.size() != qint64(wanted.width()) * 4)
            return {};
        // Little-endian 0x00RRGGBB, as QImage's RGB32 holds it in memory.
        std::memcpy(image.scanLine(y), row.constData(), size_t(row.size()));
    }
    return image;
}

// Presses the left button at a point counted from the window's own upper left corner, not the
// screen's.
void DesktopSession::click(const QString &id, const QPoint &at) const
{
    tool(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The condition is tried at least once, even with a timeout of 0, and then about every 50
// milliseconds. The time is checked only between tries, so a condition that runs a slow tool can
// take the wait past its limit.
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
