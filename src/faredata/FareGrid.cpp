/*
 * Holds a fare table in memory as an editable grid of stops and fares, with undo and redo. Edits
 * that come in as text are checked before the first cell changes, then written by put and recorded
 * by commit as cell changes; inserting or removing a stop records the whole table before and after
 * instead. The stops' ticket numbers decide which fare cells can be ridden, and so which can be
 * edited, count as gaps or are copied. m_done splits the edit list: the edits before it are
 * applied, those from it on are undone and wait for redo.
 */
#include "faredata/FareGrid.h"

#include "platform/Cp932.h"
#include "platform/TextExcerpt.h"

#include <algorithm>
#include <limits>

namespace {

// A whole number as typed: ASCII or full-width digits, an optional minus.
std::optional<int> parseNumber(QString text)
{
    // Blank text counts as 0, so clearing a ticket or fare cell stores 0 instead of being refused.
    // Full-width input such as "－１" becomes "-1" before conversion; text that is no integer, or
    // one too large for int, gives no value.
    text = text.trimmed();
    if (text.isEmpty())
        return 0;
    QString ascii;
    for (const QChar c : text) {
        if (c.unicode() >= u'０' && c.unicode() <= u'９')
            ascii += QChar(u'0' + (c.unicode() - u'０'));
        else if (c == u'－')
            ascii += u'-';
        else
            ascii += c;
    }
    bool ok = false;
    const int value = ascii.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QStringList splitLines(QString block)
{
    // The pair must go first: replacing a lone "\r" before it would turn each "\r\n" into two line
    // ends and put an empty line between the rows. Only one final line end is dropped below, so a
    // further empty line still counts as a row.
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    block.replace(u'\r', u'\n');
    // A spreadsheet ends the copied block with a line end of its own.
    if (block.endsWith(u'\n'))
        block.chop(1);
    return block.split(u'\n');
}

} // namespace

FareGrid::FareGrid(std::vector<FareRecord> records, int fareDigits)
    : m_records(std::move(records))
    , m_fareDigits(fareDigits)
{ }

int FareGrid::ticketCount() const
{
    // Starts at 1, so that a table with no stops, or with only 0 as ticket numbers, still has one
    // ticket.
    int highest = 1;
    for (const FareRecord &record : m_records)
        highest = std::max(highest, int(record.ticketNo));
    return std::min(highest, MaxTickets);
}

int FareGrid::maxFare() const
{
    // Ten to the power of the digit count, less one: 3 digits give 999. With 5 digits the limit
    // would be 99999, so it is held to 32767, the most a stored fare can be.
    int limit = 1;
    for (int i = 0; i < m_fareDigits; ++i)
        limit *= 10;
    return std::min(limit - 1, int(std::numeric_limits<qint16>::max()));
}

QString FareGrid::text(int row, int column) const
{
    if (row < 0 || row >= stopCount() || column < 0 || column >= FirstFareColumn + MaxTickets)
        return {};
    const FareRecord &record = m_records[size_t(row)];
    if (column == TicketColumn)
        return QString::number(record.ticketNo);
    if (column == NameColumn)
        return record.name;
    return QString::number(record.fares[size_t(column - FirstFareColumn)]);
}

// A stop's fares run from ticket 1 up to its own number: at a stop with ticket 5, the fare columns
// of tickets 1 to 5 pass and that of ticket 6 does not. A stop with ticket 0 has no such cell.
bool FareGrid::rideable(int row, int column) const
{
    if (row < 0 || row >= stopCount() || column < FirstFareColumn)
        return false;
    const int ticket = column - FirstFareColumn + 1;
    return ticket <= MaxTickets && ticket <= m_records[size_t(row)].ticketNo;
}

bool FareGrid::editable(int row, int column) const
{
    if (row < 0 || row >= stopCount())
        return false;
    return column == TicketColumn || column == NameColumn || rideable(row, column);
}

bool FareGrid::missing(int row, int column) const
{
    // The fare of the stop's own ticket is a ride of no stop, so its 0 is no gap.
    if (!rideable(row, column) || column - FirstFareColumn + 1 >= m_records[size_t(row)].ticketNo)
        return false;
    return m_records[size_t(row)].fares[size_t(column - FirstFareColumn)] == 0;
}

int FareGrid::missingCount() const
{
    int count = 0;
    for (int row = 0; row < stopCount(); ++row) {
        for (int column = FirstFareColumn; column < columnCount(); ++column)
            count += missing(row, column) ? 1 : 0;
    }
    return count;
}

std::optional<FareGrid::Cell> FareGrid::nextMissing(Cell after) const
{
    // Numbers the fare cells row by row, so that the search is a walk along one line that wraps
    // from the last cell to the first.
    const int columns = columnCount() - FirstFareColumn;
    const int cells = stopCount() * columns;
    if (cells == 0)
        return std::nullopt;
    // The column may become -1 here: from a cell left of the fares, the first step then lands on
    // the first fare of the same row. With 3 stops and 4 fare columns, the last fare of row 1 is
    // 7, and the next step gives 8, the first fare of row 2.
    int start = std::clamp(after.row, 0, stopCount() - 1) * columns
        + std::clamp(after.column - FirstFareColumn, -1, columns - 1);
    // The last step comes back to the starting fare cell, so that cell is returned only when no
    // other gap is left.
    for (int step = 1; step <= cells; ++step) {
        const int at = ((start + step) % cells + cells) % cells;
        const Cell cell {at / columns, FirstFareColumn + at % columns};
        if (missing(cell.row, cell.column))
            return cell;
    }
    return std::nullopt;
}

std::optional<QString> FareGrid::check(int row, int column, const QString &text) const
{
    // This must come before the rest, because rideable and the messages below rely on a valid row
    // to index the records.
    if (row < 0 || row >= stopCount() || column < 0 || column >= FirstFareColumn + MaxTickets)
        return QStringLiteral("表の外です");
    if (column == NameColumn) {
        bool encoded = false;
        const QByteArray bytes = Cp932::encode(text, &encoded);
        if (!encoded)
            return QStringLiteral("停留所名に Shift-JIS で表せない文字があります: %1")
                .arg(TextExcerpt::cut(text));
        if (bytes.size() > FareFile::MaxNameBytes)
            return QStringLiteral("停留所名が長すぎます（最大65535バイト）");
        return std::nullopt;
    }
    const std::optional<int> number = parseNumber(text);
    if (column == TicketColumn) {
        if (!number || *number < 0 || *number > MaxTickets)
            return QStringLiteral("整理券番号は 0～%1 の整数です: %2")
                .arg(MaxTickets)
                .arg(TextExcerpt::quoted(text));
        return std::nullopt;
    }
    const int ticket = column - FirstFareColumn + 1;
    if (!rideable(row, column))
        return QStringLiteral("整理券 %1 番は「%2」より後で出るので、この区間には乗れません")
            .arg(ticket)
            .arg(TextExcerpt::cut(m_records[size_t(row)].name));
    // -1 is the mark that the late-night rule leaves the fare as it is.
    if (!number || *number < -1 || *number > maxFare())
        return QStringLiteral("運賃は 0～%1 円（%2 桁）か -1 です。表示器に出せません: %3")
            .arg(maxFare())
            .arg(m_fareDigits)
            .arg(TextExcerpt::quoted(text));
    return std::nullopt;
}

// Writes without checking, so callers must have a valid cell and a text that fits it. Undo and
// redo can use it directly, because their texts were read from cells that held them.
void FareGrid::put(int row, int column, const QString &text)
{
    FareRecord &record = m_records[size_t(row)];
    if (column == NameColumn)
        record.name = text;
    else if (column == TicketColumn)
        record.ticketNo = qint16(parseNumber(text).value_or(0));
    else
        record.fares[size_t(column - FirstFareColumn)] = qint16(parseNumber(text).value_or(0));
}

void FareGrid::commit(Edit edit)
{
    // An edit that changed nothing is dropped before the list is cut, so typing the same value
    // again keeps the redo steps.
    if (!edit.wholeTable && edit.cells.empty())
        return;
    // Saved after 5 edits and undone to 3, the table loses edits 4 and 5 to the new one. Without
    // this mark, two further edits would bring the count back to 5 and a different table would
    // pass for the saved one.
    if (m_savedAt > m_done)
        m_savedAt = std::numeric_limits<size_t>::max(); // the saved table can no longer come back
    m_edits.resize(m_done);
    m_edits.push_back(std::move(edit));
    m_done = m_edits.size();
}

void FareGrid::apply(const Edit &edit, bool forward)
{
    if (edit.wholeTable) {
        m_records = forward ? edit.tableAfter : edit.tableBefore;
        return;
    }
    if (forward) {
        for (const CellChange &change : edit.cells)
            put(change.row, change.column, change.after);
    } else {
        for (auto it = edit.cells.rbegin(); it != edit.cells.rend(); ++it)
            put(it->row, it->column, it->before);
    }
}

std::optional<QString> FareGrid::setText(int row, int column, const QString &text)
{
    if (const auto refusal = check(row, column, text))
        return refusal;
    Edit edit;
    edit.label = QStringLiteral("入力");
    const QString before = this->text(row, column);
    put(row, column, text);
    // Reads the cell back instead of comparing the typed text, so that "０１２０" typed over 120 is no
    // change, and the history holds the stored form.
    const QString after = this->text(row, column);
    if (before != after)
        edit.cells.push_back({row, column, before, after});
    commit(std::move(edit));
    return std::nullopt;
}

std::optional<QString> FareGrid::paste(Cell at, const QString &block)
{
    const QStringList lines = splitLines(block);
    struct Planned
    {
        int row, column;
        QString text;
    };
    // The whole block is checked before any cell is written, so a refusal halfway leaves the table
    // as it was. The checks therefore go by the ticket numbers from before the paste.
    std::vector<Planned> planned;
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(u'\t');
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const int row = at.row + int(r);
            const int column = at.column + int(c);
            const QString &field = fields[c];
            if (row >= stopCount() || column >= FirstFareColumn + MaxTickets)
                return QStringLiteral("貼り付ける範囲が表からはみ出します（%1 行目、%2 列目）")
                    .arg(r + 1)
                    .arg(c + 1);
            // A printed fare table is a triangle: what lies beyond a stop's
            // own ticket must be empty or 0.
            if (column >= FirstFareColumn && !rideable(row, column)) {
                // Text that is no number has no value and so does not equal 0; it goes on to
                // check, which refuses it with the reason.
                if (parseNumber(field) == 0)
                    continue;
            }
            if (const auto refusal = check(row, column, field))
                return QStringLiteral("%1 行目 %2 列目: %3").arg(r + 1).arg(c + 1).arg(*refusal);
            planned.push_back({row, column, field});
        }
    }
    Edit edit;
    edit.label = QStringLiteral("貼り付け");
    for (const Planned &p : planned) {
        const QString before = text(p.row, p.column);
        put(p.row, p.column, p.text);
        const QString after = text(p.row, p.column);
        if (before != after)
            edit.cells.push_back({p.row, p.column, before, after});
    }
    commit(std::move(edit));
    return std::nullopt;
}

