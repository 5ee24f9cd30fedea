// kirevo-hy3: makes fare data files (.hy3) from CSV or from a route of a
// GTFS-JP feed, and turns them back into CSV.
//
// Exit codes: 0 done, 1 the input or output failed (one line on stderr),
// 2 the command line was wrong (usage on stderr).

#include "ToolOutput.h"
#include "faredata/FareCsv.h"
#include "faredata/FareFile.h"
#include "faredata/FareKinds.h"
#include "gtfs/GtfsAnnouncements.h"
#include "gtfs/GtfsArchive.h"
#include "gtfs/GtfsFares.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsRouteImport.h"
#include "platform/TextExcerpt.h"
#include "platform/WholeFileSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace {

// Converts fare data between CSV, GTFS-JP feeds and .hy3 files. main() takes the kind option out
// of an import or export line and runs that command, and hands the rest of a gtfs line to
// gtfsCommand(), which parses it, loads the feed and then either lists it or prepares the output
// in memory before writing it as one set. Helpers that check something return a reason text, empty
// when there is no fault; commands return an exit code. A summary comes only after a successful
// write, and moves to stderr when data occupies standard output.
const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-hy3 import [--kind KIND] ROUTE.csv OUT.hy3\n"
      "        CSV から運賃データファイルを作る (make a fare data file from CSV)\n"
      "  kirevo-hy3 export [--kind KIND] IN.hy3\n"
      "        運賃データファイルを CSV で標準出力へ (write a fare data file as CSV to stdout)\n"
      "        KIND: cash（現金、既定）・ic（IC）・child（小児）・childic（小児IC）。cash 以外は\n"
      "        運賃データファイルの横の種類のファイル（12.hy3 → 12.ic.hy3）を書き・読む\n"
      "        (the kind of fares, cash by default; any other kind writes or reads the kind's\n"
      "         file beside the fare data file: 12.hy3 → 12.ic.hy3)\n"
      "  kirevo-hy3 gtfs FEED --list [--keep-pole-names] [--rider-category ID]\n"
      "        GTFS-JP のフィード（.zip かフォルダー）の路線（名称・事業者・運賃の種類）と、\n"
      "        便の停留所パターン（停留所の数・始点と終点・便の数・行先）を一覧する\n"
      "        (list the routes of a GTFS-JP feed, a .zip or a folder, with their names,\n"
      "         operators and kinds of fares, and the stop patterns of their trips: stop\n"
      "         counts, first and last stops, trips and headsigns)\n"
      "  kirevo-hy3 gtfs FEED --route ID [--direction 0|1] [--pattern K]\n"
      "                 [--keep-pole-names] [--rider-category ID] [--announcements FILE] OUT.hy3\n"
      "        路線 ID の 1 パターンから運賃データファイルを作る。既定は方向 0（なければ\n"
      "        ある方向）で便の最も多いパターン。K は --list の番号。停留所名の末尾の\n"
      "        「1番のりば」などは外す（--keep-pole-names で停留所名のまま）\n"
      "        (make a fare data file from one stop pattern of route ID; by default the\n"
      "         pattern with the most trips in direction 0, or in the only direction\n"
      "         there is; K is the number --list shows; a trailing pole number such as\n"
      "         \"1番のりば\" is dropped from stop names, --keep-pole-names keeps them)\n"
      "        --announcements FILE: その停留所ごとの放送用データ（Shift-JIS、読みは\n"
      "        translations.txt からルビ ｜名前《よみ》 で）も FILE に書く\n"
      "        (also write the route's announcement file, one announcement per stop,\n"
      "         Shift-JIS, with the readings of translations.txt as ruby ｜name《reading》)\n"
      "        フィードにある運賃の種類（IC・小児・小児IC）も OUT.hy3 の横に書く\n"
      "        （12.hy3 → 12.ic.hy3 など）。小児運賃は rider_categories.txt の小児の区分\n"
      "        から。--rider-category ID でほかの区分を小児運賃にする\n"
      "        (also write the kinds of fares the feed has, IC, child and child IC, beside\n"
      "         OUT.hy3: 12.hy3 → 12.ic.hy3 and so on; child fares come from the child's\n"
      "         category of rider_categories.txt, --rider-category ID takes another one)\n"
      "  kirevo-hy3 --help                     この説明 (this text)\n"
      "\n"
      "出力ファイルに - と書くと標準出力へ。入力は通常のファイルだけです。\n"
      "(an output file of - is standard output; inputs must be regular files)\n"
      "終了コード / exit codes: 0 成功 (done), 1 入出力のエラー (input or output error),\n"
      "  2 コマンドラインの誤り (wrong command line)\n";

