/*
 * Holds an announcement file as editable lines and turns them back into bytes. load() cuts the
 * bytes into lines, pairs each with the entry TapeFile::read gives for it, and keeps the line's
 * own bytes beside that entry. The editing calls change only entries and their order. encode()
 * then writes a line's old bytes where the entry still equals the one loaded, and formats it anew
 * otherwise. modified() compares entries with the list kept by load() or markSaved(), so
 * markSaved() belongs after encode()'s bytes are written. addRuby() stands apart and works on a
 * single text.
 */
#include "speech/TapeEditModel.h"

#include "platform/Cp932.h"
#include "speech/RubyText.h"
#include "speech/TapeFile.h"

namespace {

// load() strips this mark before cutting lines and encode() puts it back, so it never becomes part
// of the first line's original bytes.
const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr char16_t RubyStart = u'｜';
constexpr char16_t ReadingOpen = u'《';
constexpr char16_t ReadingClose = u'》';

// One mark is enough, paired or not, since even a lone one could change how the parser pairs the
// marks around it.
bool hasRubyMark(QStringView text)
{
    return text.contains(QChar(RubyStart)) || text.contains(QChar(ReadingOpen))
        || text.contains(QChar(ReadingClose));
}

// Blanks and tabs before the quote are skipped; an empty or blank line counts as unquoted.
bool startsQuoted(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            return c == '"';
    }
    return false;
}

} // namespace

// Everything is built in locals and assigned at the end, so a failed load leaves the model as it
// was.
bool TapeEditModel::load(QByteArrayView bytes, QString &error, qsizetype &errorLine)
{
    const TapeFile::Result read = TapeFile::read(bytes);
    if (!read.ok()) {
        error = read.error;
        errorLine = read.errorLine;
        return false;
    }
    Encoding encoding = Encoding::Cp932;
    if (bytes.startsWith(Utf8Mark)) {
        encoding = Encoding::Utf8WithMark;
        bytes = bytes.sliced(Utf8Mark.size());
    }
    // The lines are cut as the reader cuts them, so that line i is entry i.
    QList<Line> lines;
    QByteArray firstEnd;
    bool endsWithLineEnd = false;
    // For "a", CR LF, "b" the first pass gives end 1 and next 3, the second end 4 and next 4. A
    // line end at the very end of the file adds no empty line, because pos then equals the size.
    for (qsizetype pos = 0; pos < bytes.size();) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        if (end < bytes.size())
            next = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2
                                                                                        : end + 1;
        // Only the first line end is kept; encode() uses it for the whole file.
        if (firstEnd.isEmpty() && next > end)
            firstEnd = bytes.sliced(end, next - end).toByteArray();
        // Overwritten on each pass, so after the loop it speaks of the last line.
        endsWithLineEnd = next > end;
        Line line;
        line.original = bytes.sliced(pos, end - pos).toByteArray();
        line.hasOriginal = true;
        lines.append(line);
        pos = next;
    }
    // Lines and entries are paired by index below; unequal counts would give entries the bytes of
    // other lines.
    if (lines.size() != read.entries.size()) {
        error = QStringLiteral("行を読み違えました (lines and entries differ)");
        errorLine = 0;
        return false;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        lines[i].entry = read.entries[i];
        lines[i].originalEntry = read.entries[i];
    }
    m_lines = lines;
    m_encoding = encoding;
    m_lineEnd = firstEnd.isEmpty() ? QByteArrayLiteral("\r\n") : firstEnd;
    // An empty file counts as ended, so the first entry added to it gets a line end.
    m_endsWithLineEnd = lines.isEmpty() || endsWithLineEnd;
    m_saved = read.entries;
    return true;
}

QList<TapeEntry> TapeEditModel::entries() const
{
    QList<TapeEntry> out;
    out.reserve(m_lines.size());
    for (const Line &line : m_lines)
        out.append(line.entry);
    return out;
}

// The original bytes stay, so setting an entry back to its loaded values brings its old line back
// unchanged. The index must be valid.
void TapeEditModel::setEntry(qsizetype i, const TapeEntry &entry)
{
    m_lines[i].entry = entry;
}

// The new line has no original, so encode() always formats it.
void TapeEditModel::insert(qsizetype at, const TapeEntry &entry)
{
    Line line;
    line.entry = entry;
    m_lines.insert(at, line);
}

void TapeEditModel::remove(qsizetype i)
{
    m_lines.removeAt(i);
}

// The whole Line moves, original bytes included, so a moved but unedited entry is still written as
// it was.
void TapeEditModel::move(qsizetype from, qsizetype to)
{
    m_lines.move(from, to);
}

