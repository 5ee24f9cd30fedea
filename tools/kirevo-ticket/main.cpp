// kirevo-ticket: checks a ticket plug-in (.4SP) and draws its ticket, so
// that a plug-in's author can work without the board.
//
// Exit codes: 0 done, 1 the plug-in or the output failed (one line on
// stderr), 2 the command line was wrong (usage on stderr).

#include "platform/Fonts.h"
#include "platform/SystemClock.h"
#include "platform/TextExcerpt.h"
#include "ticket/TicketPainter.h"
#include "ticket/TicketPlugin.h"

#include "ToolOutput.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTime>

#include <cstdio>
#include <optional>

namespace {

// Loads a ticket plug-in and either prints what it can do or paints one ticket into a PNG. main
// sets up the message filter, the platform and the fonts, then hands over to checkCommand or
// drawCommand, and both read the plug-in through loadPlugin. drawCommand works through its whole
// command line before it opens the plug-in, so a wrong option is reported ahead of a bad file. The
// picture is painted and encoded in memory, and only finished bytes go to the output.
const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-ticket check PLUGIN.4SP\n"
      "      プラグインを確かめ、オプション画面と同じ能力の一覧と社名を表示する\n"
      "      (check a plug-in; print its capability lines and company names\n"
      "       as the options dialog shows them)\n"
      "  kirevo-ticket draw PLUGIN.4SP OUT.png --route N --ticket N --stop N --name TEXT\n"
      "                [--date TEXT] [--time hh:mm:ss] [--company I]\n"
      "      整理券をプレビューと同じに描いて PNG に書く\n"
      "      (draw the ticket exactly as the preview does and write it as PNG)\n"
      "      --route    系統番号 (route number, 0 ... 2147483647)\n"
      "      --ticket   整理券番号 (ticket number, -32768 ... 32767)\n"
      "      --stop     停留所の番号 (stop number, 1-based, -32768 ... 32767)\n"
      "      --name     停留所名 (stop name)\n"
      "      --date     日付の文字列、省略時は今日の mm-dd-yyyy\n"
      "                 (date text; today as mm-dd-yyyy when left out)\n"
      "      --time     時刻 hh:mm:ss、省略時は今 (time; now when left out)\n"
      "      --company  社名の番号 0 から、省略時は -1 = 選択なし\n"
      "                 (company index from 0; -1, none, when left out)\n"
      "  kirevo-ticket --help\n"
      "      この説明 (this text)\n"
      "\n"
      "出力ファイルに - と書くと標準出力へ。入力は通常のファイルだけです。\n"
      "(an output file of - is standard output; inputs must be regular files)\n";

constexpr ToolOutput Tool("kirevo-ticket", Usage, "読み込めません", "書き込めません");

// On failure the error has been reported and exitCode holds what to return; on success exitCode is
// left alone, so callers test the result and not the code.
std::optional<TicketPlugin> loadPlugin(const QString &path, int &exitCode)
{
    TicketPlugin::ReadResult read = TicketPlugin::load(path);
    if (!read.ok()) {
        exitCode = Tool.fail(path, read.error.text());
        return std::nullopt;
    }
    // A member of a local is not moved by itself on return; without std::move the plug-in would be
    // copied.
    return std::move(read.plugin);
}

int checkCommand(const QString &path)
{
    int exitCode = 0;
    const std::optional<TicketPlugin> plugin = loadPlugin(path, exitCode);
    if (!plugin)
        return exitCode;
    QStringList lines = plugin->info().capabilityLines();
    // The numbers start at 0, so each can be given to draw as --company.
    for (qsizetype i = 0; i < plugin->companies.size(); ++i)
        lines << QStringLiteral("社名 %1: %2").arg(i).arg(plugin->companies[i]);
    return Tool.writeStdout((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Parses in 64 bits, so that a number just outside a 32-bit range, such as 2147483648, is still
// read and then refused by the limits. value is overwritten even when the result is false.
bool parseInteger(const QString &text, qint64 min, qint64 max, qint64 &value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= min && value <= max;
}

int drawCommand(const QStringList &args)
{
    const QString &pluginPath = args[0];
    const QString &outPath = args[1];
    // Optional, because 0 is a valid number for all three and could not stand for an option left
    // out.
    std::optional<qint64> route, ticket, stop;
    qint64 company = -1;
    std::optional<QString> name;
    // The month comes first. A text given with --date replaces this as it is, with no check of its
    // form.
    QString date = SystemClock::today().toString(QStringLiteral("MM-dd-yyyy"));
    QString time = SystemClock::now().toString(QStringLiteral("HH:mm:ss"));

    // Starts after the two paths and takes the options in pairs, a name and its value.
    for (qsizetype i = 2; i < args.size(); i += 2) {
        const QString &option = args[i];
        if (i + 1 >= args.size())
            return Tool.usage(QStringLiteral("%1 の値がありません").arg(TextExcerpt::cut(option)));
        const QString &value = args[i + 1];
        qint64 number = 0;
        // Leaves the parsed number in number for the branch that called it. It runs only after the
        // option's name has matched, because && stops at the first false.
        auto integer
            = [&](qint64 min, qint64 max) { return parseInteger(value, min, max, number); };
        // A known option with a bad value fails its own branch and falls through to the list near
        // the end, which reports the value and not the name: --stop 40000 goes that way. --name
        // and --date are not in that list because they take any text. The length test on --time
        // asks for two digits in each part, so 8:05:00 is refused.
        if (option == QLatin1String("--route") && integer(0, 2147483647))
            route = number;
        else if (option == QLatin1String("--ticket") && integer(-32768, 32767))
            ticket = number;
        else if (option == QLatin1String("--stop") && integer(-32768, 32767))
            stop = number;
        else if (option == QLatin1String("--company") && integer(-1, 32767))
            company = number;
        else if (option == QLatin1String("--name"))
            name = value;
        else if (option == QLatin1String("--date"))
            date = value;
        else if (option == QLatin1String("--time") && value.size() == 8
            && QTime::fromString(value, QStringLiteral("HH:mm:ss")).isValid())
            time = value;
        else if (option.startsWith(QLatin1String("--"))
            && QStringList {QStringLiteral("--route"), QStringLiteral("--ticket"),
                QStringLiteral("--stop"), QStringLiteral("--company"), QStringLiteral("--time")}
                   .contains(option))
            return Tool.usage(QStringLiteral("%1 の値が正しくありません: %2")
                                  .arg(option, TextExcerpt::cut(value)));
        else
            return Tool.usage(
                QStringLiteral("知らないオプションです: %1").arg(TextExcerpt::cut(option)));
    }
    // Date, time and company have defaults; these four do not.
    if (!route || !ticket || !stop || !name)
        return Tool.usage(QStringLiteral("--route、--ticket、--stop、--name は必ず書きます"));

    int exitCode = 0;
    const std::optional<TicketPlugin> plugin = loadPlugin(pluginPath, exitCode);
    if (!plugin)
        return exitCode;

    // The preview's picture box: white, the plug-in's size.
    QImage image(plugin->width, plugin->height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    // The casts lose nothing, because the limits used for parsing above are those of the types
    // here. A wider limit there would need a wider type here.
    TicketPainter::draw(*plugin, image,
        {*name, date, time, qint32(*route), qint16(*ticket), qint16(*stop), int(company)});

    // Encoded into memory first, so that a failed encoding never touches the output.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return Tool.fail(outPath, QStringLiteral("PNG にできません"));

    return Tool.writeWhole(outPath, png, {pluginPath});
}

// Qt's own notes about the session it runs in (no runtime folder, no
// display) are no business of the user's; errors keep their one line.
void quietQtNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Tool.error(message);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the application object, whose construction can already produce such notes.
    qInstallMessageHandler(quietQtNotes);
    // The tool opens no window; text still needs the font machinery.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be settled before it. One
    // already set in the environment is kept.
    QGuiApplication app(argc, argv);
    Fonts::installSubstitutions();
    const QStringList args = app.arguments().mid(1);

    if (ToolOutput::asksForHelp(args))
        return Tool.help();
    if (args.size() == 2 && args[0] == QLatin1String("check"))
        return checkCommand(args[1]);
    // drawCommand reads its first two arguments without checking, so both paths must be present
    // here; the word draw makes the count three.
    if (args.size() >= 3 && args[0] == QLatin1String("draw"))
        return drawCommand(args.mid(1));
    return Tool.usage();
}
