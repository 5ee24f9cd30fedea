// kirevo-ctl: works the running program's control panel from a shell,
// through its D-Bus interface on the session bus.
//
// Exit codes: 0 done, 1 the program refused or is not running (one line on
// stderr), 2 the command line was wrong (usage on stderr).

#include "remote/DBusNames.h"

#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <optional>

namespace {

// Turns one command line into one exchange with the running program over the session bus. run()
// picks the command and checks its words first, so a wrong line ends with the usage before the bus
// is touched. From there call() sends a single method, stateCommand() reads all properties once,
// and watchCommand() stays in the event loop while Watcher prints changes. Those three start with
// reach(), which hands them the bus or an exit code to return at once, and main() passes the final
// code to the shell.
const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-ctl route 系統 [--section 区間]  系統を設定する (区間は省略時 1)\n"
      "                                      (set a route, from section 1 unless given)\n"
      "  kirevo-ctl forward | back           データ送り・戻し (data forward, back)\n"
      "  kirevo-ctl announce next|back|stop  放送の送り・戻し・停止\n"
      "                                      (announcement forward, back, stop)\n"
      "  kirevo-ctl late-night on|off        深夜料金 (the late-night fare)\n"
      "  kirevo-ctl clear on|off             表示消去 (display clear)\n"
      "  kirevo-ctl backlight off|on1|on2    バックライト (the backlight)\n"
      "  kirevo-ctl model 機種               表示器の機種: led32 led40 led60 led80 led100 led150\n"
      "                                      (the board model by its key)\n"
      "  kirevo-ctl pages on|off             ページ切替 (turning pages)\n"
      "  kirevo-ctl record start|stop        録画の開始・停止 (start or stop recording)\n"
      "  kirevo-ctl still FILE.png           表示器を画像として保存\n"
      "                                      (save the board as a PNG picture)\n"
      "  kirevo-ctl state [--json]           今の状態 (the state now, as text or JSON)\n"
      "  kirevo-ctl watch [--json]           変わるたびに変わった所を1行ずつ\n"
      "                                      (one line per change, until the program ends)\n"
      "  kirevo-ctl --help                   この説明 (this text)\n"
      "\n"
      "動いている KirevoVoz4 をセッションバスで操作します。\n"
      "(Works the KirevoVoz4 that runs on this session bus.)\n";

// ToolOutput keeps only the pointers it is given, so the usage and the two phrases need static
// storage, as this array and these literals have.
constexpr ToolOutput Tool(
    "kirevo-ctl", Usage, "読み込めません (cannot read)", "書き込めません (cannot write)");

// A route setting's lamp test takes seconds, and an action asked for
// during one waits for it.
constexpr int CallTimeoutMs = 120 * 1000;

const QString Service = QLatin1String(DBusNames::Service);
const QString Path = QLatin1String(DBusNames::Path);
const QString Interface = QLatin1String(DBusNames::Interface);
// The standard D-Bus interface that carries GetAll and PropertiesChanged; the program's own
// Interface goes along as an argument there, not as the address.
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The bus with the program on it, or the exit code after the message.
int reach(QDBusConnection &bus)
{
    // Callers pass a connection object that exists only to be filled here, because QDBusConnection
    // has no default constructor.
    bus = QDBusConnection::sessionBus();
    // Tested before the name lookup: without a bus the lookup would fail too, and the user would
    // be told that the program is not running.
    if (!bus.isConnected())
        return Tool.fail(QStringLiteral("D-Bus"),
            QStringLiteral("セッションバスがありません (no session bus: %1)")
                .arg(bus.lastError().message()));
    // Asked ahead of the real call, so that a missing program gives this plain message and not the
    // bus's own error text.
    if (!bus.interface()->isServiceRegistered(Service))
        return Tool.fail(Service,
            QStringLiteral("KirevoVoz4 が動いていません (no KirevoVoz4 is running)"));
    return 0;
}

// Folds a message into one line. CR LF pairs must go first, or the second step would leave a stray
// CR: "a\r\nb" becomes "a b", while "a\nb" becomes "a：b".
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QStringLiteral("：")); // the detail after the message
    return text;
}

