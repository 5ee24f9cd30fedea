#pragma once

#include "faredata/FareGrid.h"

#include <QAbstractTableModel>

#include <functional>

// The fare table as a grid the way fare tables are printed: a row per stop,
// the ticket number and name first, then a column per ticket number. The
// cells no passenger can ride are shown greyed and take no edit; a missing
// fare is marked. One model is one fare kind, so that kinds can be tabs.
class FareTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FareTableModel(FareGrid &grid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    FareGrid &grid() { return m_grid; }
    // A cell typed in goes to `hook` in place of the grid, so that the
    // window can carry a stop's name to the other kinds; it says whether the
    // text was taken.
    using EditHook = std::function<bool(int row, int column, const QString &text)>;
    void setEditHook(EditHook hook) { m_editHook = std::move(hook); }

    // Runs an edit of the grid and shows its result; a refusal is signalled.
    bool run(const std::function<std::optional<QString>()> &edit);
    void undo();
    void redo();
    // The grid was given a new table.
    void reset();

signals:
    void refused(const QString &reason);
    // After every change of the table, undo and redo included.
    void changed();

private:
    void refreshAll();
    FareGrid &m_grid;
    EditHook m_editHook;
    int m_columns = 0;
    int m_rows = 0;
};
