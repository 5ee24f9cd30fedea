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
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString Title = QStringLiteral("運賃を編集");
}

FareEditor::FareEditor(Context context, QWidget *parent)
    : QMainWindow(parent)
    , m_context(std::move(context))
{
    build();
}

FareEditor::~FareEditor()
{
    // The grid goes before the window's children would: an open cell editor
    // must not hand its text to a table that is gone.
    delete takeCentralWidget();
    delete m_model;
}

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

    m_model = new FareTableModel(m_grid, this);
    m_view = new QTableView(central);
    m_view->setObjectName(QStringLiteral("fareGrid"));
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed);
    m_view->horizontalHeader()->setDefaultSectionSize(48);
    m_view->setAccessibleName(QStringLiteral("運賃表"));
    layout->addWidget(m_view, 1);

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
        {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { m_model->undo(); });
    m_redo = addKeyAction(QStringLiteral("やり直し"), QStringLiteral("actRedo"),
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        [this] { m_model->redo(); });
    edit->addAction(m_undo);
    edit->addAction(m_redo);
    edit->addSeparator();
    edit->addAction(addKeyAction(QStringLiteral("コピー"), QStringLiteral("actCopy"),
        {QKeySequence::Copy}, [this] { copySelection(); }));
    edit->addAction(addKeyAction(QStringLiteral("貼り付け"), QStringLiteral("actPaste"),
        {QKeySequence::Paste}, [this] { paste(); }));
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

    connect(m_model, &FareTableModel::refused, this, &FareEditor::refused);
    connect(m_model, &FareTableModel::changed, this, &FareEditor::showState);
    showState();
}

bool FareEditor::open(const QString &route, const QString &path, bool toMissing)
{
    if (route != m_route || path != m_path) {
        if (!settleChanges())
            return false;
    }
    if (!isVisible() || route != m_route || path != m_path || !m_grid.modified()) {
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
        m_grid = FareGrid(file.data.records, m_context.fareDigits ? m_context.fareDigits() : 3);
        m_route = route;
        m_path = path;
        m_model->reset();
    }
    setWindowTitle(QStringLiteral("%1 - 系統 %2[*]").arg(Title, route));
    show();
    raise();
    activateWindow();
    m_view->setFocus();
    if (toMissing) {
        if (const auto cell = m_grid.nextMissing({m_grid.stopCount() - 1, m_grid.columnCount()}))
            goTo(*cell);
    } else if (m_model->rowCount() > 0 && !m_view->currentIndex().isValid()) {
        goTo({0, FareGrid::NameColumn});
    }
    return true;
}

bool FareEditor::save()
{
    const FareFile::WriteResult bytes = m_grid.fileBytes();
    if (!bytes.ok()) {
        refused(bytes.error);
        if (bytes.failedRecord >= 0)
            goTo({int(bytes.failedRecord), FareGrid::NameColumn});
        return false;
    }
    const WholeFile::Result written
        = WholeFile::write(m_path, bytes.bytes, WholeFile::PipeReader::DoNotWait);
    const QString shown = QDir::toNativeSeparators(m_path);
    if (!written.ok) {
        m_status->setText(QStringLiteral("保存できませんでした（元のファイルはそのままです）: %1")
                              .arg(written.reason));
        MessageBox::show(this, QStringLiteral("保存できませんでした。元のファイルはそのままです。"),
            Title, MessageBox::Ok, MessageBox::Critical, MessageBox::NoButton,
            QStringLiteral("%1\n%2").arg(shown, written.reason));
        return false;
    }
    m_grid.markSaved();
    showState();
    statusBar()->showMessage(QStringLiteral("%1 に保存しました").arg(shown), 5000);
    if (m_context.saved)
        m_context.saved(m_route, m_grid.records());
    return true;
}

