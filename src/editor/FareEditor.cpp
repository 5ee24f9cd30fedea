/*
 * Edits a route's fares in one tab per fare kind, each with its own grid, table model and view.
 * Changes go through edit(), which applies them to one tab, brings the stops of the other tabs
 * into line and records the whole as a single step. Each grid keeps its own history, and m_steps
 * says which grids an undo or redo must touch. m_kinds and the tab widget hold the tabs in the
 * same order, with a cash tab present once build() is done. open() replaces all the tabs from the
 * files, and save() writes the changed ones as one set.
 */
#include "editor/FareEditor.h"

#include "dialogs/MessageBox.h"
#include "faredata/FareTableModel.h"
#include "platform/WholeFile.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
const QString Title = QStringLiteral("運賃を編集");
}

using FareKinds::Kind;

FareEditor::FareEditor(Context context, QWidget *parent)
    : QMainWindow(parent)
    , m_context(std::move(context))
{
    build();
}

FareEditor::~FareEditor()
{
    // The grids go before the window's children would: an open cell editor
    // must not hand its text to a table that is gone.
    delete takeCentralWidget();
    // The models have no parent and refer to the grids, so they are deleted by hand, after the
    // views that use them and before m_kinds releases the grids.
    for (const auto &t : m_kinds)
        delete t->model;
}

// Adding the action to the window itself keeps its keys working independently of the menu it is
// placed in. The action is returned so that the caller can put it in a menu or keep it for later.
QAction *FareEditor::addKeyAction(const QString &text, const QString &name,
    const QList<QKeySequence> &keys, const std::function<void()> &run)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
    return action;
}

