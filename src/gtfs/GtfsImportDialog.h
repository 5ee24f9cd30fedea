#pragma once

#include "gtfs/GtfsRouteImport.h"

#include <QDialog>

#include <functional>
#include <memory>

class GtfsFeed;
class GtfsFeedLoader;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// "GTFS-JP から取り込む": picks a feed, lists its routes and their stop
// patterns, shows a pattern's stops and first fares, and writes the chosen
// pattern as a route's fare data file, with its name and, when asked, its
// announcement file. The feed is read off the GUI thread.
class GtfsImportDialog : public QDialog
{
    Q_OBJECT
public:
    // Where the files go and what the board can show, asked at the moment
    // they are needed, so that changed options are in force at once.
    struct Context
    {
        std::function<QString()> fareFolder;
        std::function<QString()> tapeFolder;
        std::function<int()> boxCount;
    };

    explicit GtfsImportDialog(Context context, QWidget *parent = nullptr);
    ~GtfsImportDialog() override;

    // Reads the feed at path (.zip or folder) into the route list.
    void openFeed(const QString &path);

    // The controls, named for tests and assistive technology.
    QLineEdit *feedPath = nullptr;
    QPushButton *pickZip = nullptr;
    QPushButton *pickFolder = nullptr;
    QPushButton *readFeed = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *cancelRead = nullptr;
    QLabel *status = nullptr;
    QTreeWidget *routes = nullptr;
    QTableWidget *stops = nullptr;
    QCheckBox *keepPoleNames = nullptr;
    // The rider category of the child's fares, shown when the feed has
    // several categories they could come from.
    QComboBox *riderCategory = nullptr;
    QSpinBox *routeNumber = nullptr;
    QCheckBox *withAnnouncements = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *closeButton = nullptr;

    // The feed the list shows; null while none is read.
    const GtfsFeed *feed() const { return m_feed.get(); }
    bool isReading() const;

    // The columns of the list of routes and patterns. The board model a
    // long pattern needs stands beside its count of stops, so that it is in
    // view at the window's first size.
    enum RouteColumn {
        ColRoute,
        ColName,
        ColAgency,
        ColDirection,
        ColStops,
        ColMark,
        ColEnds,
        ColTrips,
        ColKinds
    };
    // The stop list: ticket number, stop, reading, then the first fares of
    // each kind the import writes, cash first.
    enum StopColumn { StopTicket, StopName, StopReading, StopFirstFare };

    // The mark of a pattern of `stops` stops when the board's `boxes` boxes
    // cannot show them all: the smallest model that can, as the panel offers.
    static QString tooLongMark(int boxes, int stops);

signals:
    // A route was written: its number and the fare data file.
    void imported(int number, const QString &fareFile);
    // The user chose to fill the fares the feed had none for.
    void fareEditRequested(const QString &route);

private:
    void buildWindow();
    void readFinished();
    void showProgress();
    void fillRoutes();
    void patternChosen();
    void proposeNumber();
    void fillRiderCategories();
    void showRouteKinds();
    int childCategory() const;
    void importChosen();
    void setStatus(const QString &text, bool fault);
    // The route and pattern of the current item; false when there is none.
    bool chosen(int &route, int &pattern) const;

    Context m_context;
    std::unique_ptr<GtfsFeedLoader> m_loader;
    std::shared_ptr<const GtfsFeed> m_feed;
    QTimer *m_progressTimer = nullptr;
};
