#pragma once

#include "faredata/RouteListing.h"
#include "platform/BackgroundQueue.h"

#include <QObject>
#include <QStringList>

#include <atomic>

// Reads a folder's fare data files for the route list on a thread of its
// own and hands the entries to the GUI thread in batches, so that a large
// folder never holds the windows. A new scan gives up the one that runs.
class RouteListScanner : public QObject
{
    Q_OBJECT
public:
    explicit RouteListScanner(QObject *parent = nullptr);
    ~RouteListScanner() override;

    // Lists the folders; batchReady follows, then scanFinished.
    void scan(const RouteListing::Folders &folders);
    // Reads every stop name of one fare data file; stopsReady follows.
    void loadStops(const QString &path);
    bool isScanning() const { return m_scanning; }

    // Entries handed over at a time; smaller batches show a list sooner.
    void setBatchSize(qsizetype size) { m_batchSize = size; }

signals:
    void batchReady(const QList<RouteListing::Entry> &entries);
    // `omitted`: fare data files beyond the list's limit.
    void scanFinished(qsizetype omitted);
    // `error` is empty when the file could be read.
    void stopsReady(const QString &path, const QStringList &stops, const QString &error);

private:
    BackgroundQueue m_scans;
    BackgroundQueue m_stops;
    std::atomic<quint64> m_scanGeneration {0};
    std::atomic<quint64> m_stopsGeneration {0};
    qsizetype m_batchSize = 64;
    bool m_scanning = false;
};