void FareEditor::build()
{
    setObjectName(QStringLiteral("fareEditor"));
    resize(900, 600);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("fareKinds"));
    m_tabs->setAccessibleName(QStringLiteral("運賃の種類"));
    layout->addWidget(m_tabs, 1);

    auto *fillRow = new QHBoxLayout;
    auto *fillLabel = new QLabel(QStringLiteral("選択に入れる運賃："), central);
    m_fillValue = new QLineEdit(central);
    m_fillValue->setObjectName(QStringLiteral("fillValue"));
    m_fillValue->setMaximumWidth(100);
    fillLabel->setBuddy(m_fillValue);
    auto *fillButton = new QPushButton(QStringLiteral("選択を埋める"), central);
    fillButton->setObjectName(QStringLiteral("fillButton"));
    fillButton->setToolTip(QStringLiteral("キー：Ctrl+D"));
    fillRow->addWidget(fillLabel);
    fillRow->addWidget(m_fillValue);
    fillRow->addWidget(fillButton);
    fillRow->addStretch(1);
    layout->addLayout(fillRow);
    setCentralWidget(central);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("fareStatus"));
    statusBar()->addWidget(m_status, 1);

    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(addKeyAction(QStringLiteral("保存"), QStringLiteral("actSave"),
        {QKeySequence::Save}, [this] { save(); }));
    file->addAction(addKeyAction(QStringLiteral("閉じる"), QStringLiteral("actClose"),
        {QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); }));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    m_undo = addKeyAction(QStringLiteral("元に戻す"), QStringLiteral("actUndo"),
        {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { undo(); });
    m_redo = addKeyAction(QStringLiteral("やり直し"), QStringLiteral("actRedo"),
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        [this] { redo(); });
    edit->addAction(m_undo);
    edit->addAction(m_redo);
    edit->addSeparator();
    edit->addAction(addKeyAction(QStringLiteral("コピー"), QStringLiteral("actCopy"),
        {QKeySequence::Copy}, [this] { copySelection(); }));
    edit->addAction(addKeyAction(QStringLiteral("貼り付け"), QStringLiteral("actPaste"),
        {QKeySequence::Paste}, [this] { paste(); }));
    // The fill button and Enter in the value field trigger this same action, so all three routes
    // read the value at the moment of use.
    QAction *fill = addKeyAction(QStringLiteral("選択を埋める"), QStringLiteral("actFill"),
        {QKeySequence(Qt::CTRL | Qt::Key_D)}, [this] { fillSelection(m_fillValue->text()); });
    edit->addAction(fill);
    edit->addAction(addKeyAction(QStringLiteral("選択を 0 にする"), QStringLiteral("actClear"),
        {QKeySequence(Qt::Key_Delete)}, [this] { fillSelection(QStringLiteral("0")); }));
    edit->addSeparator();
    edit->addAction(addKeyAction(QStringLiteral("次の運賃のない区間"),
        QStringLiteral("actNextMissing"), {QKeySequence(Qt::Key_F3)}, [this] { nextMissing(); }));
    edit->addSeparator();
    edit->addAction(
        addKeyAction(QStringLiteral("前に停留所を挿入"), QStringLiteral("actInsertBefore"),
            {QKeySequence(Qt::CTRL | Qt::Key_I)}, [this] { insertStop(false); }));
    edit->addAction(
        addKeyAction(QStringLiteral("後ろに停留所を挿入"), QStringLiteral("actInsertAfter"),
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)}, [this] { insertStop(true); }));
    edit->addAction(addKeyAction(QStringLiteral("停留所を削除"), QStringLiteral("actRemove"),
        {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, [this] { removeStop(); }));
    connect(fillButton, &QPushButton::clicked, fill, &QAction::trigger);
    connect(m_fillValue, &QLineEdit::returnPressed, fill, &QAction::trigger);

    // A kind the route has no file of yet starts from the cash fares: IC as
    // they are, the child's by the rule for child fares.
    QMenu *kinds = menuBar()->addMenu(QStringLiteral("種類(&K)"));
    QMenu *add = kinds->addMenu(QStringLiteral("種類を追加"));
    const QString starts[] = {QStringLiteral("IC（現金と同じ運賃から）"),
        QStringLiteral("小児（大人の現金運賃の半額、10 円単位に切り上げから）"),
        QStringLiteral("小児IC（大人の IC 運賃の半額、1 円未満切り捨てから）")};
    // The index ties three lists together: the captions in starts, FareKinds::Extra and m_addKind.
    // A kind added to Extra needs its caption at the same place, and addTab later enables the
    // actions by this index.
    for (size_t i = 0; i < FareKinds::Extra.size(); ++i) {
        const Kind kind = FareKinds::Extra[i];
        QAction *action = add->addAction(starts[i]);
        action->setObjectName(QStringLiteral("actAddKind_") + FareKinds::key(kind));
        connect(action, &QAction::triggered, this, [this, kind] { addKind(kind); });
        m_addKind.push_back(action);
    }
    auto *addButton = new QToolButton(m_tabs);
    addButton->setObjectName(QStringLiteral("addKindButton"));
    addButton->setText(QStringLiteral("種類を追加"));
    addButton->setAccessibleName(QStringLiteral("種類を追加"));
    addButton->setMenu(add);
    addButton->setPopupMode(QToolButton::InstantPopup);
    m_tabs->setCornerWidget(addButton, Qt::TopRightCorner);

    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { showState(); });
    // Comes last because adding a tab uses m_addKind and sets off showState, which needs the undo
    // and redo actions. It leaves an empty cash tab, so current() has something to return before a
    // file is opened.
    clearTabs();
}

FareGrid &FareEditor::grid()
{
    return *current().grid;
}

QTableView *FareEditor::view() const
{
    return current().view;
}

// Null when the route has no tab of this kind, unlike grid() without an argument, which gives the
// front tab.
FareGrid *FareEditor::grid(Kind kind)
{
    Tab *t = tab(kind);
    return t ? t->grid.get() : nullptr;
}

FareEditor::Tab *FareEditor::tab(Kind kind)
{
    for (const auto &t : m_kinds) {
        if (t->kind == kind)
            return t.get();
    }
    return nullptr;
}

FareEditor::Tab &FareEditor::current()
{
    // The cast is sound because this overload is called on a non-const editor; it saves repeating
    // the index check.
    return const_cast<Tab &>(std::as_const(*this).current());
}

const FareEditor::Tab &FareEditor::current() const
{
    const int at = m_tabs->currentIndex();
    // The tab widget reports -1 while it has no pages, and its index can be out of step during a
    // rebuild; the first kind stands in then. m_kinds must not be empty here.
    return *m_kinds[size_t(at >= 0 && size_t(at) < m_kinds.size() ? at : 0)];
}

