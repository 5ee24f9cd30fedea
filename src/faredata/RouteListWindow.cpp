/*
 * Runs the route list window: it builds the widgets, lists the folders, and turns the user's
 * choice into signals for the rest of the program. A listing starts in reload(), which hands the
 * current folders to the scanner; the batches come back as signals, fill the model and update the
 * status line. The table's current row is copied into m_chosen by chooseRow(), and the name field,
 * the section box and the buttons follow that copy. Stop names arrive later from the scanner and
 * are matched to m_chosen by path. Two single-shot timers gather bursts of folder changes and of
 * window moves into one reload and one save.
 */
#include "faredata/RouteListWindow.h"

#include "dialogs/MessageBox.h"
#include "faredata/RouteFiles.h"
#include "faredata/RouteListModel.h"
#include "faredata/RouteListScanner.h"
#include "faredata/RouteName.h"
#include "platform/TextExcerpt.h"
#include "platform/UserConfigFile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

using RouteListing::Entry;
using RouteListing::State;

namespace {

const QString GeometryKey = QStringLiteral("RouteList/geometry");
const QString HeaderKey = QStringLiteral("RouteList/header");

QString folderShown(const QString &folder)
{
    return QDir::toNativeSeparators(QFileInfo(RouteFiles::folderOf(folder)).absoluteFilePath());
}

} // namespace

// The model has to exist before build(), which gives it to the table, and restoreState() has to
// come after build(), since it lays the saved column widths over the default ones.
RouteListWindow::RouteListWindow(std::function<RouteListing::Folders()> folders, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_folders(std::move(folders))
    , m_model(new RouteListModel(this))
    , m_scanner(new RouteListScanner(this))
    , m_watcher(new QFileSystemWatcher(this))
{
    setObjectName(QStringLiteral("RouteListWindow"));
    setWindowTitle(QStringLiteral("路線一覧"));
    build();

    // Each folder change starts the timer anew, so the reload waits for 300 ms of quiet: changes
    // at 0, 100 and 200 ms give one reload at about 500 ms.
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &RouteListWindow::reload);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    // The same pattern for the window's place: dragging sends many move events, and the settings
    // are written once, a second after the last of them.
    m_saveLater.setSingleShot(true);
    m_saveLater.setInterval(1000);
    connect(&m_saveLater, &QTimer::timeout, this, &RouteListWindow::saveState);

    connect(m_scanner, &RouteListScanner::batchReady, this, [this](const QList<Entry> &entries) {
        m_model->addBatch(entries);
        showStatus();
    });
    // The omitted count is stored before showStatus() reads it. The first row is selected only
    // when there is no current row, so a listing again leaves the user's choice where it is.
    connect(m_scanner, &RouteListScanner::scanFinished, this, [this](qsizetype omitted) {
        m_omitted = omitted;
        m_model->finishListing();
        showStatus();
        if (currentRow() < 0 && m_model->rowCount() > 0)
            m_table->selectRow(0);
    });
    // Stops are read in the background, so the choice may have moved on before they arrive; an
    // answer for another path is dropped. When the file could not be read, the section box keeps
    // its plain numbers.
    connect(m_scanner, &RouteListScanner::stopsReady, this,
        [this](const QString &path, const QStringList &stops, const QString &error) {
            if (m_hasChosen && m_chosen.path == path && error.isEmpty())
                fillSections(stops);
        });
    connect(m_model, &RouteListModel::renameFailed, this, [this](int row, const QString &reason) {
        MessageBox::show(this, QStringLiteral("名前を保存できません：%1").arg(reason), QString(),
            MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton,
            QDir::toNativeSeparators(RouteName::pathFor(m_model->entry(row).path)));
    });
    // A row that changed under the choice (the file was replaced) is chosen
    // again, so that the sections are those of the file as it is now.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &to) {
            // Only a different head rebuilds the choice, because chooseRow() empties the section
            // box and so loses the section picked. Any other change to the row, such as a new
            // name, goes through showName() and leaves the section alone.
            const int row = currentRow();
            if (row >= from.row() && row <= to.row() && m_hasChosen
                && !(m_model->entry(row).head == m_chosen.head))
                chooseRow(row);
            else if (row >= from.row() && row <= to.row())
                showName(m_model->entry(row).name);
        });
    restoreState();
}

