#pragma once

#include "faredata/RouteListing.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RouteListModel;
class RouteListScanner;

// The route list ("路線一覧"): every fare data file of the fare data folder
// with its route number, stops, name and announcement file. A route and a
// starting section chosen here are set through the control panel's own
// route setting (routeChosen); the list follows changes of the folders.
//
// Keys: arrows choose a route, Enter sets it, F2 renames it, F5 reads the
// folders again, Escape closes the window.
class RouteListWindow : public QWidget
{
    Q_OBJECT
public:
    // `folders` gives the fare data and announcement folders now in force.
    explicit RouteListWindow(
        std::function<RouteListing::Folders()> folders, QWidget *parent = nullptr);
    ~RouteListWindow() override;

    // Shows the window, or brings it to the front, and lists the folders
    // when they are not the ones listed.
    void open();
    // Lists the folders again when the options changed them.
    void refreshFolders();
    // Lists the folders again, whether or not they changed.
    void reload();

    RouteListModel &model() { return *m_model; }
    RouteListScanner &scanner() { return *m_scanner; }
    const RouteListing::Folders &folders() const { return m_current; }

    // The file that keeps the window's place and column widths.
    static QString settingsPath();

signals:
    // The user chose to set this route from this section.
    void routeChosen(const QString &route, qint16 section);
    // "GTFS-JP から取り込む…" was pressed; the importer listens here.
    void importRequested();
    // "運賃表を印刷…" was pressed for the chosen route's file.
    void printRequested(const QString &path, const QString &route, const QString &name);
    // "放送を編集…" was pressed for the chosen route.
    void announcementEditRequested(const QString &route);
    // "運賃を編集…" was pressed for the chosen route.
    void fareEditRequested(const QString &route);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void watchFolders();
    void showStatus();
    void chooseRow(int row);
    void showName(const QString &name);
    void fillSections(const QStringList &stops);
    void setChosenRoute();
    void saveName();
    void saveState() const;
    void restoreState();
    int currentRow() const;

    std::function<RouteListing::Folders()> m_folders;
    RouteListing::Folders m_current;
    bool m_listed = false;
    RouteListModel *m_model = nullptr;
    RouteListScanner *m_scanner = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    // A copy in a folder writes many times in a row; the list reads once after.
    QTimer m_settle;
    QTimer m_saveLater;
    qsizetype m_omitted = 0;
    // The route whose stops the section list shows.
    RouteListing::Entry m_chosen;
    bool m_hasChosen = false;

    QLabel *m_folderLabel = nullptr;
    QPushButton *m_reload = nullptr;
    QPushButton *m_import = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_detail = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_saveName = nullptr;
    QComboBox *m_section = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_editTape = nullptr;
    QPushButton *m_editFares = nullptr;
    QPushButton *m_close = nullptr;
};