// Takes everything down from the outside in: views, then models, then grids, since each refers to
// the next. Removing pages can emit currentChanged and so run showState, which is why m_kinds
// stays filled until the pages are gone.
void FareEditor::clearTabs(std::vector<FareRecord> cash)
{
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        // removeTab only takes the page out of the widget; it does not delete it.
        m_tabs->removeTab(0);
        delete page;
    }
    for (const auto &t : m_kinds)
        delete t->model;
    m_kinds.clear();
    // The steps refer to histories in the grids just destroyed, so they go too.
    m_steps.clear();
    m_done = 0;
    addTab(Kind::Cash, std::move(cash), true);
}

// The caller passes onDisk as false for a kind that has no file yet; save() sets it once the file
// is written.
FareEditor::Tab &FareEditor::addTab(Kind kind, std::vector<FareRecord> records, bool onDisk)
{
    auto t = std::make_unique<Tab>();
    t->kind = kind;
    t->onDisk = onDisk;
    t->grid = std::make_unique<FareGrid>(
        std::move(records), m_context.fareDigits ? m_context.fareDigits() : 3);
    // The model keeps working on this grid while m_kinds grows or shifts, because the grid is on
    // the heap and just its pointer moves.
    t->model = new FareTableModel(*t->grid, nullptr);
    t->view = new QTableView;
    t->view->setObjectName(QStringLiteral("fareGrid_") + FareKinds::key(kind));
    t->view->setModel(t->model);
    t->view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    t->view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed);
    t->view->horizontalHeader()->setDefaultSectionSize(48);
    t->view->setAccessibleName(QStringLiteral("運賃表（%1）").arg(FareKinds::caption(kind)));
    // Typing into a cell goes through the editor, so that names and ticket
    // numbers reach every kind.
    connect(t->model, &FareTableModel::refused, this, &FareEditor::refused);
    connect(t->model, &FareTableModel::changed, this, &FareEditor::showState);
    // The hook captures the kind and looks the tab up when it runs, so text is stored in the grid
    // it was typed for and not in whichever tab is in front.
    t->model->setEditHook([this, kind](int row, int column, const QString &text) {
        // The cell's editor may hand its text over after another tab came to the front.
        return edit([&](FareGrid &g) { return g.setText(row, column, text); }, false, tab(kind));
    });
    // The tabs keep the order of the kinds.
    int at = 0;
    // Counts the open kinds that come earlier in FareKinds::All. With tabs for places 0 and 3, a
    // kind at place 1 counts one and is inserted between them.
    for (const auto &other : m_kinds)
        at += std::find(FareKinds::All.begin(), FareKinds::All.end(), other->kind)
                < std::find(FareKinds::All.begin(), FareKinds::All.end(), kind)
            ? 1
            : 0;
    Tab &added = *t;
    // m_kinds is filled before the tab widget, since insertTab can emit currentChanged and
    // showState then reads m_kinds. Both use the same index, which keeps tab i and m_kinds[i] the
    // same kind.
    m_kinds.insert(m_kinds.begin() + at, std::move(t));
    m_tabs->insertTab(at, added.view, FareKinds::caption(kind));
    // An add action is available just while its kind has no tab.
    for (size_t i = 0; i < m_addKind.size(); ++i)
        m_addKind[i]->setEnabled(!tab(FareKinds::Extra[i]));
    return added;
}

// Starts a new kind from a copy of the cash records, so stop names and ticket numbers match from
// the beginning; for IC the fares stay as they are too. It does nothing without a route or when
// the kind is already open.
void FareEditor::addKind(Kind kind)
{
    if (tab(kind) || m_route.isEmpty())
        return;
    const FareGrid &cash = *tab(Kind::Cash)->grid;
    std::vector<FareRecord> records = cash.records();
    if (kind == Kind::ChildCash) {
        for (FareRecord &record : records) {
            for (qint16 &fare : record.fares)
                fare = qint16(FareKinds::childCashFromAdult(fare));
        }
    } else if (kind == Kind::ChildIc) {
        // From the IC fares where the route has them, else from cash.
        if (const Tab *ic = tab(Kind::Ic))
            records = ic->grid->records();
        for (FareRecord &record : records) {
            for (qint16 &fare : record.fares)
                fare = qint16(FareKinds::childIcFromAdult(fare));
        }
    }
    Tab &added = addTab(kind, std::move(records), false);
    m_tabs->setCurrentWidget(added.view);
    added.view->setFocus();
    if (added.model->rowCount() > 0)
        goTo({0, FareGrid::NameColumn});
    showState();
}

