/*
 * Presents a FareGrid to Qt's views and turns what is typed there into edits of the grid. Cell
 * contents are read from the grid at each data() call, but the row and column counts are copies,
 * because views must be told of a new shape before they see it. run(), undo() and redo() end in
 * refreshAll(), which compares those copies with the grid. The grid is held by reference and must
 * outlive the model's use; code that changes it directly has to call reset() or go through run().
 */
#include "faredata/FareTableModel.h"

#include <QBrush>
#include <QColor>

FareTableModel::FareTableModel(FareGrid &grid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_columns(grid.columnCount())
    , m_rows(grid.stopCount())
{ }

int FareTableModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows;
}

int FareTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant FareTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    const bool fare = column >= FareGrid::FirstFareColumn;
    const bool rideable = m_grid.rideable(row, column);
    const bool missing = m_grid.missing(row, column);
    switch (role) {
    case Qt::DisplayRole:
        if (fare && !rideable)
            return QString();
        return m_grid.text(row, column);
    case Qt::EditRole: return m_grid.text(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column == FareGrid::NameColumn
                ? Qt::AlignLeft | Qt::AlignVCenter
                : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (fare && !rideable)
            return QBrush(QColor(0xD8, 0xD8, 0xD8));
        if (missing)
            return QBrush(QColor(0xFF, 0xD0, 0xD0));
        return {};
    case Qt::ToolTipRole:
    // The same words serve the tooltip and screen readers, so that the meaning of the background
    // colours does not depend on seeing them.
    case Qt::AccessibleDescriptionRole:
        if (fare && !rideable)
            return QStringLiteral("乗れない区間（整理券がこの停留所より後で出ます）");
        if (missing)
            return QStringLiteral("運賃がありません（0 円）");
        return {};
    case Qt::AccessibleTextRole:
        if (fare && !rideable)
            return QStringLiteral("乗れない区間");
        if (missing)
            return QStringLiteral("運賃なし 0");
        return m_grid.text(row, column);
    default: return {};
    }
}

bool FareTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // The hook's answer is returned as it stands. Nothing is refreshed or signalled on this path,
    // so the hook has to see to that itself, for example through run().
    if (m_editHook)
        return m_editHook(index.row(), index.column(), text);
    return run([&] { return m_grid.setText(index.row(), index.column(), text); });
}

Qt::ItemFlags FareTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells no one can ride stay selectable, so that a block can be chosen across them.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_grid.editable(index.row(), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant FareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == FareGrid::TicketColumn)
        return QStringLiteral("整理券");
    if (section == FareGrid::NameColumn)
        return QStringLiteral("停留所名");
    // Fare column 2 is headed 1 and column 151 is headed 150, the ticket number whose fares it
    // holds.
    return section - FareGrid::FirstFareColumn + 1;
}

bool FareTableModel::run(const std::function<std::optional<QString>()> &edit)
{
    // The edit returns a reason only when it was refused; no value means it was accepted, and the
    // views are refreshed even if nothing changed.
    if (const auto refusal = edit()) {
        emit refused(*refusal);
        return false;
    }
    refreshAll();
    return true;
}

void FareTableModel::undo()
{
    // The returned list of cells is not needed: it is empty for a whole-table step, and
    // refreshAll() covers both sorts.
    m_grid.undo();
    refreshAll();
}

void FareTableModel::redo()
{
    m_grid.redo();
    refreshAll();
}

void FareTableModel::refreshAll()
{
    // A ticket number or a stop changes the shape and which cells can be
    // ridden, so the whole grid is shown again; at 301 × 152 cells that is cheap.
    if (m_grid.stopCount() != m_rows || m_grid.columnCount() != m_columns) {
        // The copied counts may change only between begin and end, since views still rely on the
        // old shape until the reset is announced.
        beginResetModel();
        m_rows = m_grid.stopCount();
        m_columns = m_grid.columnCount();
        endResetModel();
    } else if (m_rows > 0 && m_columns > 0) {
        // An empty table has no valid corner indexes to report, hence the test above.
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    }
    // Comes last, so that a receiver already finds the new counts.
    emit changed();
}

void FareTableModel::reset()
{
    // Resets even when the shape is the same, since selections and open editors belong to the
    // table that was replaced.
    beginResetModel();
    m_rows = m_grid.stopCount();
    m_columns = m_grid.columnCount();
    endResetModel();
    emit changed();
}