// `ok` tells only whether the text fits the encoding; line breaks are refused by encode() before
// it calls this.
QByteArray TapeEditModel::formatLine(const TapeEntry &entry, bool &ok) const
{
    QByteArray text;
    if (m_encoding == Encoding::Cp932) {
        text = Cp932::encode(entry.Text, &ok);
    } else {
        text = entry.Text.toUtf8();
        ok = true;
    }
    // Quotes keep a comma, a quote and blanks at the ends inside the text.
    const bool needsQuotes = text.contains(',') || text.contains('"') || text.startsWith(' ')
        || text.startsWith('\t') || text.endsWith(' ') || text.endsWith('\t');
    // The test on encoded bytes holds in both encodings, since no later byte of a multi-byte
    // character there equals a comma, quote, blank or tab. Inner quotes are doubled before the
    // outer ones go on: a"b with flags 1 and 0 becomes "a""b",1,0.
    if (needsQuotes) {
        text.replace("\"", "\"\"");
        text = '"' + text + '"';
    }
    return text + ',' + QByteArray::number(entry.StepFlag) + ','
        + QByteArray::number(entry.SoundFlag);
}

// `bytes` is assigned only on success; the first line that cannot be written ends the work.
bool TapeEditModel::encode(QByteArray &bytes, QString &error, qsizetype &errorLine) const
{
    QByteArray out;
    if (m_encoding == Encoding::Utf8WithMark)
        out += Utf8Mark;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.entry.Text.contains(QLatin1Char('\n')) || line.entry.Text.contains(QLatin1Char('\r'))) {
            error = QStringLiteral("文に改行は書けません (a text cannot hold a line break)");
            errorLine = i + 1;
            return false;
        }
        if (line.hasOriginal && line.entry == line.originalEntry) {
            out += line.original;
        } else {
            bool ok = true;
            QByteArray formatted = formatLine(line.entry, ok);
            if (!ok) {
                error = QStringLiteral("Shift-JIS で書けない文字があります (not in Shift-JIS): %1")
                            .arg(Cp932::lostCharacters(line.entry.Text));
                errorLine = i + 1;
                return false;
            }
            // A line quoted in the file stays quoted, so the file keeps its style.
            if (line.hasOriginal && startsQuoted(line.original) && !formatted.startsWith('"')) {
                // The flags are plain numbers, so the second comma from the right ends the text:
                // in abc,1,0 it is at 3, giving "abc",1,0. No quotes need doubling here, as a text
                // holding any was already quoted by formatLine().
                const qsizetype comma = formatted.lastIndexOf(',', formatted.lastIndexOf(',') - 1);
                formatted = '"' + formatted.left(comma) + '"' + formatted.mid(comma);
            }
            out += formatted;
        }
        // The last line gets an end only if the loaded file had one.
        if (i + 1 < m_lines.size() || m_endsWithLineEnd)
            out += m_lineEnd;
    }
    bytes = out;
    return true;
}

// The lines keep the originals from loading, so a changed line goes on being formatted in later
// saves.
void TapeEditModel::markSaved()
{
    m_saved = entries();
}

// `text` changes only when true is returned.
bool TapeEditModel::addRuby(
    QString &text, qsizetype start, qsizetype length, const QString &reading, QString &error)
{
    const QString word = text.mid(start, length);
    const QString said = reading.trimmed();
    if (start < 0 || length <= 0 || start + length > text.size() || word.trimmed().isEmpty()) {
        error = QStringLiteral("読みをつける語を選んでください (select a word first)");
        return false;
    }
    if (hasRubyMark(word)) {
        error = QStringLiteral("選んだ語にルビの記号があります (the selection holds ruby marks)");
        return false;
    }
    if (said.isEmpty() || hasRubyMark(said)) {
        error = QStringLiteral("読みを入れてください (type the reading)");
        return false;
    }
    // With 次は本町です, start 2, length 2 and reading ほんまち, this gives 次は｜本町《ほんまち》です.
    const QString marked = text.left(start) + QChar(RubyStart) + word + QChar(ReadingOpen) + said
        + QChar(ReadingClose) + text.mid(start + length);
    // A selection inside another ruby's word or reading would not make a
    // ruby of its own; the text then stays as it was.
    const RubyText::Parsed before = RubyText::parse(text);
    const RubyText::Parsed after = RubyText::parse(marked);
    bool found = false;
    for (const RubyText::Ruby &ruby : after.rubies) {
        if (ruby.reading == said && after.plain.mid(ruby.begin, ruby.length) == word)
            found = true;
    }
    // An equal ruby elsewhere in the text could satisfy `found` alone; the count must also grow by
    // exactly one, which shows that a ruby was added.
    if (!found || after.rubies.size() != before.rubies.size() + 1) {
        error = QStringLiteral("ここには読みをつけられません (a reading cannot go here)");
        return false;
    }
    text = marked;
    return true;
}