bool FareEditor::anyDirty() const
{
    return std::any_of(m_kinds.begin(), m_kinds.end(), [](const auto &t) { return t->dirty(); });
}

// Runs the change on one tab, by default the front one, and then carries it to the others. It
// returns false when that first run fails, before the other tabs or the history are touched. A
// change that alters nothing returns true but adds no step.
bool FareEditor::edit(
    const std::function<std::optional<QString>(FareGrid &)> &change, bool everyTab, Tab *in)
{
    Tab &front = in ? *in : current();
    Step step;
    step.shown = front.kind;
    // The grid's own count of done changes shows whether something happened: 4 before and 5 after
    // is a change, 4 and 4 is not.
    const size_t before = front.grid->doneCount();
    if (!front.model->run([&] { return change(*front.grid); }))
        return false;
    if (front.grid->doneCount() == before)
        return true; // nothing changed
    step.kinds.push_back(front.kind);
    step.label = front.grid->undoLabel();
    for (const auto &t : m_kinds) {
        if (t.get() == &front)
            continue;
        const size_t at = t->grid->doneCount();
        // Every kind has the same stops, so what the front tab took the others take too.
        if (everyTab)
            t->model->run([&] { return change(*t->grid); });
        else
            t->model->run([&] { return t->grid->takeStops(*front.grid, step.label); });
        // Grids that took nothing are left out; otherwise undoing this step would take back an
        // earlier, unrelated change in them.
        if (t->grid->doneCount() != at)
            step.kinds.push_back(t->kind);
    }
    // A new change discards the steps that could have been redone. With five steps and m_done at
    // 3, the list is cut to three, the new one becomes the fourth and m_done is 4.
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
    showState();
    return true;
}

void FareEditor::undo()
{
    if (m_done == 0)
        return;
    // m_done counts the steps in effect, so the one to take back is at m_done - 1. It is lowered
    // before the models run, so that a showState they set off already sees the new position.
    const Step &step = m_steps[--m_done];
    for (Kind kind : step.kinds) {
        if (Tab *t = tab(kind))
            t->model->undo();
    }
    // Brings forward the tab where the change was made, so that the user sees what was undone.
    if (Tab *t = tab(step.shown))
        m_tabs->setCurrentWidget(t->view);
    showState();
}

void FareEditor::redo()
{
    if (m_done >= m_steps.size())
        return;
    // The mirror of undo: the step at m_done is the next to repeat, and the count rises past it.
    const Step &step = m_steps[m_done++];
    for (Kind kind : step.kinds) {
        if (Tab *t = tab(kind))
            t->model->redo();
    }
    if (Tab *t = tab(step.shown))
        m_tabs->setCurrentWidget(t->view);
    showState();
}

