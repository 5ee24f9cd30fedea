#pragma once

#include "faredata/FareFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One fare table as the fare editor edits it: the stops of a route with
// their ticket numbers, names and fares, every change an edit that can be
// undone and redone. It knows nothing of windows; the editor's grid shows
// it through FareTableModel.
//
// Columns as the grid shows them: 0 the ticket number, 1 the stop name,
// 2 ... the fares of ticket numbers 1, 2, ... (column 1 + k for ticket k).
class FareGrid
{
public:
    static constexpr int TicketColumn = 0;
    static constexpr int NameColumn = 1;
    static constexpr int FirstFareColumn = 2;
    static constexpr int MaxStops = 301;
    static constexpr int MaxTickets = 150;

    // A cell's value before and after one edit.
    struct CellChange
    {
        int row = 0;
        int column = 0;
        QString before;
        QString after;
    };

    // One change as a plain value: either cells, or (for stops inserted or
    // removed) the whole table before and after.
    struct Edit
    {
        QString label;
        std::vector<CellChange> cells;
        std::vector<FareRecord> tableBefore;
        std::vector<FareRecord> tableAfter;
        bool wholeTable = false;
    };

    struct Cell
    {
        int row = 0;
        int column = 0;
        bool operator==(const Cell &) const = default;
    };

    explicit FareGrid(std::vector<FareRecord> records = {}, int fareDigits = 3);

    const std::vector<FareRecord> &records() const { return m_records; }
    int stopCount() const { return int(m_records.size()); }
    // Fare columns shown: up to the highest ticket number any stop issues.
    int ticketCount() const;
    int columnCount() const { return FirstFareColumn + ticketCount(); }

    // The board shows this many digits; a fare beyond them is refused.
    void setFareDigits(int digits) { m_fareDigits = digits; }
    int fareDigits() const { return m_fareDigits; }
    int maxFare() const;

    // The text of a cell as it is typed and copied.
    QString text(int row, int column) const;
    // Whether a passenger can hold that ticket at that stop: a ticket issued
    // at the stop or before it. Only such fare cells take a fare.
    bool rideable(int row, int column) const;
    bool editable(int row, int column) const;
    // A ride from an earlier stop with no fare (0).
    bool missing(int row, int column) const;
    int missingCount() const;
    // The first missing fare after the cell, row by row, wrapping around.
    std::optional<Cell> nextMissing(Cell after) const;

    // Edits; each returns the reason it was refused, or nothing and makes
    // one undoable edit (an edit that changes nothing is not kept).
    std::optional<QString> setText(int row, int column, const QString &text);
    // Tab-separated lines, as a spreadsheet copies a block, from the cell.
    std::optional<QString> paste(Cell at, const QString &block);
    // Every rideable fare cell of the list takes the fare.
    std::optional<QString> fill(const std::vector<Cell> &cells, const QString &fare);
    // A new stop before `row` (stopCount() to add one at the end) with the
    // next ticket number; later ticket numbers and their fare columns move
    // up by one, so that each stop keeps its own fares.
    std::optional<QString> insertStop(int row, const QString &name);
    // Removes the stop; when no other stop issues its ticket number, that
    // fare column goes and later ticket numbers move down by one.
    std::optional<QString> removeStop(int row);

    // The stop names and ticket numbers of `from` (a table of as many stops)
    // as one edit labelled `label`, fares left as they are: the other kinds of
    // a route share the cash table's stops. Nothing is kept when they match.
    std::optional<QString> takeStops(const FareGrid &from, const QString &label);
    // Whether this table has the stops and ticket numbers of `other`.
    bool sameStops(const FareGrid &other) const;

    // A block of cells as tab-separated lines, for the clipboard.
    QString copy(Cell topLeft, Cell bottomRight) const;

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_edits.size(); }
    // How many edits stand done: an edit taken moves it on by one.
    size_t doneCount() const { return m_done; }
    QString undoLabel() const;
    QString redoLabel() const;
    // Returns the cells the step changed (empty for a whole-table step).
    std::vector<Cell> undo();
    std::vector<Cell> redo();

    // Whether the table differs from the one last saved or loaded.
    bool modified() const { return m_done != m_savedAt; }
    void markSaved() { m_savedAt = m_done; }

    // The fare data file's bytes, as the fare data tool writes them.
    FareFile::WriteResult fileBytes() const;

private:
    std::optional<QString> check(int row, int column, const QString &text) const;
    void put(int row, int column, const QString &text);
    void commit(Edit edit);
    void apply(const Edit &edit, bool forward);

    std::vector<FareRecord> m_records;
    int m_fareDigits = 3;
    std::vector<Edit> m_edits;
    size_t m_done = 0;
    // Where the saved table stands in the edits; npos-like when no undo reaches it.
    size_t m_savedAt = 0;
};
