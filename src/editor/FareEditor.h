#pragma once

#include "faredata/FareGrid.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class FareTableModel;
class QAction;
class QLabel;
class QLineEdit;
class QTableView;

// The fare editor: one route's fare table as a grid, edited by typing,
// pasting a block from a spreadsheet and filling a selection, with undo
// and redo, and saved as the route's fare data file.
//
// Keys: Ctrl+S saves, Ctrl+Z / Ctrl+Y undo and redo, Ctrl+C / Ctrl+V copy
// and paste, Ctrl+D fills the selection, Delete empties it, F3 goes to the
// next missing fare, Ctrl+I / Ctrl+Shift+I insert a stop before or after
// the current one, Ctrl+Delete removes it, Ctrl+W closes.
class FareEditor : public QMainWindow
{
    Q_OBJECT
public:
    struct Context
    {
        // How many digits the board's fare boxes show.
        std::function<int()> fareDigits;
        // After a save: the route number and the table now in its file.
        std::function<void(const QString &route, const std::vector<FareRecord> &records)> saved;
    };

    explicit FareEditor(Context context, QWidget *parent = nullptr);
    ~FareEditor() override;

    // Opens route's fare data file at path; with toMissing, the first
    // missing fare is chosen. An unsaved table of another route is asked
    // about first. Returns whether the editor shows the route.
    bool open(const QString &route, const QString &path, bool toMissing = false);

    const QString &route() const { return m_route; }
    const QString &path() const { return m_path; }
    FareGrid &grid() { return m_grid; }
    QTableView *view() const { return m_view; }

    bool save();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QAction *addKeyAction(const QString &text, const QString &name, const QList<QKeySequence> &keys,
        const std::function<void()> &run);
    bool settleChanges();
    void refused(const QString &reason);
    void showState();
    std::vector<FareGrid::Cell> selectedCells() const;
    FareGrid::Cell currentCell() const;
    void goTo(FareGrid::Cell cell);
    void copySelection();
    void paste();
    void fillSelection(const QString &fare);
    void insertStop(bool after);
    void removeStop();
    void nextMissing();

    Context m_context;
    FareGrid m_grid;
    QString m_route;
    QString m_path;
    FareTableModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_fillValue = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
};
