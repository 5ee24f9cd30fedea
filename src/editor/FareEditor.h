#pragma once

#include "faredata/FareGrid.h"
#include "faredata/FareKinds.h"
#include "platform/WholeFileSet.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class FareTableModel;
class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

// The fare editor: one route's fare table as a grid, edited by typing,
// pasting a block from a spreadsheet and filling a selection, with undo
// and redo, and saved as the route's fare data file.
//
// Each kind of fare the route has a file of (IC, child, child IC beside
// cash) is a tab of its own grid. Stop names and ticket numbers belong to
// every kind: changed in one tab, or a stop inserted or removed there, they
// change in every tab, so that the files stay consistent. One undo history
// runs across the tabs, and an undone step goes back to its tab. A save
// writes every changed file, all or none.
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
        // Makes a step of the save fail as a disk would; tests only.
        WholeFileSet::Fault saveFault;
    };

    explicit FareEditor(Context context, QWidget *parent = nullptr);
    ~FareEditor() override;

    // Opens route's fare data file at path; with toMissing, the first
    // missing fare is chosen. An unsaved table of another route is asked
    // about first. Returns whether the editor shows the route.
    bool open(const QString &route, const QString &path, bool toMissing = false);

    const QString &route() const { return m_route; }
    const QString &path() const { return m_path; }
    // The grid and the view of the tab in front.
    FareGrid &grid();
    QTableView *view() const;
    // The grid of a kind, null while the editor has no tab of it.
    FareGrid *grid(FareKinds::Kind kind);
    QTabWidget *kindTabs() const { return m_tabs; }

    bool save();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Tab
    {
        FareKinds::Kind kind = FareKinds::Kind::Cash;
        std::unique_ptr<FareGrid> grid;
        FareTableModel *model = nullptr;
        QTableView *view = nullptr;
        // A kind added in the editor has no file until it is saved.
        bool onDisk = true;
        bool dirty() const { return !onDisk || grid->modified(); }
    };
    // One undoable step: the tabs whose grids took an edit in it.
    struct Step
    {
        FareKinds::Kind shown = FareKinds::Kind::Cash;
        std::vector<FareKinds::Kind> kinds;
        QString label;
    };

    void build();
    Tab *tab(FareKinds::Kind kind);
    Tab &current();
    const Tab &current() const;
    // Leaves the cash tab alone, with `cash`, and no history.
    void clearTabs(std::vector<FareRecord> cash = {});
    Tab &addTab(FareKinds::Kind kind, std::vector<FareRecord> records, bool onDisk);
    void addKind(FareKinds::Kind kind);
    bool anyDirty() const;
    // Runs an edit in the tab `in` (the one in front when null); names and ticket numbers it
    // changes go to every other tab. A stop inserted or removed (`everyTab`) is the same edit in
    // every tab.
    bool edit(const std::function<std::optional<QString>(FareGrid &)> &change,
        bool everyTab = false, Tab *in = nullptr);
    void undo();
    void redo();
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
    std::vector<std::unique_ptr<Tab>> m_kinds;
    std::vector<Step> m_steps;
    size_t m_done = 0;
    QString m_route;
    QString m_path;
    QTabWidget *m_tabs = nullptr;
    std::vector<QAction *> m_addKind; // in the order of FareKinds::Extra
    QLineEdit *m_fillValue = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
};