RouteListWindow::~RouteListWindow() = default;

QString RouteListWindow::settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/routelist.conf");
}

// Creates the widgets, then the tab order, then the connections, and ends in the state without a
// choice. The handlers use the member pointers, so a widget has to be created before anything here
// can reach it.
void RouteListWindow::build()
{
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("folder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_folderLabel, 1);
    m_reload = new QPushButton(QStringLiteral("再読み込み"), this);
    m_reload->setObjectName(QStringLiteral("reload"));
    m_reload->setToolTip(QStringLiteral("キー：F5"));
    top->addWidget(m_reload);
    // The importer of feeds connects here; the list then follows the file it writes.
    m_import = new QPushButton(QStringLiteral("GTFS-JP から取り込む…"), this);
    m_import->setObjectName(QStringLiteral("importGtfs"));
    top->addWidget(m_import);
    layout->addLayout(top);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("routes"));
    m_table->setAccessibleName(QStringLiteral("路線一覧"));
    // setModel() also gives the table a new selection model. The currentRowChanged connection
    // further down is made to that object, so it has to come after this call.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 renames, as in a file manager; a double-click sets the route.
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // With this off, Tab leaves the table for the name field instead of walking from cell to cell,
    // which the tab order below relies on.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed widths: measuring a thousand rows at every batch would hold the window.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // One width for each column, in the order of RouteListModel::Column. A column added there
    // without a width here would get 0. The last column stretches to fill the table, so its 200 is
    // only a starting value.
    const int widths[RouteListModel::ColumnCount] = {60, 180, 64, 140, 140, 44, 200};
    for (int c = 0; c < RouteListModel::ColumnCount; ++c)
        header->resizeSection(c, widths[c]);
    layout->addWidget(m_table, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    layout->addWidget(m_detail);

    auto *grid = new QGridLayout;
    auto *nameLabel = new QLabel(QStringLiteral("名前(&N)："), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("name"));
    m_nameEdit->setAccessibleName(QStringLiteral("名前"));
    m_nameEdit->setMaxLength(int(RouteName::MaxLength));
    nameLabel->setBuddy(m_nameEdit);
    m_saveName = new QPushButton(QStringLiteral("名前を保存"), this);
    m_saveName->setObjectName(QStringLiteral("saveName"));
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(m_saveName, 0, 2);

    auto *sectionLabel = new QLabel(QStringLiteral("始発の区間(&S)："), this);
    m_section = new QComboBox(this);
    m_section->setObjectName(QStringLiteral("section"));
    m_section->setAccessibleName(QStringLiteral("始発の区間"));
    sectionLabel->setBuddy(m_section);
    m_set = new QPushButton(QStringLiteral("この系統を設定"), this);
    m_set->setObjectName(QStringLiteral("setRoute"));
    m_set->setToolTip(QStringLiteral("キー：Enter"));
    grid->addWidget(sectionLabel, 1, 0);
    grid->addWidget(m_section, 1, 1);
    grid->addWidget(m_set, 1, 2);
    m_editFares = new QPushButton(QStringLiteral("運賃を編集…"), this);
    m_editFares->setObjectName(QStringLiteral("editFares"));
    grid->addWidget(m_editFares, 1, 3);
    // Relies on chooseRow(), which enables this button only for a Ready row, so m_chosen holds a
    // route when it is pressed.
    connect(m_editFares, &QPushButton::clicked, this,
        [this] { emit fareEditRequested(m_chosen.route); });
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("運賃表を印刷…"), this);
    m_print->setObjectName(QStringLiteral("printFareTable"));
    m_print->setEnabled(false);
    bottom->addWidget(m_print);
    // The announcements of the chosen route, edited in a window of their own.
    m_editTape = new QPushButton(QStringLiteral("放送を編集…"), this);
    m_editTape->setObjectName(QStringLiteral("editAnnouncements"));
    m_editTape->setEnabled(false);
    bottom->addWidget(m_editTape);
    bottom->addStretch(1);
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("キー：Esc"));
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    // Each call places its second widget right after its first, so the pairs form one chain and
    // have to stay in this order. The reload and import buttons stand at the top of the window but
    // come after the fields for the chosen route.
    setTabOrder(m_table, m_nameEdit);
    setTabOrder(m_nameEdit, m_saveName);
    setTabOrder(m_saveName, m_section);
    setTabOrder(m_section, m_set);
    setTabOrder(m_set, m_editFares);
    setTabOrder(m_editFares, m_reload);
    setTabOrder(m_reload, m_import);
    setTabOrder(m_import, m_editTape);
    setTabOrder(m_editTape, m_print);
    setTabOrder(m_print, m_close);

    connect(m_reload, &QPushButton::clicked, this, &RouteListWindow::reload);
    connect(m_import, &QPushButton::clicked, this, &RouteListWindow::importRequested);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Asks only for a route number, not for State::Ready: the announcements of a route can be
    // edited even when its fare data file is damaged.
    connect(m_editTape, &QPushButton::clicked, this, [this] {
        if (m_hasChosen && !m_chosen.route.isEmpty())
            emit announcementEditRequested(m_chosen.route);
    });
    connect(m_set, &QPushButton::clicked, this, &RouteListWindow::setChosenRoute);
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_hasChosen && m_chosen.state() == State::Ready)
            emit printRequested(m_chosen.path, m_chosen.route, m_chosen.name);
    });
    connect(m_saveName, &QPushButton::clicked, this, &RouteListWindow::saveName);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &RouteListWindow::setChosenRoute);
    // The choice follows the current row, whether mouse, keys or a screen
    // reader moved it.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) { chooseRow(current.isValid() ? current.row() : -1); });
    // A shortcut of the window rather than a case in keyPressEvent(), so F5 works whichever child
    // has the focus.
    auto *again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(again, &QShortcut::activated, this, &RouteListWindow::reload);
    // Comes last because it touches nearly all the widgets made above; it disables what needs a
    // chosen route.
    chooseRow(-1);
}