constexpr ToolOutput Tool("kirevo-hy3", Usage, "読み込めません", "書き込めません");

// Picks the most exact position the error has: a line gives "a.csv:12", a byte offset goes into
// the message, and without either only the file is named. Lines count from 1, so 0 means none;
// offset 0 is a real position, so only a negative one means none.
int failAt(const QString &file, const FareCsv::Error &error)
{
    if (error.line > 0)
        return Tool.fail(QStringLiteral("%1:%2").arg(file).arg(error.line), error.message);
    if (error.offset >= 0)
        return Tool.fail(
            file, QStringLiteral("バイト位置 %1: %2").arg(error.offset).arg(error.message));
    return Tool.fail(file, error.message);
}

// Takes "--kind KIND" or "--kind=KIND" out of the arguments of import and
// export; an empty reason means the line was sound.
QString takeKind(QStringList &args, FareKinds::Kind &kind)
{
    // Set first, so that a line without the option leaves the caller with a defined kind.
    kind = FareKinds::Kind::Cash;
    bool seen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QLatin1String("--kind")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--kind に運賃の種類がありません");
            // The next argument is taken as the value whatever it looks like, and both leave the
            // list, so that only file names remain for main() to count.
            value = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--kind="))) {
            // The prefix "--kind=" is 7 characters long, so "--kind=ic" leaves "ic".
            value = args[i].mid(7);
            args.remove(i);
        } else {
            continue;
        }
        // The removal moved the next argument into place i, so the index steps back for the loop's
        // ++i to land on it. At i = 0 this gives -1, which needs the signed qsizetype.
        --i;
        const std::optional<FareKinds::Kind> named = FareKinds::fromKey(value);
        if (!named)
            return QStringLiteral("--kind は cash・ic・child・childic のどれかです: %1")
                .arg(TextExcerpt::quoted(value));
        // The same kind given twice is harmless and accepted; only two different ones are refused.
        if (seen && *named != kind)
            return QStringLiteral("--kind が二つあります");
        kind = *named;
        seen = true;
    }
    return QString();
}

// The file of `kind` for the fare data file at `path`; standard output stays so.
QString kindPath(const QString &path, FareKinds::Kind kind)
{
    return ToolOutput::isStandardOutput(path) ? path : FareKinds::pathFor(path, kind);
}

// A kind's file must have the cash file's stops and ticket numbers, or the
// program leaves it out; where the cash file is there, it is checked first.
QString mismatchWithCash(const QString &cashPath, const std::vector<FareRecord> &records)
{
    // An empty text means no objection: with standard output or no cash file there is nothing to
    // compare with.
    if (ToolOutput::isStandardOutput(cashPath) || !QFileInfo(cashPath).isFile())
        return QString();
    const FareFile::FileResult cash = FareFile::readFile(cashPath);
    // A cash file that is there but cannot be read stops the import, as the match cannot be shown.
    if (!cash.ok())
        return QStringLiteral("%1: %2").arg(cashPath, cash.error);
    // Compared before the loop, which uses one index for both lists and would otherwise run past
    // the shorter one.
    if (cash.data.records.size() != records.size())
        return QStringLiteral("停留所の数が運賃データ %1 と違います（%2 と %3）")
            .arg(cashPath)
            .arg(cash.data.records.size())
            .arg(records.size());
    // Stops at the first difference and reports it counted from 1, so records[0] is row 1.
    for (std::size_t n = 0; n < records.size(); ++n) {
        if (cash.data.records[n].ticketNo != records[n].ticketNo)
            return QStringLiteral("%1 行目の整理券番号が運賃データ %2 と違います（%3 と %4）")
                .arg(n + 1)
                .arg(cashPath)
                .arg(cash.data.records[n].ticketNo)
                .arg(records[n].ticketNo);
    }
    return QString();
}

