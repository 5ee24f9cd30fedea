/*
 * Turns the bytes of an announcement file into entries, one for each line, and finds that file in
 * a folder. read() checks the size, drops a UTF-8 mark, counts the lines and hands them one by one
 * to parseLine(), which takes up to three items through readItem() and turns the second and third
 * into numbers with parseFlag(). A failure travels back as false with a message; read() adds the
 * line number and stops there. Counting and reading both split with lineAt(), so their line
 * numbers agree.
 */
#include "speech/TapeFile.h"

#include "platform/Cp932.h"
#include "platform/FolderSearch.h"

#include <limits>

namespace TapeFile {

namespace {

constexpr char Quote = '"';
constexpr char Comma = ',';

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The end of the line that starts at `from`, and where the next one starts.
struct LineSpan
{
    qsizetype end;
    qsizetype next;
};

// For a `from` inside the bytes, next lies past `from` even on a blank line; the loops in
// countLines() and read() rely on that to end.
LineSpan lineAt(QByteArrayView bytes, qsizetype from)
{
    qsizetype i = from;
    while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r')
        ++i;
    if (i >= bytes.size())
        return {i, i};
    // The pair has to be tested before a single CR: otherwise "a", CR LF, "b" would count as three
    // lines instead of two.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        return {i, i + 2};
    return {i, i + 1};
}

QByteArrayView trimmed(QByteArrayView item)
{
    qsizetype first = 0;
    qsizetype last = item.size();
    while (first < last && isBlank(item[first]))
        ++first;
    while (last > first && isBlank(item[last - 1]))
        --last;
    return item.sliced(first, last - first);
}

// One item of a line from `pos`: its bytes (without quotes) and where the
// next item starts, or -1 after the last item.
struct Item
{
    QByteArray value;
    qsizetype next = -1;
};

bool readItem(QByteArrayView line, qsizetype pos, Item &item, QString &error)
{
    // pos is a copy, so parseLine() can pass item.next along with the same item, and this reset
    // does not disturb the position.
    item = Item {};
    qsizetype i = pos;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i < line.size() && line[i] == Quote) {
        // A doubled quote inside the quotes stands for one quote, as in
        // other CSV files; the closing quote ends the item's text.
        ++i;
        bool closed = false;
        while (i < line.size()) {
            if (line[i] == Quote) {
                if (i + 1 < line.size() && line[i + 1] == Quote) {
                    item.value.append(Quote);
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            item.value.append(line[i]);
            ++i;
        }
        if (!closed) {
            error = QStringLiteral("引用符が閉じていません (unclosed quote)");
            return false;
        }
        // Whatever stands between the closing quote and the comma is not
        // part of the text.
        while (i < line.size() && line[i] != Comma)
            ++i;
    } else {
        const qsizetype start = i;
        while (i < line.size() && line[i] != Comma)
            ++i;
        // Only unquoted text loses its outer blanks; blanks inside quotes were kept above. A quote
        // that is not the first character is ordinary text here.
        item.value = trimmed(line.sliced(start, i - start)).toByteArray();
    }
    // A comma at the very end still announces one more item: "abc," gives 4, the line's size, and
    // the next call then reads an empty value.
    item.next = i < line.size() ? i + 1 : -1;
    return true;
}

// Reads a signed decimal number. An empty or blank item counts as 0, while a sign without digits
// is an error.
bool parseFlag(QByteArrayView bytes, qint16 &flag, QString &error, const char *name)
{
    const QByteArrayView text = trimmed(bytes);
    flag = 0;
    if (text.isEmpty())
        return true;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        ++i;
    }
    if (i >= text.size()) {
        error = QStringLiteral("%1 が数値ではありません (%1 is not a number)")
                    .arg(QLatin1String(name));
        return false;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            error = QStringLiteral("%1 が数値ではありません (%1 is not a number)")
                        .arg(QLatin1String(name));
            return false;
        }
        // Stops growing once past the range, so no length of digits overflows.
        if (value <= std::numeric_limits<qint16>::max() + 1)
            value = value * 10 + (c - '0');
    }
    // The sign comes last because the limits differ by one: 32768 is accepted as -32768 but
    // refused without the minus. A value that stopped growing is at least 32769, out of range
    // either way.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) {
        error = QStringLiteral("%1 が -32768〜32767 の範囲外です (%1 is out of range)")
                    .arg(QLatin1String(name));
        return false;
    }
    flag = qint16(value);
    return true;
}

} // namespace

qsizetype countLines(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (qsizetype pos = 0; pos < bytes.size(); pos = lineAt(bytes, pos).next)
        ++count;
    return count;
}

bool parseLine(QByteArrayView line, bool utf8, TapeEntry &entry, QString &error)
{
    entry = TapeEntry {};
    Item item;
    if (!readItem(line, 0, item, error))
        return false;
    // Items are cut from the raw bytes before decoding. The second byte of a Shift-JIS character
    // starts at 0x40 and UTF-8 continuation bytes at 0x80, so neither can pass for a comma, a
    // quote or a line end.
    entry.Text = utf8 ? QString::fromUtf8(item.value) : Cp932::decode(item.value);

    qint16 *const flags[] = {&entry.StepFlag, &entry.SoundFlag};
    const char *const names[] = {"StepFlag", "SoundFlag"};
    for (int k = 0; k < 2 && item.next >= 0; ++k) {
        if (!readItem(line, item.next, item, error))
            return false;
        if (!parseFlag(item.value, *flags[k], error, names[k]))
            return false;
    }
    return true;
}

Result read(QByteArrayView bytes)
{
    Result result;
    if (bytes.size() > MaxFileBytes) {
        result.error = QStringLiteral("ファイルが大きすぎます (larger than 1 MiB)");
        return result;
    }
    bool utf8 = false;
    // The mark goes before lines are counted, so a file holding nothing else has no lines, and an
    // opening quote right after it is still the first character of its item.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        utf8 = true;
        bytes = bytes.sliced(3);
    }
    result.lineCount = countLines(bytes);
    result.entries.reserve(result.lineCount);
    qsizetype number = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const LineSpan span = lineAt(bytes, pos);
        ++number;
        TapeEntry entry;
        QString error;
        // Lines are cut before quotes are looked at, so a quoted text cannot run over a line end;
        // its first line fails as unclosed.
        if (!parseLine(bytes.sliced(pos, span.end - pos), utf8, entry, error)) {
            result.error = error;
            result.errorLine = number;
            return result;
        }
        result.entries.append(entry);
        pos = span.next;
    }
    return result;
}

QString fileName(const QString &route)
{
    return route + QStringLiteral("tp.csv");
}

QString findFile(const QString &folder, const QString &route)
{
    return FolderSearch::findFile(folder, fileName(route));
}

} // namespace TapeFile