std::optional<QString> FareGrid::fill(const std::vector<Cell> &cells, const QString &fare)
{
    std::vector<Cell> targets;
    for (const Cell &cell : cells) {
        if (rideable(cell.row, cell.column))
            targets.push_back(cell);
    }
    if (targets.empty())
        return QStringLiteral("選んだ中に運賃を入れられるます目がありません");
    // One check is enough for all targets: each is a rideable fare cell, and the range of a fare
    // does not depend on the cell.
    if (const auto refusal = check(targets.front().row, targets.front().column, fare))
        return refusal;
    Edit edit;
    edit.label = QStringLiteral("選択を埋める");
    for (const Cell &cell : targets) {
        const QString before = text(cell.row, cell.column);
        put(cell.row, cell.column, fare);
        const QString after = text(cell.row, cell.column);
        if (before != after)
            edit.cells.push_back({cell.row, cell.column, before, after});
    }
    commit(std::move(edit));
    return std::nullopt;
}

std::optional<QString> FareGrid::insertStop(int row, const QString &name)
{
    if (row < 0 || row > stopCount())
        return QStringLiteral("表の外です");
    if (stopCount() >= MaxStops)
        return QStringLiteral("停留所は %1 件までです").arg(MaxStops);
    // The new stop takes the number after that of the stop above it, or 1 at the top of the table.
    const int ticket = row > 0 ? m_records[size_t(row - 1)].ticketNo + 1 : 1;
    const bool numbered = std::any_of(m_records.begin(), m_records.end(),
        [&](const FareRecord &r) { return r.ticketNo >= ticket; });
    if (ticket > MaxTickets || (numbered && ticketCount() >= MaxTickets))
        return QStringLiteral("整理券番号は %1 番までです").arg(MaxTickets);
    Edit edit;
    edit.label = QStringLiteral("停留所の挿入");
    edit.wholeTable = true;
    edit.tableBefore = m_records;
    const auto k = size_t(ticket - 1);
    // Opens a fare column for the new ticket in every record. For new ticket 4, tickets from 4 up
    // rise by one, the fares from index 3 move one place right, and index 3 becomes 0. The move
    // runs from the back because the ranges overlap; the last fare drops out.
    for (FareRecord &record : m_records) {
        if (record.ticketNo >= ticket)
            ++record.ticketNo;
        std::copy_backward(
            record.fares.begin() + qsizetype(k), record.fares.end() - 1, record.fares.end());
        record.fares[k] = 0;
    }
    FareRecord added;
    added.name = name;
    added.ticketNo = qint16(ticket);
    m_records.insert(m_records.begin() + row, added);
    edit.tableAfter = m_records;
    commit(std::move(edit));
    return std::nullopt;
}