// Returns false when the user cancels or the cash file cannot be used. Asking again for the route
// that is already open with unsaved changes keeps those changes and just brings the window
// forward.
bool FareEditor::open(const QString &route, const QString &path, bool toMissing)
{
    if (route != m_route || path != m_path) {
        if (!settleChanges())
            return false;
    }
    // The files are read again unless the window is visible, shows this same route and has unsaved
    // changes. A hidden or unchanged window therefore picks up what is on disk now.
    if (!isVisible() || route != m_route || path != m_path || !anyDirty()) {
        const FareFile::FileResult file = FareFile::readFile(path);
        const QString shown = QDir::toNativeSeparators(path);
        if (!file.ok() || file.data.truncated || file.data.count < 0) {
            // A damaged file is the user's: it is not opened, so it cannot be overwritten.
            const QString why = !file.ok()
                ? file.error
                : QStringLiteral("ファイルが途中で切れています（%1 件のうち %2 件）")
                      .arg(file.data.count)
                      .arg(file.data.records.size());
            MessageBox::show(this, QStringLiteral("系統 %1 の運賃データを開けません。").arg(route),
                Title, MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton,
                QStringLiteral("%1\n%2").arg(shown, why));
            return false;
        }
        const FareKinds::LoadResult kinds = FareKinds::load(path, file.data.records);
        // Reached after the cash file has passed its checks, so a bad file does not replace the
        // tabs that are open.
        clearTabs(file.data.records);
        for (Kind kind : FareKinds::Extra) {
            const std::vector<FareRow> &rows = *kinds.tables.of(kind);
            // A kind without rows gets no tab, which leaves its add action enabled.
            if (rows.empty())
                continue;
            std::vector<FareRecord> records;
            records.reserve(rows.size());
            for (const FareRow &row : rows)
                records.push_back(FareRecord {row.StopName, row.TicketNo, row.Fares});
            addTab(kind, std::move(records), true);
        }
        m_tabs->setCurrentIndex(0);
        // Stored after loading has succeeded, so the route and path describe the tabs actually
        // shown.
        m_route = route;
        m_path = path;
        if (!kinds.warnings.isEmpty()) {
            // A kind file that does not fit the cash file is not shown, and
            // the program leaves it out too; adding the kind writes it anew.
            MessageBox::show(this,
                QStringLiteral("系統 %1 の運賃の種類のファイルに使えないものがあります。"
                               "その種類は開きません。")
                    .arg(route),
                Title, MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton,
                kinds.warnings.join(u'\n'));
        }
    }
    // Qt replaces "[*]" with an asterisk while the window is marked as modified, which showState
    // takes care of.
    setWindowTitle(QStringLiteral("%1 - 系統 %2[*]").arg(Title, route));
    show();
    raise();
    activateWindow();
    view()->setFocus();
    const FareGrid &shownGrid = grid();
    if (toMissing) {
        // The start lies one column beyond the last row: with 10 stops and 14 columns it is {9,
        // 14}, while real columns end at 13. No real cell is thus taken as the starting point.
        if (const auto cell
            = shownGrid.nextMissing({shownGrid.stopCount() - 1, shownGrid.columnCount()}))
            goTo(*cell);
    } else if (current().model->rowCount() > 0 && !view()->currentIndex().isValid()) {
        // Just for a view without a current cell, so that returning to an open route keeps the
        // user's place.
        goTo({0, FareGrid::NameColumn});
    }
    showState();
    return true;
}

// Works in three stages: turn the tabs to be written into bytes, commit the files as one set, then
// mark the tabs as saved. A failure in either of the first two returns false with the changes
// still unsaved. If just the IC tab has changed, just its file is written.
bool FareEditor::save()
{
    WholeFileSet files;
    std::vector<Tab *> written;
    for (const auto &t : m_kinds) {
        // With nothing changed, a save writes the fare data file again, as it always did.
        if (!t->dirty() && (anyDirty() || t->kind != Kind::Cash))
            continue;
        const FareFile::WriteResult bytes = t->grid->fileBytes();
        if (!bytes.ok()) {
            m_tabs->setCurrentWidget(t->view);
            refused(bytes.error);
            // A negative number means that the error belongs to no single record; otherwise the
            // record number is also the row.
            if (bytes.failedRecord >= 0)
                goTo({int(bytes.failedRecord), FareGrid::NameColumn});
            return false;
        }
        files.add(
            FareKinds::pathFor(m_path, t->kind), bytes.bytes, WholeFile::PipeReader::DoNotWait);
        written.push_back(t.get());
    }
    const QString shown = QDir::toNativeSeparators(m_path);
    const WholeFileSet::Result result = files.commit(m_context.saveFault);
    if (!result.ok) {
        const QString failed = QDir::toNativeSeparators(result.path);
        // A failed commit normally leaves the old files in place. When one could not be put back,
        // the message says where its former content is kept, as the user needs that path to
        // recover it.
        const QString kept = result.notRestored.isEmpty()
            ? QStringLiteral("元のファイルはそのままです")
            : QStringLiteral("%1 を元に戻せませんでした。元の内容は %2 にあります")
                  .arg(QDir::toNativeSeparators(result.notRestored),
                      QDir::toNativeSeparators(result.keptAt));
        m_status->setText(
            QStringLiteral("保存できませんでした（%1）: %2").arg(kept, result.failure.reason));
        MessageBox::show(this, QStringLiteral("保存できませんでした。%1。").arg(kept), Title,
            MessageBox::Ok, MessageBox::Critical, MessageBox::NoButton,
            QStringLiteral("%1\n%2").arg(failed, result.failure.reason));
        return false;
    }
    // Done after the commit has succeeded as a whole, so a failed set leaves each of its tabs
    // unsaved.
    for (Tab *t : written) {
        t->grid->markSaved();
        t->onDisk = true;
    }
    showState();
    statusBar()->showMessage(written.size() == 1
            ? QStringLiteral("%1 に保存しました")
                  .arg(QDir::toNativeSeparators(FareKinds::pathFor(m_path, written.front()->kind)))
            : QStringLiteral("%1 ほか %2 件のファイルに保存しました")
                  .arg(shown)
                  .arg(written.size() - 1),
        5000);
    // The callback receives the cash records whichever kinds were written.
    if (m_context.saved)
        m_context.saved(m_route, tab(Kind::Cash)->grid->records());
    return true;
}

