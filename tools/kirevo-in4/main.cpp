// kirevo-in4: makes a settings file (.in4) from readable "key = value"
// lines, and writes a settings file back as such lines.
//
// Exit codes: 0 done, 1 the input or output failed (one line on stderr),
// 2 the command line was wrong (usage on stderr).

#include "platform/Cp932.h"
#include "platform/TextExcerpt.h"
#include "settings/IniRecords.h"
#include "settings/SoundSlot.h"

#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <variant>
#include <vector>

namespace {

using IniRecords::Settings;

const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-in4 make SETTINGS.txt OUT.in4   読める設定から設定ファイルを作る\n"
      "                                         (make a settings file from readable settings)\n"
      "  kirevo-in4 dump IN.in4                 設定ファイルを読める形で標準出力へ\n"
      "                                         (write a settings file readably to stdout)\n"
      "  kirevo-in4 --help                      この説明 (this text)\n"
      "\n"
      "SETTINGS.txt は UTF-8 の「項目 = 値」の行です（# で始まる行は注釈）。項目名は dump "
      "の出力と\n"
      "同じです。書かない項目は初回起動時の値になります。パスの値が ./ か ../ で始まるときは、\n"
      "SETTINGS.txt のあるフォルダーからの絶対パスに直して書き込みます。\n"
      "SETTINGS.txt holds UTF-8 \"key = value\" lines (lines starting with # are comments); the "
      "keys\n"
      "are those dump prints. Keys left out take their first-run values. A path value starting\n"
      "with ./ or ../ is written as an absolute path from the folder of SETTINGS.txt.\n"
      "出力ファイルに - と書くと標準出力へ。入力は通常のファイルだけです。\n"
      "(an output file of - is standard output; inputs must be regular files)\n";

// Both commands report through this one object, so the usage text and the wording of read and
// write failures stay the same whichever of them fails.
constexpr ToolOutput Tool(
    "kirevo-in4", Usage, "読み込めません (cannot read)", "書き込めません (cannot write)");

using Ref = std::variant<qint16 *, qint32 *, quint32 *, QString *>;

// One line of the readable form. The same table serves both directions: makeCommand writes through
// the pointer that at returns and dumpCommand reads through it.
struct Key
{
    QString name;
    // Looked at by makeCommand alone, to turn ./ and ../ values into absolute paths; dumpCommand
    // prints the stored text unchanged.
    bool path = false;
    // Gives a pointer into the Settings it is handed, so the result is good only while that object
    // lives. The pointer's type, picked by the field's own type, later decides how the text is
    // parsed and printed.
    std::function<Ref(Settings &)> at;
};

// Every field of the file, in file order, by the name of its control.
std::vector<Key> keys()
{
    // The order of the add calls is the order of the lines dumpCommand prints. makeCommand finds
    // keys by name, so its input lines may come in any order.
    std::vector<Key> k;
    auto add = [&k](const QString &name, bool path, std::function<Ref(Settings &)> at) {
        k.push_back({name, path, std::move(at)});
    };
    // idx("Text2", 1) gives "Text2(1)".
    auto idx = [](const char *name, int i) {
        return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
    };
    // i is captured by value here and in the loops below, because the lambdas are called long
    // after the loop variable is gone.
    for (int i = 0; i < 2; ++i)
        add(idx("Text2", i), true,
            [i](Settings &s) { return Ref(&s.folder.Text2[std::size_t(i)]); });
    add(QStringLiteral("Check1"), false, [](Settings &s) { return Ref(&s.panel.Check1); });
    for (int i = 0; i < 3; ++i)
        add(idx("Command5", i), false,
            [i](Settings &s) { return Ref(&s.panel.Command5[std::size_t(i)]); });
    add(QStringLiteral("Combo2"), false, [](Settings &s) { return Ref(&s.panel.Combo2); });
    add(QStringLiteral("Check2"), false, [](Settings &s) { return Ref(&s.panel.Check2); });
    // The list is the file's order, not the index order. The key keeps the real index, so the
    // third line printed from this group is Option3(7).
    for (int i : {0, 1, 7, 6, 3, 2, 4, 5})
        add(idx("Option3", i), false,
            [i](Settings &s) { return Ref(&s.panel.Option3[std::size_t(i)]); });
    for (int i = 0; i < 3; ++i)
        add(idx("txtSelectPanel", i), true,
            [i](Settings &s) { return Ref(&s.panel.txtSelectPanel[std::size_t(i)]); });
    for (int i = 0; i < 3; ++i)
        add(idx("Command8", i), false,
            [i](Settings &s) { return Ref(&s.degit.Command8[std::size_t(i)]); });
    // The pairs come out as Check3(0), Combo4(0), Check3(4), Check3(1), Combo4(1), Check3(2),
    // Combo4(2), Check3(3).
    for (int i : {0, 4, 1, 2, 3}) {
        add(idx("Check3", i), false,
            [i](Settings &s) { return Ref(&s.degit.Check3[std::size_t(i)]); });
        // Combo4(4) and Combo4(3) are held back here and added once the loop is done, in that
        // order.
        if (i != 4 && i != 3)
            add(idx("Combo4", i), false,
                [i](Settings &s) { return Ref(&s.degit.Combo4[std::size_t(i)]); });
    }
    // The fare column comes before its box.
    add(idx("Combo4", 4), false, [](Settings &s) { return Ref(&s.degit.Combo4[4]); });
    add(idx("Combo4", 3), false, [](Settings &s) { return Ref(&s.degit.Combo4[3]); });
    for (int i = 0; i < 2; ++i)
        add(idx("Command9", i), false,
            [i](Settings &s) { return Ref(&s.chimei.Command9[std::size_t(i)]); });
    add(QStringLiteral("Combo3"), false, [](Settings &s) { return Ref(&s.chimei.Combo3); });
    add(QStringLiteral("Check4"), false, [](Settings &s) { return Ref(&s.chimei.Check4); });
    // The key keeps the box's index; the slot says what the sound is for.
    auto sound = [&](SoundSlot slot) {
        // The one index goes into both the key and the array access, so the name printed and the
        // element reached can't drift apart.
        const std::size_t i = soundIndex(slot);
        add(idx("txtSelectSound", int(i)), true,
            [i](Settings &s) { return Ref(&s.sound.txtSelectSound[i]); });
    };
    // member points to one of the option arrays in SoundInfo. It is auto so that one helper takes
    // arrays of different types, such as those of different lengths.
    auto option = [&](const char *name, int i, auto member) {
        add(idx(name, i), false,
            [i, member](Settings &s) { return Ref(&(s.sound.*member)[std::size_t(i)]); });
    };
    sound(SoundSlot::RouteSetting);
    sound(SoundSlot::Reset);
    // Option2 is listed in two runs: 0 and 1 here, 2 and 3 after the sounds of StepValueSounds.
    option("Option2", 0, &IniRecords::SoundInfo::Option2);
    option("Option2", 1, &IniRecords::SoundInfo::Option2);
    option("Option6", 0, &IniRecords::SoundInfo::Option6);
    option("Option6", 1, &IniRecords::SoundInfo::Option6);
    sound(SoundSlot::Step);
    add(QStringLiteral("Combo1"), false, [](Settings &s) { return Ref(&s.sound.Combo1); });
    for (const SoundSlot slot : StepValueSounds)
        sound(slot);
    option("Option2", 2, &IniRecords::SoundInfo::Option2);
    option("Option2", 3, &IniRecords::SoundInfo::Option2);
    option("Option7", 0, &IniRecords::SoundInfo::Option7);
    option("Option7", 1, &IniRecords::SoundInfo::Option7);
    sound(SoundSlot::BeforeAnnouncement);
    for (const SoundSlot slot : AnnouncementFlagSounds)
        sound(slot);
    add(QStringLiteral("chkUseSeiriPrev"), false,
        [](Settings &s) { return Ref(&s.seiriken.chkUseSeiriPrev); });
    add(QStringLiteral("txtSeiriPlgDir"), true,
        [](Settings &s) { return Ref(&s.seiriken.txtSeiriPlgDir); });
    for (int i = 0; i < 3; ++i)
        add(idx("Option4", i), false,
            [i](Settings &s) { return Ref(&s.seiriken.Option4[std::size_t(i)]); });
    add(QStringLiteral("Label10"), false, [](Settings &s) { return Ref(&s.seiriken.Label10); });
    // The frmCtl. prefix is needed: Check2 and Check4 are already keys above, and the search in
    // makeCommand stops at the first match, so a repeated name would leave the later field out of
    // reach.
    add(QStringLiteral("frmCtl.EntryPanel"), false,
        [](Settings &s) { return Ref(&s.ctrl.EntryPanel); });
    for (int i = 0; i < 2; ++i)
        add(QStringLiteral("frmCtl.HScroll1(%1)").arg(i), false,
            [i](Settings &s) { return Ref(&s.ctrl.HScroll1[std::size_t(i)]); });
    add(QStringLiteral("frmCtl.Check2"), false, [](Settings &s) { return Ref(&s.ctrl.Check2); });
    add(QStringLiteral("frmCtl.Check4"), false, [](Settings &s) { return Ref(&s.ctrl.Check4); });
    add(QStringLiteral("frmCtl.Left"), false, [](Settings &s) { return Ref(&s.ctrl.Left); });
    add(QStringLiteral("frmCtl.Top"), false, [](Settings &s) { return Ref(&s.ctrl.Top); });
    // Left and Top exist for two windows, hence the prefix here too.
    add(QStringLiteral("Form1.Left"), false, [](Settings &s) { return Ref(&s.form.Left); });
    add(QStringLiteral("Form1.Top"), false, [](Settings &s) { return Ref(&s.form.Top); });
    for (int i = 0; i < 17; ++i)
        add(idx("CustColors", i), false,
            [i](Settings &s) { return Ref(&s.custColors[std::size_t(i)]); });
    // These keys count from 1 and the array from 0: Degit(1) is formats[0] and Degit(32) is
    // formats[31].
    for (int i = 1; i <= 32; ++i) {
        add(QStringLiteral("Degit(%1).Shift").arg(i), false,
            [i](Settings &s) { return Ref(&s.formats[std::size_t(i - 1)].Shift); });
        add(QStringLiteral("Degit(%1).ZeroMode").arg(i), false,
            [i](Settings &s) { return Ref(&s.formats[std::size_t(i - 1)].ZeroMode); });
        add(QStringLiteral("Degit(%1).FillZero").arg(i), false,
            [i](Settings &s) { return Ref(&s.formats[std::size_t(i - 1)].FillZero); });
    }
    return k;
}

// The values in force when the program starts without a settings file.
Settings firstRun()
{
    // Fields not set below keep the values Settings itself starts with.
    Settings s;
    s.panel.Check1 = 1;
    // Colours hold blue in the higher byte and red in the lowest: 0x0080C0FF is red 255, green
    // 192, blue 128, a light orange.
    s.panel.Command5 = {0x00FFFFFF, 0x00C0FFC0, 0x0080C0FF};
    s.panel.Option3[0] = s.panel.Option3[7] = s.panel.Option3[3] = s.panel.Option3[4] = -1;
    s.degit.Command8 = {0x00808080, 0x00969696, 0x0072D2F8};
    s.chimei.Command9 = {0x00808080, 0x0000FFFF};
    s.chimei.Combo3 = -1;
    s.sound.Option6[1] = s.sound.Option2[0] = s.sound.Option7[0] = s.sound.Option2[2] = -1;
    s.seiriken.Option4[0] = -1;
    // Today's date is taken when the tool runs, so the same settings text gives different bytes on
    // another day unless it sets Label10 itself.
    s.seiriken.Label10 = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    s.ctrl.HScroll1 = {1, 0};
    return s;
}

// Reads decimal, or hexadecimal after 0x. Empty text and trailing characters fail, and out is left
// alone on failure.
bool parseNumber(const QString &text, qint64 low, qint64 high, qint64 &out)
{
    bool ok = false;
    // The base is given outright, so 010 is ten and not octal. Reading into 64 bits lets the range
    // check see the true number: 0xFFFF is 65535 and is refused for a 16-bit field, not wrapped to
    // -1.
    const qint64 v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? text.mid(2).toLongLong(&ok, 16)
        : text.toLongLong(&ok, 10);
    if (!ok || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Stores text into the field; an empty string when all is well, else why not.
QString assign(Ref ref, const QString &text)
{
    // Wide enough for each of the three number types; the casts below lose nothing because
    // parseNumber has already checked the range.
    qint64 v = 0;
    // get_if gives a pointer to the pointer held, or null when the field is of another type, hence
    // the double dereference when storing.
    if (auto *p = std::get_if<qint16 *>(&ref)) {
        if (!parseNumber(
                text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), v))
            return QStringLiteral(
                "-32768 から 32767 の整数ではありません (not a 16-bit integer): %1")
                .arg(TextExcerpt::cut(text));
        **p = qint16(v);
    } else if (auto *p = std::get_if<qint32 *>(&ref)) {
        if (!parseNumber(
                text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v))
            return QStringLiteral("32 ビットの整数ではありません (not a 32-bit integer): %1")
                .arg(TextExcerpt::cut(text));
        **p = qint32(v);
    } else if (auto *p = std::get_if<quint32 *>(&ref)) {
        // The field is unsigned, so -1 is refused here although both signed types accept it.
        if (!parseNumber(text, 0, std::numeric_limits<quint32>::max(), v))
            return QStringLiteral("色 (0x00BBGGRR) ではありません (not a colour): %1")
                .arg(TextExcerpt::cut(text));
        **p = quint32(v);
    } else {
        *std::get<QString *>(ref) = text;
    }
    return {};
}

// The counterpart of assign: numbers and colours are printed in a form that parseNumber reads back
// to the same value.
QString shown(Ref ref)
{
    if (auto *p = std::get_if<qint16 *>(&ref))
        return QString::number(**p);
    if (auto *p = std::get_if<qint32 *>(&ref))
        return QString::number(**p);
    // Padded to eight digits so that colours line up with the 0x00BBGGRR form: 255 is printed as
    // 0x000000FF.
    if (auto *p = std::get_if<quint32 *>(&ref))
        return QStringLiteral("0x")
            + QString::number(**p, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return *std::get<QString *>(ref);
}

// Lays the lines of the text over the first-run values and encodes the result. Each bad line
// returns at once, before writeWhole is reached, so a faulty text produces no output file.
int makeCommand(const QString &textPath, const QString &outPath)
{
    QByteArray text;
    // A readable settings text is never this long; a mistaken argument is refused.
    constexpr qint64 limit = 16 * 1024 * 1024;
    if (const int status = Tool.readFile(textPath, text, limit); status != 0)
        return status;
    // Relative path values are taken from the folder of the text, not from the folder the tool was
    // started in.
    const QDir base = QFileInfo(textPath).absoluteDir();

    Settings s = firstRun();
    const std::vector<Key> table = keys();
    QSet<QString> seen;
    // Splitting before decoding can't cut a character in two, since a newline byte never occurs
    // inside a multi-byte UTF-8 sequence.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Lines count from 1, blank and comment lines included, so the number matches what an
        // editor shows.
        const QString where = QStringLiteral("%1:%2").arg(textPath).arg(n + 1);
        QString line = QString::fromUtf8(lines[n]);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The first equals sign divides the line, so a value may hold more of them: "Text2(0) =
        // /data/a=b" stores /data/a=b.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return Tool.fail(
                where, QStringLiteral("「項目 = 値」ではありません (not \"key = value\")"));
        const QString name = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        const auto key = std::find_if(
            table.begin(), table.end(), [&](const Key &k) { return k.name == name; });
        if (key == table.end())
            return Tool.fail(where,
                QStringLiteral("不明な項目です (unknown key): %1").arg(TextExcerpt::cut(name)));
        // A repeated key is an error, so neither of two conflicting lines wins silently.
        if (seen.contains(name))
            return Tool.fail(where,
                QStringLiteral("二度目の指定です (given twice): %1").arg(TextExcerpt::cut(name)));
        seen.insert(name);
        // With the text in /data/set, ./voice becomes /data/set/voice and ../voice becomes
        // /data/voice. A bare name, an absolute path or an empty value is stored as written.
        if (key->path
            && (value == QLatin1String(".") || value == QLatin1String("..")
                || value.startsWith(QLatin1String("./")) || value.startsWith(QLatin1String("../"))))
            value = QDir::cleanPath(base.absoluteFilePath(value));
        // at(s) points into s itself, so a successful assign has already changed the settings.
        const QString why = assign(key->at(s), value);
        if (!why.isEmpty())
            return Tool.fail(where, why);
        // Checked here, while the line number is known, and after the path was made absolute,
        // since the longer form is what gets stored. The limit counts encoded bytes, and a kanji
        // takes two. For number fields the result is ignored.
        bool encodable = true;
        const QByteArray stored = Cp932::encode(value, &encodable);
        if (std::holds_alternative<QString *>(key->at(s))
            && (!encodable || stored.size() > IniRecords::MaxTextBytes))
            return Tool.fail(where,
                QStringLiteral(
                    "Shift-JIS で 65535 バイト以内に表せません (not storable as Shift-JIS): %1")
                    .arg(TextExcerpt::cut(value)));
    }

    const QByteArray bytes = IniRecords::encode(s);
    return Tool.writeWhole(outPath, bytes, {textPath});
}

int dumpCommand(const QString &path)
{
    QByteArray bytes;
    if (const int status = Tool.readFile(path, bytes, IniRecords::MaxFileBytes); status != 0)
        return status;
    // Decoding finishes before anything is printed, so a file that ends early gives an error with
    // its byte position and no partial listing.
    IniRecords::DecodeResult read = IniRecords::decode(bytes);
    if (!read.ok)
        return Tool.fail(path,
            QStringLiteral(
                "バイト位置 %1: ファイルが途中で終わっています (the file ends too early)")
                .arg(read.failedAt));
    QString out;
    for (const Key &key : keys())
        out += key.name + QStringLiteral(" = ") + shown(key.at(read.settings)) + QLatin1Char('\n');
    // The listing goes out as UTF-8, the encoding makeCommand reads.
    return Tool.writeStdout(out.toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Help is looked for before the arguments are counted, so it works beside an otherwise wrong
    // command line.
    if (ToolOutput::asksForHelp(args))
        return Tool.help();
    // The count must match exactly; a missing or extra argument falls through to the usage text.
    if (args.size() == 3 && args[0] == QLatin1String("make"))
        return makeCommand(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("dump"))
        return dumpCommand(args[1]);
    return Tool.usage();
}
