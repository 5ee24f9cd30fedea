/*
 * Lets the user pick a feed, look through its routes and stop patterns, and write one pattern out
 * as fare data and, if wanted, announcement data. openFeed() clears the window and starts the
 * loader; a timer polls the progress until readFinished() takes the feed and fills the lists. A
 * change of row, pole-name box or child category then runs patternChosen(), which prepares the
 * import for display only. importChosen() prepares it again from the same choices and writes it.
 * m_feed is null until a read succeeds, and chosen() turns that into "nothing chosen" for the
 * methods that depend on a selection.
 */
#include "gtfs/GtfsImportDialog.h"

#include "board/BoardModel.h"
#include "dialogs/KirevoFileDlg.h"
#include "dialogs/KirevoFolderDlg.h"
#include "dialogs/MessageBox.h"
#include "faredata/RouteFiles.h"
#include "gtfs/GtfsFares.h"
#include "gtfs/GtfsFeedLoader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Both roles sit on the ColRoute cell of a tree row and hold indexes: RouteRole into the feed's
// routes, PatternRole into that route's patterns, or -1 on the row of the route itself.
constexpr int RouteRole = Qt::UserRole;
constexpr int PatternRole = Qt::UserRole + 1;

QString directionText(int direction)
{
    return direction < 0 ? QStringLiteral("方向なし") : QStringLiteral("方向 %1").arg(direction);
}

// The flags leave out Qt::ItemIsEditable, so the cell can be selected but not changed. The item
// has no owner until it is given to a table with setItem().
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// smallestHolding() may return a model that still has fewer boxes than the pattern has stops, so
// its box count is compared before the text promises a fit.
QString GtfsImportDialog::tooLongMark(int boxes, int stops)
{
    // The same model the panel's notice offers when such a route is set.
    const BoardModel fits = BoardModel::of(BoardModel::smallestHolding(stops));
    if (fits.boxCount() < stops)
        return QStringLiteral("※ %1 コマ超、「%2」でも収まらない").arg(boxes).arg(fits.name());
    return QStringLiteral("※ %1 コマ超、「%2」なら収まる").arg(boxes).arg(fits.name());
}