// True means that the caller may go on: nothing was unsaved, the save succeeded, or the changes
// were dropped. Cancel and a failed save give false, and then open() and closeEvent() leave
// everything as it is.
bool FareEditor::settleChanges()
{
    if (!isVisible() || !anyDirty())
        return true;
    const MessageBox::Button answer = MessageBox::show(this,
        QStringLiteral("系統 %1 の運賃の変更を保存しますか？").arg(m_route), Title,
        MessageBox::Yes | MessageBox::No | MessageBox::Cancel, MessageBox::Question,
        MessageBox::Yes);
    if (answer == MessageBox::Yes)
        return save();
    if (answer == MessageBox::No) {
        // The changes are let go: the next open reads the files again.
        clearTabs();
        // With the route and path empty, the next open sees a different route and reads the files,
        // and addKind does nothing until then.
        m_route.clear();
        m_path.clear();
        showState();
        return true;
    }
    return false;
}

void FareEditor::closeEvent(QCloseEvent *event)
{
    if (settleChanges())
        event->accept();
    else
        event->ignore();
}

void FareEditor::refused(const QString &reason)
{
    // The reason also stays in the status line after the box is closed, until showState next
    // rewrites it.
    m_status->setText(reason);
    MessageBox::show(this, reason, Title, MessageBox::Ok, MessageBox::Warning);
}

// Rebuilds the title mark, the undo and redo captions, the tab texts and the status line from the
// current state, so callers need not say what changed. Signals can bring it here while the window
// is still being built, hence the guard.
void FareEditor::showState()
{
    if (m_kinds.empty() || !m_undo)
        return;
    setWindowModified(anyDirty());
    const bool canUndo = m_done > 0;
    const bool canRedo = m_done < m_steps.size();
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
    m_undo->setText(canUndo ? QStringLiteral("元に戻す（%1）").arg(m_steps[m_done - 1].label)
                            : QStringLiteral("元に戻す"));
    m_redo->setText(canRedo ? QStringLiteral("やり直し（%1）").arg(m_steps[m_done].label)
                            : QStringLiteral("やり直し"));
    // Bounded by both lists, because clearTabs and addTab pass through moments when the tab widget
    // and m_kinds differ in length.
    for (int i = 0; i < m_tabs->count() && size_t(i) < m_kinds.size(); ++i) {
        const Tab &t = *m_kinds[size_t(i)];
        const QString caption = FareKinds::caption(t.kind);
        const int missing = t.grid->missingCount();
        m_tabs->setTabText(i, t.dirty() ? caption + u'*' : caption);
        m_tabs->setTabToolTip(i, QStringLiteral("運賃のない区間 %1 件").arg(missing));
    }
    const FareGrid &shown = *current().grid;
    const int missing = shown.missingCount();
    m_status->setText(QStringLiteral("%1：停留所 %2 件、運賃のない区間 %3 件%4")
                          .arg(FareKinds::caption(current().kind))
                          .arg(shown.stopCount())
                          .arg(missing)
                          .arg(missing > 0 ? QStringLiteral("（F3 で次へ）") : QString()));
}