std::optional<QString> FareGrid::removeStop(int row)
{
    if (row < 0 || row >= stopCount())
        return QStringLiteral("表の外です");
    Edit edit;
    edit.label = QStringLiteral("停留所の削除");
    edit.wholeTable = true;
    edit.tableBefore = m_records;
    const int ticket = m_records[size_t(row)].ticketNo;
    m_records.erase(m_records.begin() + row);
    // Stops may share a ticket number. While another stop still has it, its fare column stays in
    // use, so only the row goes and no number moves.
    const bool shared = std::any_of(m_records.begin(), m_records.end(),
        [&](const FareRecord &r) { return r.ticketNo == ticket; });
    if (!shared && ticket >= 1 && ticket <= MaxTickets) {
        const auto k = size_t(ticket - 1);
        // The reverse of the insertion: with ticket 4 gone, ticket 5 becomes 4 and the fares from
        // index 4 move to index 3 on. The last place is cleared, or it would repeat the fare
        // before it.
        for (FareRecord &record : m_records) {
            if (record.ticketNo > ticket)
                --record.ticketNo;
            std::copy(record.fares.begin() + qsizetype(k) + 1, record.fares.end(),
                record.fares.begin() + qsizetype(k));
            record.fares.back() = 0;
        }
    }
    edit.tableAfter = m_records;
    commit(std::move(edit));
    return std::nullopt;
}