// The loader is made in the initialiser list because buildWindow() already connects signals to it.
// It has no QObject parent, since the unique_ptr owns it.
GtfsImportDialog::GtfsImportDialog(Context context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_loader(std::make_unique<GtfsFeedLoader>())
{
    buildWindow();
    connect(m_loader.get(), &GtfsFeedLoader::finished, this, &GtfsImportDialog::readFinished);
}

// Destroying m_loader cancels a read still running and waits for its thread, so no thread outlives
// the dialog.
GtfsImportDialog::~GtfsImportDialog() = default;

// Builds the widgets from top to bottom and connects their signals last, so that setting start
// values runs no slot and each slot finds its widgets in place.
void GtfsImportDialog::buildWindow()
{
    setWindowTitle(QStringLiteral("GTFS-JP から取り込む"));
    setObjectName(QStringLiteral("GtfsImportDialog"));
    auto *layout = new QVBoxLayout(this);

    auto *feedRow = new QHBoxLayout;
    auto *feedLabel = new QLabel(QStringLiteral("フィード（.zip かフォルダー）："), this);
    feedPath = new QLineEdit(this);
    feedPath->setObjectName(QStringLiteral("feedPath"));
    feedPath->setAccessibleName(QStringLiteral("フィード"));
    feedLabel->setBuddy(feedPath);
    pickZip = new QPushButton(QStringLiteral("zip を選ぶ..."), this);
    pickZip->setObjectName(QStringLiteral("pickZip"));
    pickFolder = new QPushButton(QStringLiteral("フォルダーを選ぶ..."), this);
    pickFolder->setObjectName(QStringLiteral("pickFolder"));
    readFeed = new QPushButton(QStringLiteral("読み込む"), this);
    readFeed->setObjectName(QStringLiteral("readFeed"));
    feedRow->addWidget(feedLabel);
    feedRow->addWidget(feedPath, 1);
    feedRow->addWidget(pickZip);
    feedRow->addWidget(pickFolder);
    feedRow->addWidget(readFeed);
    layout->addLayout(feedRow);

    auto *progressRow = new QHBoxLayout;
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    // The bar counts in thousandths of the feed's bytes, which keeps byte counts beyond the range
    // of int out of it.
    progress->setRange(0, 1000);
    progress->setValue(0);
    progress->setTextVisible(false);
    cancelRead = new QPushButton(QStringLiteral("中止"), this);
    cancelRead->setObjectName(QStringLiteral("cancelRead"));
    cancelRead->setEnabled(false);
    progressRow->addWidget(progress, 1);
    progressRow->addWidget(cancelRead);
    layout->addLayout(progressRow);

    status = new QLabel(QStringLiteral("フィードを選んでください。"), this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A new text keeps the window's layout where it is, so that only the
    // line repaints and not every list with it.
    status->setMinimumHeight(status->fontMetrics().lineSpacing() * 3);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(status);

    routes = new QTreeWidget(this);
    routes->setObjectName(QStringLiteral("routes"));
    routes->setAccessibleName(QStringLiteral("路線と停留所パターン"));
    routes->setHeaderLabels({QStringLiteral("路線"), QStringLiteral("名称・行先"),
        QStringLiteral("事業者"), QStringLiteral("方向"), QStringLiteral("停留所"),
        QStringLiteral("表示器"), QStringLiteral("始点 → 終点"), QStringLiteral("便"),
        QStringLiteral("運賃の種類")});
    routes->setRootIsDecorated(true);
    routes->setUniformRowHeights(true);
    // Widths fixed from sample texts: measuring every row of a large feed
    // would hold the window for longer than a frame.
    const QFontMetrics metrics = routes->fontMetrics();
    const QString samples[] = {QStringLiteral("パターン 10__"),
        QStringLiteral("霧笛ヶ丘経由 七色温泉郷行き"), QStringLiteral("霧笛交通株式会社"),
        QStringLiteral("方向なし_"), QStringLiteral("停留所_"), tooLongMark(150, 999),
        QStringLiteral("霧笛ヶ丘駅前 → 七色温泉郷入口"), QStringLiteral("1000_"),
        QStringLiteral("現金・IC・小児・小児IC_")};
    // Ties the samples to the column enum: a column added up to ColKinds without a sample text
    // stops the build instead of reading past the array.
    static_assert(std::size(samples) == ColKinds + 1);
    for (int c = 0; c <= ColKinds; ++c)
        routes->setColumnWidth(c, metrics.horizontalAdvance(samples[c]) + 16);
    // The patterns stand indented under their route.
    routes->setColumnWidth(ColRoute, routes->columnWidth(ColRoute) + 2 * routes->indentation());
    layout->addWidget(routes, 3);

    keepPoleNames = new QCheckBox(QStringLiteral("のりば番号を停留所名に残す"), this);
    keepPoleNames->setObjectName(QStringLiteral("keepPoleNames"));
    auto *optionRow = new QHBoxLayout;
    optionRow->addWidget(keepPoleNames);
    auto *categoryLabel = new QLabel(QStringLiteral("小児運賃の区分："), this);
    categoryLabel->setObjectName(QStringLiteral("riderCategoryLabel"));
    riderCategory = new QComboBox(this);
    riderCategory->setObjectName(QStringLiteral("riderCategory"));
    riderCategory->setAccessibleName(QStringLiteral("小児運賃の区分"));
    categoryLabel->setBuddy(riderCategory);
    optionRow->addStretch(1);
    optionRow->addWidget(categoryLabel);
    optionRow->addWidget(riderCategory);
    // Hidden until fillRiderCategories() finds a feed with more than one category to choose from.
    categoryLabel->setVisible(false);
    riderCategory->setVisible(false);
    layout->addLayout(optionRow);

    stops = new QTableWidget(0, 4, this);
    stops->setObjectName(QStringLiteral("stops"));
    stops->setAccessibleName(QStringLiteral("停留所と始点からの運賃"));
    stops->setHorizontalHeaderLabels({QStringLiteral("整理券"), QStringLiteral("停留所"),
        QStringLiteral("読み"), QStringLiteral("始点からの運賃 現金")});
    stops->verticalHeader()->setVisible(false);
    stops->horizontalHeader()->setStretchLastSection(true);
    stops->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(stops, 2);

    auto *importRow = new QHBoxLayout;
    auto *numberLabel = new QLabel(QStringLiteral("系統番号："), this);
    routeNumber = new QSpinBox(this);
    routeNumber->setObjectName(QStringLiteral("routeNumber"));
    routeNumber->setAccessibleName(QStringLiteral("系統番号"));
    routeNumber->setRange(1, RouteFiles::MaxRouteNumber);
    numberLabel->setBuddy(routeNumber);
    withAnnouncements = new QCheckBox(QStringLiteral("放送用データも作る"), this);
    withAnnouncements->setObjectName(QStringLiteral("withAnnouncements"));
    withAnnouncements->setChecked(true);
    importButton = new QPushButton(QStringLiteral("取り込む"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setEnabled(false);
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    importRow->addWidget(numberLabel);
    importRow->addWidget(routeNumber);
    importRow->addWidget(withAnnouncements);
    importRow->addStretch(1);
    importRow->addWidget(importButton);
    importRow->addWidget(closeButton);
    layout->addLayout(importRow);
    // Wide enough at first that the list shows every column up to the board
    // model a long pattern needs without scrolling sideways.
    int listWidth = 2 * routes->frameWidth()
        + routes->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, routes);
    for (int c = 0; c <= ColMark; ++c)
        listWidth += routes->columnWidth(c);
    const QMargins margins = layout->contentsMargins();
    resize(std::max(820, listWidth + margins.left() + margins.right()), 600);

    // Enter in the feed's box reads the feed; no button of the window may
    // take Enter as its own as well.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    // The loader sends no signal for progress, so its counters are polled every 50 ms, and only
    // between openFeed() and readFinished().
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, &GtfsImportDialog::showProgress);

    connect(pickZip, &QPushButton::clicked, this, [this] {
        // The filter is a caption and a pattern, each ended by a null character, with one more
        // null closing the list. An empty path back means that nothing was picked, and the present
        // feed stays.
        const QString path = KirevoFileDlg(this, 0,
            QStringLiteral("GTFS-JP フィード(*.zip)") + QChar(0) + QStringLiteral("*.zip")
                + QChar(0) + QChar(0),
            QString(), QStringLiteral("GTFS-JP フィードの選択"), feedPath->text().trimmed());
        if (!path.isEmpty())
            openFeed(path);
    });
    connect(pickFolder, &QPushButton::clicked, this, [this] {
        const QString path = KirevoFolderDlg(this,
            QStringLiteral("GTFS-JP フィードのフォルダーを選択してください"),
            feedPath->text().trimmed());
        if (!path.isEmpty())
            openFeed(path);
    });
    connect(
        readFeed, &QPushButton::clicked, this, [this] { openFeed(feedPath->text().trimmed()); });
    connect(feedPath, &QLineEdit::returnPressed, this,
        [this] { openFeed(feedPath->text().trimmed()); });
    // This only asks the read to stop. The buttons and the status change in readFinished(), once
    // the thread has really ended.
    connect(cancelRead, &QPushButton::clicked, m_loader.get(), &GtfsFeedLoader::cancel);
    connect(routes, &QTreeWidget::currentItemChanged, this, &GtfsImportDialog::patternChosen);
    connect(keepPoleNames, &QCheckBox::toggled, this, &GtfsImportDialog::patternChosen);
    // The category decides which kinds a route gives, so both the kinds column and the stop list
    // below are made anew.
    connect(riderCategory, &QComboBox::currentIndexChanged, this, [this] {
        showRouteKinds();
        patternChosen();
    });
    connect(importButton, &QPushButton::clicked, this, &GtfsImportDialog::importChosen);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // A read nobody waits for any more is not worth finishing.
    connect(this, &QDialog::finished, m_loader.get(), &GtfsFeedLoader::cancel);
}

bool GtfsImportDialog::isReading() const
{
    return m_loader->isRunning();
}

// The text colour is set on each call, not just for a fault. Otherwise a red line would stay red
// for the next ordinary message; the normal colour comes from the dialog's own palette.
void GtfsImportDialog::setStatus(const QString &text, bool fault)
{
    status->setText(text);
    QPalette palette = status->palette();
    palette.setColor(QPalette::WindowText,
        fault ? QColor(0xB0, 0, 0) : this->palette().color(QPalette::WindowText));
    status->setPalette(palette);
}

// May be called while a read is running, because Enter in the path box and the two pick buttons
// stay usable. start() then cancels the earlier read and waits for it, and the earlier result is
// never shown.
void GtfsImportDialog::openFeed(const QString &path)
{
    if (path.isEmpty())
        return;
    feedPath->setText(path);
    // Dropped before the lists are emptied: fillRiderCategories() below reads m_feed and must find
    // none to clear out the old feed's categories, and chosen() refuses any selection until the
    // new feed is in.
    m_feed.reset();
    // A new feed gets its own proposal of a route number.
    routeNumber->setProperty("proposedFor", 0);
    routes->clear();
    stops->setRowCount(0);
    fillRiderCategories();
    importButton->setEnabled(false);
    cancelRead->setEnabled(true);
    readFeed->setEnabled(false);
    progress->setRange(0, 1000);
    progress->setValue(0);
    setStatus(QStringLiteral("%1 を読んでいます...").arg(QFileInfo(path).fileName()), false);
    m_loader->start(path);
    m_progressTimer->start();
}

void GtfsImportDialog::showProgress()
{
    const qint64 total = m_loader->bytesTotal();
    // The total stays 0 until the worker has opened the feed and added up its table sizes. A range
    // of 0 to 0 turns the bar into Qt's busy indicator for that time.
    if (total <= 0) {
        progress->setRange(0, 0);
        return;
    }
    // Sets the range again after the busy state. With 3,000,000 of 12,000,000 bytes read the value
    // is 250. Tables of unknown size count in the bytes read but not in the total, so the share
    // can pass 1000 and is capped.
    progress->setRange(0, 1000);
    progress->setValue(
        static_cast<int>(std::min<qint64>(1000, m_loader->bytesRead() * 1000 / total)));
}

// Runs on the window's thread once the loader's outcome is complete. A cancelled or faulty read
// leaves m_feed null and the lists empty, as openFeed() left them; the path box keeps its text for
// another try.
void GtfsImportDialog::readFinished()
{
    m_progressTimer->stop();
    cancelRead->setEnabled(false);
    readFeed->setEnabled(true);
    // The read may have ended while the bar was still in its busy state, where no value would
    // show.
    progress->setRange(0, 1000);
    const GtfsFeedLoader::Outcome &outcome = m_loader->outcome();
    const QString name = QFileInfo(m_loader->path()).fileName();
    if (outcome.cancelled) {
        progress->setValue(0);
        setStatus(QStringLiteral("%1 の読み込みを中止しました。").arg(name), false);
        return;
    }
    if (outcome.error) {
        progress->setValue(0);
        setStatus(QStringLiteral("%1: %2").arg(name, outcome.error->text()), true);
        return;
    }
    progress->setValue(1000);
    m_feed = outcome.feed;
    // The categories must be filled first, because fillRoutes() asks childCategory() for the kinds
    // it shows on each pattern.
    fillRiderCategories();
    fillRoutes();
    QString text = QStringLiteral("%1: 路線 %2 件。取り込む停留所パターンを選んでください。")
                       .arg(name)
                       .arg(m_feed->routes.size());
    for (const QString &line : m_feed->unmappedFares)
        text += u'\n' + line + u'。';
    // Selecting the first row in fillRoutes() has already run patternChosen(), whose status text
    // this summary replaces.
    setStatus(text, false);
}

void GtfsImportDialog::fillRoutes()
{
    routes->clear();
    // Without a callback for the board's size, 32 boxes are assumed. The count is taken once here,
    // so the marks stay as they are until the next feed is read.
    const int boxes = m_context.boxCount ? m_context.boxCount() : 32;
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(m_feed->routes.size()));
    for (size_t r = 0; r < m_feed->routes.size(); ++r) {
        const GtfsFeed::Route &route = m_feed->routes[r];
        auto *item = new QTreeWidgetItem;
        item->setText(
            ColRoute, route.shortName.isEmpty() ? QString::fromUtf8(route.id) : route.shortName);
        item->setText(ColName, route.longName);
        item->setText(ColAgency, route.agency);
        item->setData(ColRoute, RouteRole, static_cast<int>(r));
        // The -1 tells chosen() that this row is a route and not one of its patterns.
        item->setData(ColRoute, PatternRole, -1);
        if (route.patterns.empty())
            item->setText(ColMark, QStringLiteral("便がありません"));
        for (size_t p = 0; p < route.patterns.size(); ++p) {
            const GtfsFeed::Pattern &pattern = route.patterns[p];
            auto *child = new QTreeWidgetItem(item);
            child->setText(ColRoute, QStringLiteral("パターン %1").arg(pattern.number));
            child->setText(ColName, pattern.headsign);
            child->setText(ColDirection, directionText(pattern.direction));
            child->setText(ColStops, QString::number(pattern.stops.size()));
            // front() and back() need at least one stop, so a pattern with an empty stop list must
            // not reach this point. The names are shown without pole numbers whatever the check
            // box says.
            child->setText(ColEnds,
                m_feed->boardName(pattern.stops.front(), false) + QStringLiteral(" → ")
                    + m_feed->boardName(pattern.stops.back(), false));
            child->setText(ColTrips, QString::number(pattern.trips));
            child->setData(ColRoute, RouteRole, static_cast<int>(r));
            child->setData(ColRoute, PatternRole, static_cast<int>(p));
            // Only a pattern with more stops than boxes is marked: with 32 boxes, 32 stops still
            // fit and 33 get the mark.
            if (static_cast<int>(pattern.stops.size()) > boxes) {
                child->setText(ColMark, tooLongMark(boxes, static_cast<int>(pattern.stops.size())));
                child->setForeground(ColMark, QColor(0xB0, 0, 0));
            }
        }
        items.append(item);
    }
    // The rows are added in one call after they are built, so the view does not have to follow
    // every row of a large feed. showRouteKinds() walks the tree and therefore comes after it.
    routes->addTopLevelItems(items);
    showRouteKinds();
    routes->expandAll();
    // Takes the first route's first pattern, or the route's own row when it has none. The change
    // of row runs patternChosen(), which fills the stop list.
    if (!items.isEmpty())
        routes->setCurrentItem(
            items.front()->childCount() > 0 ? items.front()->child(0) : items.front());
}

void GtfsImportDialog::fillRiderCategories()
{
    // Clearing and refilling the box would otherwise send currentIndexChanged and run
    // showRouteKinds() and patternChosen() on a half-filled list. The callers bring those views up
    // to date themselves.
    const QSignalBlocker blocker(riderCategory);
    riderCategory->clear();
    // Each entry carries its index into riderCategories as data, not its place in the box.
    // Candidates 2 and 5 become entries 0 and 1, followed by the "no child fare" entry with -1.
    const std::vector<int> candidates = m_feed ? m_feed->childCandidates() : std::vector<int> {};
    for (const int c : candidates) {
        const GtfsFeed::RiderCategory &category = m_feed->riderCategories[size_t(c)];
        const QString id = QString::fromUtf8(category.id);
        riderCategory->addItem(
            category.name.isEmpty() ? id : QStringLiteral("%1（%2）").arg(category.name, id), c);
    }
    riderCategory->addItem(QStringLiteral("小児運賃なし"), -1);
    // Looks the default up by its data. In a box holding 2, 5 and -1, a default of 5 selects entry
    // 1 and a default of -1 selects entry 2. If the default is not found, findData() gives -1 and
    // the first entry is taken.
    const int shown = riderCategory->findData(m_feed ? m_feed->defaultChildCategory() : -1);
    riderCategory->setCurrentIndex(std::max(0, shown));
    // One category or none leaves nothing to choose.
    const bool choice = candidates.size() > 1;
    riderCategory->setVisible(choice);
    findChild<QLabel *>(QStringLiteral("riderCategoryLabel"))->setVisible(choice);
}

// An empty box has no current data, and toInt() on that would give 0, the index of a real
// category; the count check returns -1 for "none" instead.
int GtfsImportDialog::childCategory() const
{
    return riderCategory->count() > 0 ? riderCategory->currentData().toInt() : -1;
}

// The kinds each route's patterns will be written with, on every pattern's row.
void GtfsImportDialog::showRouteKinds()
{
    if (!m_feed)
        return;
    const int child = childCategory();
    for (int i = 0; i < routes->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = routes->topLevelItem(i);
        // The route index comes from the row's data, so it does not depend on the order of the
        // rows. The kinds belong to the route, so they are worked out once and repeated on its
        // patterns.
        const int route = item->data(ColRoute, RouteRole).toInt();
        const QString kinds = GtfsFares::kindsText(GtfsFares::kindsOf(*m_feed, route, child));
        for (int p = 0; p < item->childCount(); ++p)
            item->child(p)->setText(ColKinds, kinds);
    }
}

// On true, both indexes are valid for m_feed. On false they must not be used: route may already be
// set while pattern is -1, as for a route without trips.
bool GtfsImportDialog::chosen(int &route, int &pattern) const
{
    const QTreeWidgetItem *item = routes->currentItem();
    if (!m_feed || !item)
        return false;
    route = item->data(ColRoute, RouteRole).toInt();
    pattern = item->data(ColRoute, PatternRole).toInt();
    // A route stands for its first pattern, the one with the most trips.
    if (pattern < 0)
        pattern = m_feed->routes[static_cast<size_t>(route)].patterns.empty() ? -1 : 0;
    return pattern >= 0;
}

// Remakes the stop list, the status line and the import button for the current choice. It runs for
// a new row, a new child category and the pole-name box, and writes no file.
void GtfsImportDialog::patternChosen()
{
    // Emptied before anything can fail, so that a row without a pattern leaves a blank list with
    // the one cash column instead of the last pattern's stops and kinds.
    stops->setRowCount(0);
    stops->setColumnCount(StopFirstFare + 1);
    int route = -1;
    int patternIndex = -1;
    if (!chosen(route, patternIndex)) {
        importButton->setEnabled(false);
        return;
    }
    const GtfsFeed::Route &r = m_feed->routes[static_cast<size_t>(route)];
    const GtfsFeed::Pattern &pattern = r.patterns[static_cast<size_t>(patternIndex)];
    const bool keep = keepPoleNames->isChecked();
    // Made as the import makes it, so that what the list shows is what is written.
    const GtfsRouteImport::Prepared prepared
        = GtfsRouteImport::prepare(*m_feed, route, pattern, keep, false, childCategory());
    const auto count = static_cast<int>(pattern.stops.size());
    QStringList headers {QStringLiteral("整理券"), QStringLiteral("停留所"), QStringLiteral("読み"),
        QStringLiteral("始点からの運賃 現金")};
    // Runs in step with the fare headers: entry 0 is cash and entry k belongs to column
    // StopFirstFare + k. The pointers lead into prepared, which must stay alive and unchanged
    // until the rows are filled.
    std::vector<const std::vector<FareRecord> *> kindRecords {&prepared.records};
    for (const GtfsRouteImport::Prepared::Kind &kind : prepared.kinds) {
        headers << FareKinds::caption(kind.kind);
        kindRecords.push_back(&kind.records);
    }
    stops->setColumnCount(static_cast<int>(headers.size()));
    stops->setHorizontalHeaderLabels(headers);
    stops->setRowCount(count);
    for (int n = 0; n < count; ++n) {
        const int stop = pattern.stops[static_cast<size_t>(n)];
        stops->setItem(n, StopTicket, cell(QString::number(n + 1)));
        stops->setItem(n, StopName, cell(m_feed->boardName(stop, keep)));
        stops->setItem(n, StopReading, cell(m_feed->boardReading(stop, keep).text));
        for (size_t k = 0; k < kindRecords.size(); ++k) {
            QString fare;
            // Entry n of the records holds the fares to stop n, with fares[0] counted from the
            // first stop: row 2 shows the fare from stop 0 to stop 2. The first row has no ride
            // behind it and stays blank. After an error the records are not indexed, since they
            // may not be filled.
            if (n > 0 && !prepared.error)
                fare = QStringLiteral("%1 円").arg((*kindRecords[k])[static_cast<size_t>(n)].fares[0]);
            stops->setItem(n, StopFirstFare + int(k), cell(fare));
        }
    }
    stops->resizeColumnsToContents();
    // Checked after the rows are filled, so the stop names and readings can still be looked at
    // while the fault is shown and the import is barred.
    if (prepared.error) {
        setStatus(prepared.error->text(), true);
        importButton->setEnabled(false);
        return;
    }
    QString text = QStringLiteral("%1 %2 パターン %3：停留所 %4 件、便 %5、運賃 %6")
                       .arg(r.shortName.isEmpty() ? QString::fromUtf8(r.id) : r.shortName,
                           directionText(pattern.direction))
                       .arg(pattern.number)
                       .arg(count)
                       .arg(pattern.trips)
                       .arg(GtfsRouteImport::kindsText(prepared));
    for (const QString &line : prepared.unmapped)
        text += u'\n' + line + u'。';
    setStatus(text, false);
    importButton->setEnabled(true);
    // The property holds the route index plus one, so 0, or a property never set, matches no
    // route: route 0 is stored as 1. Moving between patterns of one route thus keeps a number the
    // user typed, while another route gets a new proposal.
    if (routeNumber->property("proposedFor").toInt() != route + 1) {
        routeNumber->setProperty("proposedFor", route + 1);
        proposeNumber();
    }
}

void GtfsImportDialog::proposeNumber()
{
    int route = -1;
    int pattern = -1;
    if (!chosen(route, pattern))
        return;
    const int number = GtfsRouteImport::proposeNumber(
        m_feed->routes[static_cast<size_t>(route)].shortName,
        RouteFiles::routeNumbers(m_context.fareFolder ? m_context.fareFolder() : QString()));
    // A result of 0 or less means there is no proposal, and the number in the box stays.
    if (number > 0)
        routeNumber->setValue(number);
}

// Goes from checks to writing in a fixed order: prepare, look for the folders, ask about existing
// files, write, report, send the signals. Each return before the write leaves the disk untouched.
void GtfsImportDialog::importChosen()
{
    int route = -1;
    int patternIndex = -1;
    if (!chosen(route, patternIndex))
        return;
    const GtfsFeed::Pattern &pattern
        = m_feed->routes[static_cast<size_t>(route)].patterns[static_cast<size_t>(patternIndex)];
    const bool withTape = withAnnouncements->isChecked();
    const int number = routeNumber->value();
    const QString fareFolder = m_context.fareFolder ? m_context.fareFolder() : QString();
    const QString tapeFolder = m_context.tapeFolder ? m_context.tapeFolder() : QString();
    const QString title = QStringLiteral("GTFS-JP から取り込む");

    // Everything is made before anything is written, so that a fault of
    // the feed leaves every file as it was.
    const GtfsRouteImport::Prepared prepared = GtfsRouteImport::prepare(
        *m_feed, route, pattern, keepPoleNames->isChecked(), withTape, childCategory());
    if (prepared.error) {
        setStatus(prepared.error->text(), true);
        MessageBox::show(this, QStringLiteral("取り込めません。\n%1").arg(prepared.error->text()),
            title, MessageBox::Ok, MessageBox::Critical);
        return;
    }
    // Checked before the question about replacing files, so the user is not asked about an import
    // that could not be written.
    for (const QString &setting : {fareFolder, tapeFolder}) {
        if (const QString folder = RouteFiles::folderOf(setting); !QFileInfo(folder).isDir()) {
            MessageBox::show(this, QStringLiteral("フォルダーがありません: %1").arg(folder), title,
                MessageBox::Ok, MessageBox::Critical);
            return;
        }
    }
    // The list of files goes into the box as its details. No is the default button, and any answer
    // but Yes ends the import.
    const QStringList existing
        = GtfsRouteImport::existingFiles(fareFolder, tapeFolder, number, withTape);
    if (!existing.isEmpty()) {
        const MessageBox::Button answer = MessageBox::show(this,
            QStringLiteral("系統 %1 のデータはすでにあります。置き換えますか？").arg(number), title,
            MessageBox::Yes | MessageBox::No, MessageBox::Question, MessageBox::No,
            existing.join(u'\n'));
        if (answer != MessageBox::Yes)
            return;
    }
    const GtfsRouteImport::Files files = GtfsRouteImport::filesFor(fareFolder, tapeFolder, number);
    // write() gives an empty text on success and otherwise the reason, in which case neither
    // signal is sent.
    if (const QString failure = GtfsRouteImport::write(files, prepared); !failure.isEmpty()) {
        setStatus(failure, true);
        MessageBox::show(this, QStringLiteral("取り込めませんでした。\n%1").arg(failure), title,
            MessageBox::Ok, MessageBox::Critical);
        return;
    }
    // Names the main fare file, one file per further kind and, if made, the announcement file, in
    // that order.
    QString written = QFileInfo(files.fare).fileName();
    for (const GtfsRouteImport::Prepared::Kind &kind : prepared.kinds)
        written += QStringLiteral("・") + QFileInfo(FareKinds::pathFor(files.fare, kind.kind)).fileName();
    if (withTape)
        written += QStringLiteral("・") + QFileInfo(files.tape).fileName();
    QString text = QStringLiteral("系統 %1 に取り込みました（%2）。").arg(number).arg(written);
    if (prepared.pairsWithoutFare > 0)
        text += QStringLiteral("運賃のない区間 %1 件は 0 円にしました。")
                    .arg(prepared.pairsWithoutFare);
    // Said in a box too: a status line is easily missed, and the board
    // would show such a fare wrong on every ride.
    QString overShown = prepared.overShown.isEmpty() ? QString() : prepared.overShown + u'。';
    for (const GtfsRouteImport::Prepared::Kind &kind : prepared.kinds) {
        if (!kind.overShown.isEmpty())
            overShown += QStringLiteral("%1運賃: %2。").arg(FareKinds::caption(kind.kind), kind.overShown);
    }
    for (const QString &line : prepared.unmapped)
        text += line + u'。';
    // With such fares the same text is shown in red and in a warning box. Unmapped fares alone
    // stay in the status line without a box.
    if (!overShown.isEmpty()) {
        text += overShown;
        setStatus(text, true);
        MessageBox::show(this, text, title, MessageBox::Ok, MessageBox::Warning);
    } else {
        setStatus(text, false);
    }
    // Sent before the question below, so that receivers know of the new files before the fare
    // editor may be asked for.
    emit imported(number, files.fare);
    // The count is tested first, so the question appears only when some pair was set to 0 yen.
    if (prepared.pairsWithoutFare > 0
        && MessageBox::show(this,
               QStringLiteral("運賃のない区間 %1 件は 0 円にしました。運賃を編集しますか？")
                   .arg(prepared.pairsWithoutFare),
               title, MessageBox::Yes | MessageBox::No, MessageBox::Question, MessageBox::No)
            == MessageBox::Yes)
        emit fareEditRequested(QString::number(number));
}