// The first call lists the folders; later calls list them only when they differ from the ones
// shown. Activating the window can also start a delayed reload through event().
void RouteListWindow::open()
{
    if (isHidden())
        show();
    if (isMinimized())
        showNormal();
    if (!m_listed)
        reload();
    else
        refreshFolders();
    raise();
    activateWindow();
    m_table->setFocus();
}

// Does nothing before the first listing, since open() will then read the folders in force.
void RouteListWindow::refreshFolders()
{
    if (m_listed && m_folders() != m_current) {
        m_model->clear();
        reload();
    }
}

// m_current is brought up to date first, because the watcher, the label, the scan and the status
// all read it. The model is emptied only for other folders; for the same ones the rows stay and
// the new listing is merged into them.
void RouteListWindow::reload()
{
    const RouteListing::Folders now = m_folders();
    if (now != m_current) {
        m_current = now;
        m_model->clear();
    }
    m_listed = true;
    // This listing already covers the changes a pending timer was waiting to read.
    m_settle.stop();
    watchFolders();
    m_folderLabel->setText(QStringLiteral("運賃データ：") + folderShown(m_current.fare));
    m_model->beginListing();
    m_scanner->scan(m_current);
    showStatus();
}

// Builds the watch list afresh at each reload, so a folder that was deleted and made again is
// watched once more. A folder that does not exist is skipped, and fare data and announcements in
// the same folder are watched once.
void RouteListWindow::watchFolders()
{
    const QStringList watched = m_watcher->directories();
    // Qt prints a warning when it is asked to remove an empty list.
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    for (const QString &folder : {m_current.fare, m_current.tape}) {
        const QString path = QFileInfo(RouteFiles::folderOf(folder)).absoluteFilePath();
        if (QFileInfo(path).isDir() && !m_watcher->directories().contains(path))
            m_watcher->addPath(path);
    }
}

