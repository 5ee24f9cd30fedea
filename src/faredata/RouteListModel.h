#pragma once

#include "faredata/RouteListing.h"
#include "platform/WholeFile.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the route list, one per fare data file, in route order. The
// first listing of a folder shows its batches as they come; a listing again
// (the folder changed) is merged in when it is complete, so that the rows
// that stay keep their place and the selection.
class RouteListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Route, Name, Stops, FirstStop, LastStop, Announcements, Problem, ColumnCount };

    explicit RouteListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Editing the name column renames the route; renameFailed says why not.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    const RouteListing::Entry &entry(int row) const { return m_rows.at(row); }

    // Empties the list, for a folder of its own.
    void clear();
    void beginListing();
    void addBatch(const QList<RouteListing::Entry> &entries);
    void finishListing();
    // Replaces the rows by `entries` (in list order), row by row.
    void merge(const QList<RouteListing::Entry> &entries);

    // Writes the route's name file and shows the new name.
    WholeFile::Result rename(int row, const QString &name);

signals:
    void renameFailed(int row, const QString &reason);

private:
    QList<RouteListing::Entry> m_rows;
    QList<RouteListing::Entry> m_incoming;
    bool m_live = true;
};