std::vector<FareGrid::Cell> FareEditor::selectedCells() const
{
    std::vector<FareGrid::Cell> cells;
    const QModelIndexList indexes = view()->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes)
        cells.push_back({index.row(), index.column()});
    // A view can have a current cell with nothing selected; that cell then counts as the
    // selection.
    if (cells.empty() && view()->currentIndex().isValid())
        cells.push_back(currentCell());
    return cells;
}

FareGrid::Cell FareEditor::currentCell() const
{
    const QModelIndex current = view()->currentIndex();
    // Without a current cell the answer is the first fare of the first row, which need not exist
    // in an empty table.
    return current.isValid() ? FareGrid::Cell {current.row(), current.column()}
                             : FareGrid::Cell {0, FareGrid::FirstFareColumn};
}

void FareEditor::goTo(FareGrid::Cell cell)
{
    const QModelIndex index = current().model->index(cell.row, cell.column);
    // A cell outside the table gives an invalid index and is ignored, so callers may pass a row
    // that turned out not to exist.
    if (!index.isValid())
        return;
    view()->setCurrentIndex(index);
    view()->scrollTo(index);
}

void FareEditor::copySelection()
{
    const std::vector<FareGrid::Cell> cells = selectedCells();
    if (cells.empty())
        return;
    // Widens a rectangle until it holds each selected cell: (2, 5) and (4, 3) give (2, 3) to (4,
    // 5). The order in which the selection lists its cells therefore does not matter.
    FareGrid::Cell topLeft = cells.front();
    FareGrid::Cell bottomRight = cells.front();
    for (const FareGrid::Cell &cell : cells) {
        topLeft = {std::min(topLeft.row, cell.row), std::min(topLeft.column, cell.column)};
        bottomRight
            = {std::max(bottomRight.row, cell.row), std::max(bottomRight.column, cell.column)};
    }
    QGuiApplication::clipboard()->setText(grid().copy(topLeft, bottomRight));
}

void FareEditor::paste()
{
    const QString block = QGuiApplication::clipboard()->text();
    if (block.isEmpty())
        return;
    // The block goes to the top left of the selection, as in a spreadsheet.
    FareGrid::Cell at = currentCell();
    for (const FareGrid::Cell &cell : selectedCells())
        at = {std::min(at.row, cell.row), std::min(at.column, cell.column)};
    // The whole block is one change, so a single undo takes it back.
    edit([&](FareGrid &g) { return g.paste(at, block); });
}

void FareEditor::fillSelection(const QString &fare)
{
    const std::vector<FareGrid::Cell> cells = selectedCells();
    edit([&](FareGrid &g) { return g.fill(cells, fare); });
}

void FareEditor::insertStop(bool after)
{
    // From row 4, inserting before gives 4 and inserting after gives 5. With no current cell the
    // stop goes to the end.
    const int row = view()->currentIndex().isValid() ? currentCell().row + (after ? 1 : 0)
                                                     : grid().stopCount();
    // Passing true repeats the insertion in each tab, since all kinds must keep the same stops.
    // The new stop is then at that row, where its name can be typed.
    if (edit([&](FareGrid &g) { return g.insertStop(row, QStringLiteral("新しい停留所")); }, true))
        goTo({row, FareGrid::NameColumn});
}

void FareEditor::removeStop()
{
    if (!view()->currentIndex().isValid())
        return;
    const int row = currentCell().row;
    // Removing row 9 of ten leaves nine, so min(9, 8) moves to the new last row; elsewhere the row
    // that moved up is selected. After the last stop is gone there is no cell to go to.
    if (edit([&](FareGrid &g) { return g.removeStop(row); }, true) && grid().stopCount() > 0)
        goTo({std::min(row, grid().stopCount() - 1), FareGrid::NameColumn});
}

void FareEditor::nextMissing()
{
    // The search starts from the current cell, so repeated presses step from one gap to the next.
    if (const auto cell = grid().nextMissing(currentCell()))
        goTo(*cell);
    else
        statusBar()->showMessage(QStringLiteral("運賃のない区間はありません"), 5000);
}