// Reads, parses, compares and encodes before anything is written, so a fault in the CSV leaves the
// output file as it was.
int importCommand(const QString &csvPath, const QString &fareFilePath, FareKinds::Kind kind)
{
    QByteArray csv;
    if (const int status = Tool.readFile(csvPath, csv); status != 0)
        return status;
    const FareCsv::ImportResult imported = FareCsv::importCsv(csv);
    if (!imported.ok)
        return failAt(csvPath, imported.error);
    const QString outPath = kindPath(fareFilePath, kind);
    if (kind != FareKinds::Kind::Cash) {
        // Gets the path the user named, not outPath: the comparison is with the cash file, while
        // the output is the kind's file beside it.
        if (const QString mismatch = mismatchWithCash(fareFilePath, imported.records);
            !mismatch.isEmpty())
            return Tool.fail(csvPath, mismatch);
    }
    const FareFile::WriteResult written = FareFile::write(imported.records);
    if (!written.ok())
        return Tool.fail(csvPath, written.error);
    // Asked before the write, because replacing a file that standard output goes to would change
    // the answer.
    const bool toStdout = ToolOutput::isStandardOutput(outPath);
    // The CSV is named as an input so that an output which is the same file is refused and does
    // not overwrite its own source.
    if (const int status = Tool.writeWhole(outPath, written.bytes, {csvPath}); status != 0)
        return status;
    QString summary
        = QStringLiteral("%1: 停留所 %2 件を書き込みました（%3 を %4 として読みました）")
              .arg(outPath)
              .arg(imported.records.size())
              .arg(csvPath, FareCsv::encodingName(imported.encoding));
    if (kind != FareKinds::Kind::Cash)
        summary += QStringLiteral("、%1運賃").arg(FareKinds::caption(kind));
    // With the fare data on standard output, the summary must not join it.
    if (toStdout) {
        ToolOutput::printLine(stderr, summary);
        return 0;
    }
    // Goes through writeStdout() so that a summary that cannot be printed also shows in the exit
    // code.
    return Tool.writeStdout((summary + u'\n').toUtf8());
}

int exportCommand(const QString &fareFilePath, FareKinds::Kind kind)
{
    // The user names the cash file for any kind; the file really read, and named in errors, is the
    // one pathFor() gives.
    const QString hy3Path = FareKinds::pathFor(fareFilePath, kind);
    QByteArray bytes;
    if (const int status = Tool.readFile(hy3Path, bytes); status != 0)
        return status;
    // Works on the raw bytes, which is why an error here can carry a byte offset for failAt() to
    // show.
    const FareCsv::ExportResult exported = FareCsv::exportCsv(bytes);
    if (!exported.ok)
        return failAt(hy3Path, exported.error);
    return Tool.writeStdout(exported.csv);
}

// The parsed gtfs line. The defaults stand for "not given" and are tested as such later, so they
// must stay outside the values a user can enter.
struct GtfsArguments
{
    QString feed;
    QString out;
    bool list = false;
    QString route;
    // Set only together with a route that is not empty; it tells an import from a line that has
    // neither --list nor --route.
    bool hasRoute = false;
    // -1 until given, since 0 and 1 are both real directions.
    int direction = -1;
    // 0 until given; the numbers shown by --list that a user may enter start from 1.
    int pattern = 0;
    bool keepPoleNames = false;
    QString announcements; // empty: none
    QString riderCategory; // empty: the feed's child's category
};