bool FareEditor::settleChanges()
{
    if (!isVisible() || !m_grid.modified())
        return true;
    const MessageBox::Button answer = MessageBox::show(this,
        QStringLiteral("系統 %1 の運賃の変更を保存しますか？").arg(m_route), Title,
        MessageBox::Yes | MessageBox::No | MessageBox::Cancel, MessageBox::Question,
        MessageBox::Yes);
    if (answer == MessageBox::Yes)
        return save();
    if (answer == MessageBox::No) {
        // The changes are let go: the next open reads the file again.
        m_grid = FareGrid({}, m_grid.fareDigits());
        m_route.clear();
        m_path.clear();
        m_model->reset();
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
    m_status->setText(reason);
    MessageBox::show(this, reason, Title, MessageBox::Ok, MessageBox::Warning);
}

void FareEditor::showState()
{
    setWindowModified(m_grid.modified());
    m_undo->setEnabled(m_grid.canUndo());
    m_redo->setEnabled(m_grid.canRedo());
    m_undo->setText(m_grid.canUndo() ? QStringLiteral("元に戻す（%1）").arg(m_grid.undoLabel())
                                     : QStringLiteral("元に戻す"));
    m_redo->setText(m_grid.canRedo() ? QStringLiteral("やり直し（%1）").arg(m_grid.redoLabel())
                                     : QStringLiteral("やり直し"));
    const int missing = m_grid.missingCount();
    m_status->setText(QStringLiteral("停留所 %1 件、運賃のない区間 %2 件%3")
                          .arg(m_grid.stopCount())
                          .arg(missing)
                          .arg(missing > 0 ? QStringLiteral("（F3 で次へ）") : QString()));
}

std::vector<FareGrid::Cell> FareEditor::selectedCells() const
{
    std::vector<FareGrid::Cell> cells;
    const QModelIndexList indexes = m_view->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes)
        cells.push_back({index.row(), index.column()});
    if (cells.empty() && m_view->currentIndex().isValid())
        cells.push_back(currentCell());
    return cells;
}

FareGrid::Cell FareEditor::currentCell() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? FareGrid::Cell {current.row(), current.column()}
                             : FareGrid::Cell {0, FareGrid::FirstFareColumn};
}

void FareEditor::goTo(FareGrid::Cell cell)
{
    const QModelIndex index = m_model->index(cell.row, cell.column);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

void FareEditor::copySelection()
{
    const std::vector<FareGrid::Cell> cells = selectedCells();
    if (cells.empty())
        return;
    FareGrid::Cell topLeft = cells.front();
    FareGrid::Cell bottomRight = cells.front();
    for (const FareGrid::Cell &cell : cells) {
        topLeft = {std::min(topLeft.row, cell.row), std::min(topLeft.column, cell.column)};
        bottomRight
            = {std::max(bottomRight.row, cell.row), std::max(bottomRight.column, cell.column)};
    }
    QGuiApplication::clipboard()->setText(m_grid.copy(topLeft, bottomRight));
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
    m_model->run([&] { return m_grid.paste(at, block); });
}

void FareEditor::fillSelection(const QString &fare)
{
    const std::vector<FareGrid::Cell> cells = selectedCells();
    m_model->run([&] { return m_grid.fill(cells, fare); });
}

void FareEditor::insertStop(bool after)
{
    const int row = m_view->currentIndex().isValid() ? currentCell().row + (after ? 1 : 0)
                                                     : m_grid.stopCount();
    if (m_model->run([&] { return m_grid.insertStop(row, QStringLiteral("新しい停留所")); }))
        goTo({row, FareGrid::NameColumn});
}

void FareEditor::removeStop()
{
    if (!m_view->currentIndex().isValid())
        return;
    const int row = currentCell().row;
    if (m_model->run([&] { return m_grid.removeStop(row); }) && m_grid.stopCount() > 0)
        goTo({std::min(row, m_grid.stopCount() - 1), FareGrid::NameColumn});
}

void FareEditor::nextMissing()
{
    if (const auto cell = m_grid.nextMissing(currentCell()))
        goTo(*cell);
    else
        statusBar()->showMessage(QStringLiteral("運賃のない区間はありません"), 5000);
}
