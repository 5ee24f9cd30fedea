/*
 * Shows route entries as a table and keeps it in step with repeated listings. A listing runs as
 * beginListing(), addBatch() for each batch and finishListing(). Batches go straight into an empty
 * table; otherwise they gather in m_incoming while the old rows stay in view, and merge() works
 * the differences in at the end. The name column can be edited, which writes the name through
 * RouteName and updates that row alone.
 */
#include "faredata/RouteListModel.h"

#include "faredata/RouteName.h"

#include <QBrush>
#include <QColor>
#include <QDir>

using RouteListing::Entry;
using RouteListing::State;

RouteListModel::RouteListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int RouteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RouteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RouteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Entry &e = m_rows.at(index.row());
    // A count outside 1 ... 301 leaves the stops cell empty rather than showing a number no fare
    // table can have.
    const bool counted = e.head.count > 0 && e.head.count <= 301;
    switch (role) {
    case Qt::DisplayRole:
    // Both roles give the same value, so that the editor of a name opens with the name shown.
    case Qt::EditRole:
        switch (index.column()) {
        case Route: return e.route;
        case Name: return e.name;
        case Stops: return counted ? QVariant(int(e.head.count)) : QVariant();
        case FirstStop: return e.head.firstStop;
        case LastStop: return e.head.lastStop;
        case Announcements:
            return e.hasAnnouncements ? QStringLiteral("あり") : QStringLiteral("なし");
        case Problem: return e.problem();
        }
        break;
    case Qt::ToolTipRole:
        // Without a problem, this column falls through to the path like the others.
        if (index.column() == Problem && !e.problem().isEmpty())
            return e.problem();
        return QDir::toNativeSeparators(e.path);
    case Qt::TextAlignmentRole:
        if (index.column() == Route || index.column() == Stops)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        // A route that cannot be set stands out: damaged in red, the rest grey.
        if (e.state() == State::Damaged)
            return QBrush(QColor(0xb0, 0x00, 0x00));
        if (e.state() == State::NotEnterable)
            return QBrush(QColor(0x70, 0x70, 0x70));
        break;
    default: break;
    }
    return {};
}

QVariant RouteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Route: return QStringLiteral("系統");
    case Name: return QStringLiteral("名前");
    case Stops: return QStringLiteral("停留所数");
    case FirstStop: return QStringLiteral("始発");
    case LastStop: return QStringLiteral("終点");
    case Announcements: return QStringLiteral("放送");
    case Problem: return QStringLiteral("状態");
    }
    return {};
}

Qt::ItemFlags RouteListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Name)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RouteListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Name
        || index.row() >= m_rows.size())
        return false;
    // rename() announces the changed cell itself; here only a failure is left to signal, with its
    // row, so that the reason can be shown.
    const WholeFile::Result result = rename(index.row(), value.toString());
    if (!result.ok)
        emit renameFailed(index.row(), result.reason);
    return result.ok;
}

void RouteListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    // Batches waiting for a merge are dropped too, and the next batch is shown at once.
    m_incoming.clear();
    m_live = true;
    endResetModel();
}

void RouteListModel::beginListing()
{
    m_incoming.clear();
    // Decided once per listing: after the first live batch the table is no longer empty, yet the
    // following batches must still be appended.
    m_live = m_rows.isEmpty();
}

void RouteListModel::addBatch(const QList<Entry> &entries)
{
    if (entries.isEmpty())
        return;
    if (!m_live) {
        m_incoming += entries;
        return;
    }
    // Both ends are inclusive: 5 entries added to 10 rows take rows 10 to 14. The call has to come
    // before m_rows grows.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + entries.size() - 1));
    m_rows += entries;
    endInsertRows();
}

void RouteListModel::finishListing()
{
    // A live listing already has its rows in place, and merging its empty m_incoming would remove
    // them all.
    if (!m_live)
        merge(m_incoming);
    m_incoming.clear();
    m_live = false;
}

// Both lists must be sorted by RouteListing::lessThan, or rows that stay would be removed and
// inserted again. With rows 3, 7, 12 and entries 3, 9, 12 in that order, 3 stays, 7 is removed, 9
// is inserted before 12, and 12 stays.
void RouteListModel::merge(const QList<Entry> &entries)
{
    // Both lists are in list order: walk them side by side, so that a row
    // that stays is changed in place and the view keeps its selection.
    qsizetype next = 0;
    int row = 0;
    while (row < m_rows.size() || next < entries.size()) {
        // No entries are left, so the remaining rows have gone from the listing and are removed in
        // one step.
        if (next >= entries.size()) {
            beginRemoveRows({}, row, int(m_rows.size() - 1));
            m_rows.resize(row);
            endRemoveRows();
            break;
        }
        const Entry &incoming = entries.at(next);
        // The path tells whether two entries are the same file; any other difference is a change
        // to the row.
        if (row < m_rows.size() && m_rows.at(row).path == incoming.path) {
            if (!(m_rows.at(row) == incoming)) {
                m_rows[row] = incoming;
                emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            }
            ++row;
            ++next;
        } else if (row < m_rows.size() && RouteListing::lessThan(m_rows.at(row), incoming)) {
            // The row sorts before the next entry, so it cannot come later in the listing. `row`
            // stays put, as the following row has moved into its place.
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        } else {
            // The rows have run out or the entry sorts before the current one, so it is new;
            // stepping past it leaves the old row to be compared with the next entry.
            beginInsertRows({}, row, row);
            m_rows.insert(row, incoming);
            endInsertRows();
            ++row;
            ++next;
        }
    }
}

WholeFile::Result RouteListModel::rename(int row, const QString &name)
{
    // A listing may have removed the row since the caller took its number.
    if (row < 0 || row >= m_rows.size())
        return WholeFile::Result::failure(0, false, QStringLiteral("その系統はもうありません"));
    Entry &e = m_rows[row];
    // On failure the entry is left as it was, so the table goes on showing the old name.
    const WholeFile::Result result = RouteName::write(e.path, name);
    if (result.ok) {
        // What the file now holds, as the next listing will read it.
        e.name = RouteName::read(e.path);
        emit dataChanged(index(row, Name), index(row, Name));
    }
    return result;
}