// Reads "gtfs FEED ..." with its options in any order, "--name value" or
// "--name=value"; an empty reason means the line was sound.
QString parseGtfsArguments(const QStringList &args, GtfsArguments &parsed)
{
    QStringList positional;
    bool optionsEnded = false; // after "--", a name such as "--x.zip" is a file
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        if (!optionsEnded && option == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only a leading "--" makes an option, so a lone "-" counts as a file name and can stand
        // for standard output.
        if (optionsEnded || !option.startsWith(QLatin1String("--"))) {
            positional << option;
            continue;
        }
        QString value;
        bool hasValue = false;
        // Split at the first "=" only, so "--route=a=b" gives the option "--route" and the value
        // "a=b".
        if (const qsizetype equals = option.indexOf(u'='); equals > 0) {
            value = option.mid(equals + 1);
            option = option.left(equals);
            hasValue = true;
        }
        // Uses the value after "=" when there was one, even an empty one, and otherwise consumes
        // the next argument by moving i on, so that the loop does not read it again. That argument
        // is not inspected: "--route --list" asks for a route called "--list".
        auto takeValue = [&]() {
            if (!hasValue && i + 1 < args.size()) {
                value = args[++i];
                hasValue = true;
            }
            return hasValue;
        };
        if (option == QLatin1String("--list") || option == QLatin1String("--keep-pole-names")) {
            // Flags never call takeValue(), so a value can only have come with "=", as in
            // "--list=yes".
            if (hasValue)
                return QStringLiteral("%1 は値を取りません").arg(option);
            (option == QLatin1String("--list") ? parsed.list : parsed.keepPoleNames) = true;
        } else if (option == QLatin1String("--route")) {
            // takeValue() has to run first, as it is what fills value; the second test catches
            // "--route=" with nothing after it.
            if (!takeValue() || value.isEmpty())
                return QStringLiteral("--route に路線の route_id がありません");
            parsed.route = value;
            parsed.hasRoute = true;
        } else if (option == QLatin1String("--rider-category")) {
            if (!takeValue() || value.isEmpty())
                return QStringLiteral("--rider-category に rider_category_id がありません");
            parsed.riderCategory = value;
        } else if (option == QLatin1String("--announcements")) {
            if (!takeValue() || value.isEmpty())
                return QStringLiteral("--announcements に放送用データのファイル名がありません");
            parsed.announcements = value;
        } else if (option == QLatin1String("--direction")) {
            // Compared as text, so "01" or "+1" is refused and the conversion below cannot fail.
            if (!takeValue() || (value != QLatin1String("0") && value != QLatin1String("1")))
                return QStringLiteral("--direction は 0 か 1 です");
            parsed.direction = value.toInt();
        } else if (option == QLatin1String("--pattern")) {
            bool ok = false;
            // Without a value ok stays false, so a missing, unreadable or too small number all end
            // in the one reason below.
            const int number = takeValue() ? value.toInt(&ok) : 0;
            if (!ok || number < 1)
                return QStringLiteral("--pattern は 1 以上の番号です");
            parsed.pattern = number;
        } else {
            return QStringLiteral("知らないオプションです: %1").arg(TextExcerpt::cut(option));
        }
    }
    if (positional.isEmpty())
        return QStringLiteral("フィード（.zip かフォルダー）がありません");
    // Taking the feed out leaves only output names in the list, which the checks below count.
    parsed.feed = positional.takeFirst();
    if (parsed.list) {
        // The rider category and the pole name option are not refused here, because they change
        // what the list shows.
        if (parsed.hasRoute || parsed.direction >= 0 || parsed.pattern > 0
            || !parsed.announcements.isEmpty() || !positional.isEmpty())
            return QStringLiteral("--list は --route・--direction・--pattern・--announcements・"
                                  "出力ファイルと一緒には使えません");
        return QString();
    }
    if (!parsed.hasRoute)
        return QStringLiteral("--list か --route ID が要ります");
    if (positional.size() != 1)
        return QStringLiteral("出力ファイル（OUT.hy3）を一つ指定してください");
    parsed.out = positional.front();
    if (!parsed.announcements.isEmpty()) {
        if (ToolOutput::isStandardOutput(parsed.out)
            && ToolOutput::isStandardOutput(parsed.announcements))
            return QStringLiteral("運賃データと放送用データの両方を標準出力には書けません");
        // Compared by name, since neither file need exist yet; absolute paths make "a.hy3" equal
        // to its full path in the current folder.
        if (QFileInfo(parsed.out).absoluteFilePath()
            == QFileInfo(parsed.announcements).absoluteFilePath())
            return QStringLiteral("運賃データと放送用データに同じファイルは使えません");
    }
    return QString();
}

// A negative direction means the pattern has none, and is shown as a dash.
QString directionText(int direction)
{
    return direction < 0 ? QStringLiteral("方向 -") : QStringLiteral("方向 %1").arg(direction);
}