// Takes names and ticket numbers row by row and leaves the fares alone, all as one undo step. The
// counts must match, since rows are paired by position.
std::optional<QString> FareGrid::takeStops(const FareGrid &from, const QString &label)
{
    if (from.stopCount() != stopCount())
        return QStringLiteral("停留所の数が違います（%1 と %2）")
            .arg(from.stopCount())
            .arg(stopCount());
    Edit edit;
    edit.label = label;
    for (int row = 0; row < stopCount(); ++row) {
        for (const int column : {TicketColumn, NameColumn}) {
            const QString before = text(row, column);
            const QString after = from.text(row, column);
            if (before != after) {
                put(row, column, after);
                edit.cells.push_back({row, column, before, after});
            }
        }
    }
    commit(std::move(edit));
    return std::nullopt;
}

bool FareGrid::sameStops(const FareGrid &other) const
{
    // Passing both ends makes tables of different length unequal instead of reading past the
    // shorter one.
    return std::equal(m_records.begin(), m_records.end(), other.m_records.begin(),
        other.m_records.end(), [](const FareRecord &a, const FareRecord &b) {
            return a.name == b.name && a.ticketNo == b.ticketNo;
        });
}

QString FareGrid::copy(Cell topLeft, Cell bottomRight) const
{
    QString out;
    for (int row = topLeft.row; row <= bottomRight.row; ++row) {
        QStringList fields;
        // Cells that cannot be ridden are copied as empty instead of their stored number; paste
        // skips such empty cells, so a copied block can go back in.
        for (int column = topLeft.column; column <= bottomRight.column; ++column)
            fields << (column >= FirstFareColumn && !rideable(row, column) ? QString()
                                                                           : text(row, column));
        out += fields.join(u'\t') + u'\n';
    }
    return out;
}

QString FareGrid::undoLabel() const
{
    return canUndo() ? m_edits[m_done - 1].label : QString();
}

QString FareGrid::redoLabel() const
{
    return canRedo() ? m_edits[m_done].label : QString();
}

// The cells returned are those that changed. The list is empty both when there is nothing to undo
// and when a whole table was put back, so an empty result does not mean that the table is
// unchanged.
std::vector<FareGrid::Cell> FareGrid::undo()
{
    if (!canUndo())
        return {};
    const Edit &edit = m_edits[--m_done];
    apply(edit, false);
    std::vector<Cell> cells;
    for (const CellChange &change : edit.cells)
        cells.push_back({change.row, change.column});
    return cells;
}

std::vector<FareGrid::Cell> FareGrid::redo()
{
    if (!canRedo())
        return {};
    // Takes the edit at m_done before counting it as applied, the mirror of undo, which counts
    // down first.
    const Edit &edit = m_edits[m_done++];
    apply(edit, true);
    std::vector<Cell> cells;
    for (const CellChange &change : edit.cells)
        cells.push_back({change.row, change.column});
    return cells;
}

FareFile::WriteResult FareGrid::fileBytes() const
{
    return FareFile::write(m_records);
}