// Success prints nothing, and any values in the reply are dropped; only an error reply gives a
// line on stderr, headed by the method's name.
int call(const QString &method, const QVariantList &arguments = {})
{
    QDBusConnection bus(QString {});
    if (const int status = reach(bus); status != 0)
        return status;
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    message.setArguments(arguments);
    // A call that runs out of time also comes back as an error message, so a refusal and a timeout
    // share the branch below.
    const QDBusMessage answer = bus.call(message, QDBus::Block, CallTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        return Tool.fail(method, oneLine(answer.errorMessage()));
    return 0;
}

// Lists are joined with commas that are not escaped, so an item holding a comma cannot be told
// from two items. A type that QVariant cannot turn into a string prints as nothing after the "=".
QString text(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// Values of a D-Bus property map can arrive wrapped in QDBusVariant, which neither text() nor the
// JSON conversion looks into. One layer is taken off; values that are not wrapped pass unchanged.
QVariantMap unwrapped(const QVariantMap &map)
{
    QVariantMap plain;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        plain.insert(it.key(),
            it.value().canConvert<QDBusVariant>() ? it.value().value<QDBusVariant>().variant()
                                                  : it.value());
    return plain;
}

// Compact form has no line breaks, so one map is one line; the newline is left to the caller.
QByteArray json(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// One key=value line for each property, in key order because QVariantMap is sorted. oneLine()
// keeps a value with line breaks from looking like further properties.
QByteArray lines(const QVariantMap &map)
{
    QByteArray out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out += (it.key() + QLatin1Char('=') + oneLine(text(it.value()))).toUtf8() + '\n';
    return out;
}

int stateCommand(bool asJson)
{
    QDBusConnection bus(QString {});
    if (const int status = reach(bus); status != 0)
        return status;
    QDBusMessage message
        = QDBusMessage::createMethodCall(Service, Path, PropertiesInterface, QStringLiteral("GetAll"));
    // GetAll takes the name of the interface whose properties are wanted.
    message << Interface;
    const QDBusMessage answer = bus.call(message, QDBus::Block, CallTimeoutMs);
    // A reply without arguments counts as a failure as well, since constFirst() below needs one.
    if (answer.type() == QDBusMessage::ErrorMessage || answer.arguments().isEmpty())
        return Tool.fail(QStringLiteral("GetAll"), oneLine(answer.errorMessage()));
    const QVariantMap state
        = unwrapped(qdbus_cast<QVariantMap>(answer.arguments().constFirst()));
    // lines() already ends each line with a newline, the JSON does not, hence the one added here.
    return Tool.writeStdout(asJson ? json(state) + '\n' : lines(state));
}

// Prints what each PropertiesChanged of the program changed, one line each.
class Watcher : public QObject
{
    Q_OBJECT
public:
    explicit Watcher(bool asJson)
        : m_json(asJson)
    { }

public slots:
    // The unnamed third argument lists properties announced as changed without their new value; it
    // is ignored, so those do not show in the output.
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        // The signal belongs to the common properties interface and the connection does not filter
        // on its first argument, so changes of another interface on the same object arrive here
        // too.
        if (interface != Interface)
            return;
        const QVariantMap plain = unwrapped(properties);
        QString line;
        if (m_json) {
            line = QString::fromUtf8(json(plain));
        } else {
            // All properties of one signal share a line, as in "a=1 b=true", so that one line
            // stays one change.
            QStringList parts;
            for (auto it = plain.cbegin(); it != plain.cend(); ++it)
                parts.append(it.key() + QLatin1Char('=') + oneLine(text(it.value())));
            line = parts.join(QLatin1Char(' '));
        }
        ToolOutput::printLine(stdout, line);
    }

private:
    bool m_json;
};

// Returns early only when the watch cannot be set up; after that it runs in the event loop until
// the program leaves the bus.
int watchCommand(bool asJson)
{
    QDBusConnection bus(QString {});
    if (const int status = reach(bus); status != 0)
        return status;
    // Lives on this stack frame, which lasts as long as exec() below, so the signal has a receiver
    // for the whole watch.
    Watcher watcher(asJson);
    // Signals on the bus are connected by text, so the types in SLOT() must match changed()
    // exactly; a mismatch is found only at run time, as a false result here.
    if (!bus.connect(Service, Path, PropertiesInterface, QStringLiteral("PropertiesChanged"),
            &watcher, SLOT(changed(QString, QVariantMap, QStringList))))
        return Tool.fail(Service, oneLine(bus.lastError().message()));
    // The program may have ended while the watch was being set up.
    if (!bus.interface()->isServiceRegistered(Service))
        return Tool.fail(Service,
            QStringLiteral("KirevoVoz4 が動いていません (no KirevoVoz4 is running)"));
    QDBusServiceWatcher ending(Service, bus, QDBusServiceWatcher::WatchForUnregistration);
    // The program's end is the normal end of a watch: the note goes to stderr, away from the
    // change lines, and exit(0) makes exec() return 0 as the exit code.
    QObject::connect(&ending, &QDBusServiceWatcher::serviceUnregistered, [] {
        Tool.error(QStringLiteral("KirevoVoz4 が終了しました (KirevoVoz4 has ended)"));
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

// No value means neither word, which the caller must keep apart from false: "off" is a call,
// "maybe" is a usage error.
std::optional<bool> onOff(const QString &word)
{
    if (word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("off"))
        return false;
    return std::nullopt;
}

int run(const QStringList &args)
{
    if (args.isEmpty())
        return Tool.usage();
    const QString command = args[0];
    const QStringList rest = args.mid(1);
    // Gives the argument back only when it is the single one and among the words allowed; a
    // missing, extra or unknown word gives no value.
    const auto word = [&rest](const QStringList &words) -> std::optional<QString> {
        if (rest.size() == 1 && words.contains(rest[0]))
            return rest[0];
        return std::nullopt;
    };

    if (command == QLatin1String("route")) {
        int section = 1;
        // The option is accepted only after the route: "route 12 --section 3" gives rest = {12,
        // --section, 3}, and "route 12" keeps section 1.
        if (rest.size() == 3 && rest[1] == QLatin1String("--section")) {
            bool ok = false;
            // Text and numbers too large for an int both leave ok false, so they end in the same
            // message as 0 or less.
            section = rest[2].toInt(&ok);
            if (!ok || section < 1)
                return Tool.usage(QStringLiteral("区間は 1 以上の数です (the section is a number "
                                                 "from 1): %1")
                                      .arg(rest[2]));
        } else if (rest.size() != 1) {
            return Tool.usage();
        }
        return call(QStringLiteral("SetRoute"), {rest[0], section});
    }
    if (rest.isEmpty() && command == QLatin1String("forward"))
        return call(QStringLiteral("Forward"));
    if (rest.isEmpty() && command == QLatin1String("back"))
        return call(QStringLiteral("Back"));
    if (command == QLatin1String("announce")) {
        if (const auto w = word({QStringLiteral("next"), QStringLiteral("back"),
                QStringLiteral("stop")})) {
            // word() lets only three words through, so the last branch can only be "stop".
            const QString method = *w == QLatin1String("next") ? QStringLiteral("AnnouncementNext")
                : *w == QLatin1String("back")                  ? QStringLiteral("AnnouncementBack")
                                                               : QStringLiteral("AnnouncementStop");
            return call(method);
        }
        return Tool.usage();
    }
    // Shared by the on/off commands: "clear off" calls SetCleared with false, and anything but
    // exactly one of the two words gives the usage without a call.
    const auto toggle = [&](const char *method) {
        const std::optional<bool> on = rest.size() == 1 ? onOff(rest[0]) : std::nullopt;
        return on ? call(QLatin1String(method), {*on}) : Tool.usage();
    };
    if (command == QLatin1String("late-night"))
        return toggle("SetLateNight");
    if (command == QLatin1String("clear"))
        return toggle("SetCleared");
    if (command == QLatin1String("pages"))
        return toggle("SetPagesOn");
    if (command == QLatin1String("backlight")) {
        // The order is part of the call: the position is the number sent, so off is 0, on1 is 1
        // and on2 is 2.
        const QStringList states {
            QStringLiteral("off"), QStringLiteral("on1"), QStringLiteral("on2")};
        if (const auto w = word(states))
            return call(QStringLiteral("SetBacklight"), {int(states.indexOf(*w))});
        return Tool.usage();
    }
    // The key is sent as typed, without a check against the usage's list; a refusal comes back
    // through call() as an error reply.
    if (command == QLatin1String("model") && rest.size() == 1)
        return call(QStringLiteral("SetBoardModel"), {rest[0]});
    if (command == QLatin1String("record")) {
        if (const auto w = word({QStringLiteral("start"), QStringLiteral("stop")}))
            return call(*w == QLatin1String("start") ? QStringLiteral("StartRecording")
                                                     : QStringLiteral("StopRecording"));
        return Tool.usage();
    }
    // The program may run in another folder: a relative name is this shell's.
    if (command == QLatin1String("still") && rest.size() == 1)
        return call(QStringLiteral("SaveStill"), {QDir::current().absoluteFilePath(rest[0])});
    const bool plain = rest.isEmpty();
    // True only for exactly one word, so "state --json x" is neither plain nor JSON and falls
    // through to the usage.
    const bool asJson = rest == QStringList {QStringLiteral("--json")};
    if (command == QLatin1String("state") && (plain || asJson))
        return stateCommand(asJson);
    if (command == QLatin1String("watch") && (plain || asJson))
        return watchCommand(asJson);
    // Reached by unknown commands and also by known ones with the wrong number of words, such as
    // "forward 2".
    return Tool.usage();
}

} // namespace

// The tool speaks in its own one-line messages; the bus library's own
// warnings (a reply's type it does not know) are no news to its user.
static void quietLibraryWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped; critical and fatal ones still reach stderr.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int main(int argc, char **argv)
{
    // Installed before the application object, so that messages from its construction are filtered
    // too.
    qInstallMessageHandler(quietLibraryWarnings);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (ToolOutput::asksForHelp(args))
        return Tool.help();
    return run(args);
}

#include "main.moc"