// The rider category of the child's fares: the one named, else the feed's own.
// A name that is no category, or an adult's, is the error.
QString childCategoryOf(const GtfsFeed &feed, const QString &named, int &category)
{
    // The default is stored first, so that a line without --rider-category can return at once.
    // When a reason is returned, category must not be used.
    category = feed.defaultChildCategory();
    if (named.isEmpty())
        return {};
    category = feed.findRiderCategory(named.toUtf8());
    // Membership in the candidates is the only test, so it covers an unknown ID and an existing
    // category that cannot be the child's alike.
    const std::vector<int> candidates = feed.childCandidates();
    if (std::find(candidates.begin(), candidates.end(), category) != candidates.end())
        return {};
    // The IDs that would have been accepted go into the message, so that the user can correct the
    // line from it.
    QStringList ids;
    for (const int c : candidates)
        ids << QString::fromUtf8(feed.riderCategories[size_t(c)].id);
    return QStringLiteral("rider_categories.txt: 小児運賃にできる区分ではありません: %1（%2）")
        .arg(TextExcerpt::quoted(named),
            ids.isEmpty() ? QStringLiteral("区分がありません")
                          : QStringLiteral("区分: ") + ids.join(QStringLiteral("・")));
}

// Builds the whole list in memory and writes it in one piece at the end, so a failed write is
// reported once.
int gtfsList(const GtfsFeed &feed, bool keepPoleNames, int childCategory)
{
    QString out;
    for (size_t r = 0; r < feed.routes.size(); ++r) {
        const GtfsFeed::Route &route = feed.routes[r];
        out += QString::fromUtf8(route.id) + u'\t' + route.shortName + u'\t' + route.longName;
        // Without an operator the column is left out, not left empty, so the fares have no fixed
        // column and carry their own label.
        if (!route.agency.isEmpty())
            out += u'\t' + route.agency;
        out += QStringLiteral("\t運賃 ")
            + GtfsFares::kindsText(GtfsFares::kindsOf(feed, int(r), childCategory));
        out += u'\n';
        if (route.patterns.empty())
            out += QStringLiteral("\t便がありません\n");
        for (const GtfsFeed::Pattern &pattern : route.patterns) {
            // The number shown is what --pattern takes. front() and back() require a pattern with
            // at least one stop.
            out += QStringLiteral("\t%1\tパターン %2\t停留所 %3\t%4 → %5\t%6 便\n")
                       .arg(directionText(pattern.direction))
                       .arg(pattern.number)
                       .arg(pattern.stops.size())
                       .arg(feed.boardName(pattern.stops.front(), keepPoleNames),
                           feed.boardName(pattern.stops.back(), keepPoleNames))
                       .arg(pattern.trips);
            // The line already ends with a newline, so the headsign is inserted at size - 1, just
            // in front of it.
            if (!pattern.headsign.isEmpty())
                out.insert(out.size() - 1, QStringLiteral("\t行先 %1").arg(pattern.headsign));
        }
    }
    // Said apart from the list, so that the list stays one route a line.
    for (const QString &line : feed.unmappedFares)
        Tool.error(QStringLiteral("注意: %1").arg(line));
    return Tool.writeStdout(out.toUtf8());
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa
    { };
    struct stat sb
    { };
    // Device and inode together identify a file, so other names through links are recognised too.
    // A path that does not exist makes stat() fail and the answer false, which lets a new output
    // file pass.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// Refuses outputs that are the feed itself, gathers every file to write or remove, and commits
// them together. It expects prepared to be free of errors.
int writeGtfsOutputs(const GtfsArguments &parsed, const GtfsRouteImport::Prepared &prepared)
{
    const QByteArray &fare = prepared.fare;
    const QByteArray &announcements = prepared.tape;
    // "-" is only the command line's spelling; the file set works with paths, so it gets the
    // device in its place.
    auto outputPath = [](const QString &path) {
        return path == QLatin1String("-") ? QStringLiteral("/dev/stdout") : path;
    };
    QStringList outputs {parsed.out};
    if (!parsed.announcements.isEmpty())
        outputs << parsed.announcements;
    for (const QString &output : outputs) {
        // "-" is left out because sameFile() would look for a file of that name in the current
        // folder.
        if (output != QLatin1String("-") && sameFile(parsed.feed, output))
            return Tool.fail(output,
                QStringLiteral(
                    "書き込めません: 入力と同じファイルです (the same file as an input)"));
    }
    WholeFileSet set;
    set.add(outputPath(parsed.out), fare);
    if (!parsed.announcements.isEmpty())
        set.add(outputPath(parsed.announcements), announcements);
    // The kinds go beside the fare data file, written with it or not at all;
    // a kind the feed does not give must not stay from an older file.
    if (!ToolOutput::isStandardOutput(parsed.out)) {
        for (const FareKinds::Kind kind : FareKinds::Extra) {
            const QString path = FareKinds::pathFor(parsed.out, kind);
            // Looks for the kind among those the feed gave; end() means it has none.
            const auto made = std::find_if(prepared.kinds.begin(), prepared.kinds.end(),
                [kind](const GtfsRouteImport::Prepared::Kind &k) { return k.kind == kind; });
            // For 12.hy3 and a feed without IC fares, this puts 12.ic.hy3 down for removal.
            if (made != prepared.kinds.end())
                set.add(path, made->bytes);
            else
                set.remove(path);
        }
    }
    const WholeFileSet::Result result = set.commit();
    if (!result.ok) {
        Tool.error(GtfsRouteImport::failureText(result));
        return ToolOutput::ExitFailure;
    }
    return 0;
}

// Settles everything that can fail on the feed's side, from loading to the prepared bytes, before
// the first write; the notes and the summary follow only once the files are in place.
int gtfsCommand(const QStringList &args)
{
    GtfsArguments parsed;
    if (const QString reason = parseGtfsArguments(args, parsed); !reason.isEmpty())
        return Tool.usage(reason);

    // A pipe or a device would hold the archive reader for ever.
    if (const int status = Tool.refuseSpecialInput(parsed.feed); status != 0)
        return status;
    GtfsArchive archive;
    QString error;
    if (!archive.open(parsed.feed, error))
        return Tool.fail(parsed.feed, error);
    // Holds the archive by reference, so the archive must stay open and alive while load() calls
    // this for its tables.
    const GtfsTableSource source = [&archive](const QString &name) { return archive.table(name); };
    GtfsFeed feed;
    // An import keeps the stop times of its own route only.
    const auto loaded = parsed.list
        ? feed.load(source, GtfsFeed::Tables::RoutesAndAnyFares)
        : feed.load(source,
            parsed.announcements.isEmpty() ? GtfsFeed::Tables::RoutesAndFares
                                           : GtfsFeed::Tables::RoutesFaresAndReadings,
            parsed.route.toUtf8());
    // A value here is the error, not the success: load() returns nothing when all went well.
    if (loaded)
        return Tool.fail(parsed.feed, loaded->text());
    int childCategory = -1;
    // Settled before the list branch, because the list shows the kinds of fares and these depend
    // on the category too.
    if (const QString reason = childCategoryOf(feed, parsed.riderCategory, childCategory);
        !reason.isEmpty())
        return Tool.fail(parsed.feed, reason);
    if (parsed.list)
        return gtfsList(feed, parsed.keepPoleNames, childCategory);

    const int route = feed.findRoute(parsed.route.toUtf8());
    // A negative index means the feed has no such route; it must be caught before the index is
    // used as a size_t, where it would become huge.
    if (route < 0)
        return Tool.fail(parsed.feed,
            QStringLiteral("routes.txt: 路線 %1 がありません（--list で一覧できます）")
                .arg(TextExcerpt::quoted(parsed.route)));
    // Direction -1 and pattern 0 are passed on as they are when the user chose neither, leaving
    // the choice to this call.
    const GtfsFares::Choice choice = GtfsFares::choosePattern(
        feed.routes[static_cast<size_t>(route)], parsed.direction, parsed.pattern);
    // Must come before choice.pattern is dereferenced below.
    if (choice.error)
        return Tool.fail(parsed.feed, choice.error->text());
    // Made as the import dialog makes them, both before either is written,
    // so that a fault of the feed leaves both as they were.
    const GtfsRouteImport::Prepared prepared = GtfsRouteImport::prepare(feed, route,
        *choice.pattern, parsed.keepPoleNames, !parsed.announcements.isEmpty(), childCategory);
    if (prepared.error)
        return Tool.fail(parsed.feed, prepared.error->text());
    // Asked before writing: a file that standard output goes to is
    // replaced by the write.
    const bool toStdout = ToolOutput::isStandardOutput(parsed.out);
    const bool tapeToStdout
        = !parsed.announcements.isEmpty() && ToolOutput::isStandardOutput(parsed.announcements);
    // Both files go in together or neither: a fare file beside an
    // announcement file of the route before would misname every stop.
    if (const int status = writeGtfsOutputs(parsed, prepared); status != 0)
        return status;
    // Printed only after the write has succeeded, so that a failed write is not buried under notes
    // about fares.
    for (const QString &line : prepared.unmapped)
        Tool.error(QStringLiteral("%1: 注意: %2").arg(parsed.feed, line));
    QString summary = QStringLiteral("%1: 路線 %2 %3 パターン %4、停留所 %5 件、"
                                     "%6 区間のうち運賃のない区間 %7 件")
                          .arg(parsed.out, TextExcerpt::quoted(parsed.route),
                              directionText(choice.pattern->direction))
                          .arg(choice.pattern->number)
                          .arg(prepared.stops)
                          .arg(prepared.pairs)
                          .arg(prepared.pairsWithoutFare);
    // Tells the user that those sections carry a fare of 0 yen in the file, which is otherwise not
    // visible from the count.
    if (prepared.pairsWithoutFare > 0)
        summary += QStringLiteral("（0 円にしました）");
    if (!prepared.kinds.empty()) {
        // On standard output there is no neighbouring path for the other kinds, and
        // writeGtfsOutputs() skips them; the user is told which ones. section() with 1 drops the
        // first entry, so "A・B・C" leaves "B・C".
        if (toStdout) {
            Tool.error(QStringLiteral("%1: 注意: 運賃データを標準出力に書いたため、%2の運賃は"
                                      "書きませんでした")
                           .arg(parsed.feed, GtfsRouteImport::kindsText(prepared).section(u'・', 1)));
        } else {
            summary += QStringLiteral("、運賃の種類 ") + GtfsRouteImport::kindsText(prepared);
            // Names each file written beside the main one. Notes about fares too large to show
            // belong here as well, since they matter only for kinds that were really written.
            for (const GtfsRouteImport::Prepared::Kind &kind : prepared.kinds) {
                summary += QStringLiteral("（%1: %2）")
                               .arg(FareKinds::caption(kind.kind),
                                   QFileInfo(FareKinds::pathFor(parsed.out, kind.kind)).fileName());
                if (!kind.overShown.isEmpty())
                    Tool.error(QStringLiteral("%1: 注意: %2運賃: %3")
                                   .arg(parsed.feed, FareKinds::caption(kind.kind), kind.overShown));
            }
        }
    }
    // A warning, not a failure: the file is sound, the board shows it cut.
    if (!prepared.overShown.isEmpty())
        Tool.error(QStringLiteral("%1: 注意: %2").arg(parsed.feed, prepared.overShown));
    if (!parsed.announcements.isEmpty())
        summary += QStringLiteral("、放送用データ %1 件: %2")
                       .arg(prepared.tapeEntries)
                       .arg(parsed.announcements);
    // With a file on standard output, the summary must not join it.
    if (toStdout || tapeToStdout) {
        ToolOutput::printLine(stderr, summary);
        return 0;
    }
    return Tool.writeStdout((summary + u'\n').toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (ToolOutput::asksForHelp(args))
        return Tool.help();
    if (!args.isEmpty()
        && (args[0] == QLatin1String("import") || args[0] == QLatin1String("export"))) {
        // A copy, because takeKind() removes the option from it; what remains must be exactly the
        // file names, and args stays whole for the tests below.
        QStringList files = args.mid(1);
        FareKinds::Kind kind = FareKinds::Kind::Cash;
        // A wrong kind is reported with its reason before the files are counted, which would give
        // the bare usage.
        if (const QString reason = takeKind(files, kind); !reason.isEmpty())
            return Tool.usage(reason);
        if (args[0] == QLatin1String("import") && files.size() == 2)
            return importCommand(files[0], files[1], kind);
        if (args[0] == QLatin1String("export") && files.size() == 1)
            return exportCommand(files[0], kind);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("gtfs")) {
        // Help is looked for anywhere on a gtfs line, before parsing, where "--help" would be an
        // unknown option and "-h" a file name.
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h")))
            return Tool.help();
        return gtfsCommand(args.mid(1));
    }
    // Ends an empty line, an unknown command, and an import or export with the wrong number of
    // files.
    return Tool.usage();
}