void RouteListWindow::showStatus()
{
    const QString fare = RouteFiles::folderOf(m_current.fare);
    if (!QFileInfo(fare).isDir()) {
        m_status->setText(QStringLiteral("フォルダーがありません：%1").arg(folderShown(fare)));
        return;
    }
    int damaged = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->entry(row).state() == State::Damaged)
            ++damaged;
    }
    QString text = QStringLiteral("%1件").arg(m_model->rowCount());
    if (damaged > 0)
        text += QStringLiteral("（壊れたファイル %1件）").arg(damaged);
    if (m_omitted > 0)
        text += QStringLiteral("　ほかの %1件は表示していません").arg(m_omitted);
    // An empty list is reported as having no fare data only when no scan runs; until then it may
    // just not have been filled yet.
    if (m_scanner->isScanning())
        text += QStringLiteral("　読み込み中…");
    else if (m_model->rowCount() == 0)
        text = QStringLiteral("運賃データ（.hy3）がありません");
    m_status->setText(text);
}

int RouteListWindow::currentRow() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Makes the row the current choice; -1 or a row outside the model means no choice. m_chosen is a
// copy of the entry, so it stays whole while the model's rows move or go, and the dataChanged
// handler compares against it.
void RouteListWindow::chooseRow(int row)
{
    m_hasChosen = row >= 0 && row < m_model->rowCount();
    m_editTape->setEnabled(m_hasChosen && !m_model->entry(row).route.isEmpty());
    m_section->clear();
    if (!m_hasChosen) {
        m_chosen = {};
        m_nameEdit->clear();
        m_detail->clear();
        for (QWidget *w : {static_cast<QWidget *>(m_nameEdit), static_cast<QWidget *>(m_saveName),
                 static_cast<QWidget *>(m_section), static_cast<QWidget *>(m_set),
                 static_cast<QWidget *>(m_print), static_cast<QWidget *>(m_editFares)})
            w->setEnabled(false);
        return;
    }
    m_chosen = m_model->entry(row);
    // The name can be edited for a damaged file too; only the section, setting, printing and fare
    // controls need State::Ready.
    m_nameEdit->setText(m_chosen.name);
    m_nameEdit->setEnabled(true);
    m_saveName->setEnabled(true);
    const bool ready = m_chosen.state() == State::Ready;
    m_detail->setText(ready
            ? QStringLiteral("系統 %1　%2").arg(m_chosen.route, m_chosen.fileName)
            : QStringLiteral("系統 %1　%2").arg(m_chosen.route, m_chosen.problem()));
    m_section->setEnabled(ready);
    m_set->setEnabled(ready);
    m_print->setEnabled(ready);
    m_editFares->setEnabled(ready);
    if (!ready)
        return;
    // The numbers first, so that a section can be chosen at once; the names
    // follow when the file has been read.
    QStringList numbers;
    // The last stop starts no section, so a head with 5 stops gives the numbers 1 to 4. Adding
    // them to the empty box makes the first one current, so section 1 is preset.
    for (int n = 1; n < m_chosen.head.count; ++n)
        numbers.append(QString::number(n));
    m_section->addItems(numbers);
    m_scanner->loadStops(m_chosen.path);
}

// The field is compared with the old name, so m_chosen.name may change only afterwards. If the old
// name is A and the new one B, a field showing A becomes B, while one where the user has typed AX
// keeps it.
void RouteListWindow::showName(const QString &name)
{
    // What the user is typing stays; a name renamed elsewhere replaces the old one.
    if (m_nameEdit->text() == m_chosen.name)
        m_nameEdit->setText(name);
    m_chosen.name = name;
}

// Changes the item texts in place, so a section chosen while the file was being read stays chosen.
// The smaller count guards against a file that changed after its head was read: with a head of 5
// stops but only 3 names, items 1 and 2 get names, and 3 and 4 keep their numbers.
void RouteListWindow::fillSections(const QStringList &stops)
{
    // The last stop is never a starting section.
    const int count = std::min<int>(int(stops.size()), m_chosen.head.count);
    const int chosen = m_section->currentIndex();
    for (int n = 1; n < count && n - 1 < m_section->count(); ++n)
        m_section->setItemText(n - 1, QStringLiteral("%1　%2").arg(n).arg(stops.at(n - 1)));
    m_section->setCurrentIndex(chosen);
}

// Reached from the button, a double-click and Enter. The last two do not depend on the button
// being enabled, so the state is checked here. Box index 0 is section 1, hence the + 1.
void RouteListWindow::setChosenRoute()
{
    if (!m_hasChosen || m_chosen.state() != State::Ready || m_section->currentIndex() < 0)
        return;
    emit routeChosen(m_chosen.route, qint16(m_section->currentIndex() + 1));
}

void RouteListWindow::saveName()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString path = m_model->entry(row).path;
    const WholeFile::Result result = m_model->rename(row, m_nameEdit->text());
    if (!result.ok) {
        MessageBox::show(this, QStringLiteral("名前を保存できません：%1").arg(result.reason),
            QString(), MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton,
            QDir::toNativeSeparators(RouteName::pathFor(path)));
        return;
    }
    // showName() leaves a field alone when its text differs from the old name, as it does after
    // typing, so the name the model now holds is put in here.
    m_nameEdit->setText(m_model->entry(row).name);
}

// Goes through the settle timer like a folder change, and only after a first listing and while no
// scan runs.
bool RouteListWindow::event(QEvent *event)
{
    // A file overwritten in place tells the folder nothing; coming back to
    // the list reads the folder again.
    if (event->type() == QEvent::WindowActivate && m_listed && !m_scanner->isScanning())
        m_settle.start();
    return QWidget::event(event);
}

// Qt passes a key up to the window only when the focused child has not taken it, so this handles
// what the table and the fields leave over. With a button focused, Enter is used up here without
// effect.
void RouteListWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter in the name field keeps the name; on the list or the
        // section it sets the route. A button takes Space, never Enter here.
        QWidget *focus = focusWidget();
        if (focus == m_nameEdit)
            saveName();
        else if (focus == m_table || focus == m_section || focus == nullptr)
            setChosenRoute();
        return;
    }
    default: break;
    }
    QWidget::keyPressEvent(event);
}

// Saves at once instead of waiting for m_saveLater; Escape comes this way too, through close().
void RouteListWindow::closeEvent(QCloseEvent *event)
{
    saveState();
    QWidget::closeEvent(event);
}

void RouteListWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made while the window is still hidden, such as the one from restoreState(), are not
    // worth writing back.
    if (isVisible())
        m_saveLater.start();
}

void RouteListWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_saveLater.start();
}

// Stores the window's place and the column widths together. Dragging a column does not start the
// timer; the new width is saved with the next move, resize or close.
void RouteListWindow::saveState() const
{
    UserConfigFile file(settingsPath());
    file.settings().setValue(GeometryKey, saveGeometry());
    file.settings().setValue(HeaderKey, m_table->horizontalHeader()->saveState());
    file.save();
}

// Without a saved value both restore calls get an empty array and fail: the window then takes 820
// by 460, and the columns keep the widths set in build().
void RouteListWindow::restoreState()
{
    UserConfigFile file(settingsPath());
    const QSettings &settings = file.settings();
    if (!restoreGeometry(settings.value(GeometryKey).toByteArray()))
        resize(820, 460);
    m_table->horizontalHeader()->restoreState(settings.value(HeaderKey).toByteArray());
}
