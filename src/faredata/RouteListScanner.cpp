/*
 * Runs the folder listing and the reading of stop names on two background queues and brings the
 * results back to this object's thread by queued calls. Each request raises its own generation
 * counter, and later steps compare the number they captured with it, so the results of a
 * superseded request are dropped. With separate queues and counters, choosing a route does not
 * cancel a scan.
 */
#include "faredata/RouteListScanner.h"

#include "faredata/FareFile.h"

#include <QMetaObject>

RouteListScanner::RouteListScanner(QObject *parent)
    : QObject(parent)
{ }

RouteListScanner::~RouteListScanner()
{
    // The threads post to this object; they end before it goes.
    ++m_scanGeneration;
    ++m_stopsGeneration;
    // The raised counter already makes cancelled() true, so a running scan can give up early.
    m_scans.stop();
    m_stops.stop();
}

void RouteListScanner::scan(const RouteListing::Folders &folders)
{
    const quint64 generation = ++m_scanGeneration;
    m_scanning = true;
    m_scans.clear();
    // Copied here because m_batchSize is not atomic and the job runs on another thread.
    const qsizetype batchSize = m_batchSize;
    m_scans.post([this, folders, generation, batchSize] {
        const auto cancelled = [this, generation] { return m_scanGeneration != generation; };
        const qsizetype omitted = RouteListing::scan(
            folders, cancelled,
            [this, generation](QList<RouteListing::Entry> &&entries) {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, entries = std::move(entries)] {
                        // Checked again on arrival, since a new scan may have begun while this
                        // call was queued.
                        if (m_scanGeneration == generation)
                            emit batchReady(entries);
                    },
                    Qt::QueuedConnection);
            },
            batchSize);
        QMetaObject::invokeMethod(
            this,
            [this, generation, omitted] {
                if (m_scanGeneration != generation)
                    return;
                // Only the newest scan gets here, so isScanning() stays true while one replaces
                // another.
                m_scanning = false;
                emit scanFinished(omitted);
            },
            Qt::QueuedConnection);
    });
}

void RouteListScanner::loadStops(const QString &path)
{
    const quint64 generation = ++m_stopsGeneration;
    m_stops.clear();
    m_stops.post([this, path, generation] {
        if (m_stopsGeneration != generation)
            return;
        const FareFile::FileResult file = FareFile::readFile(path);
        QStringList stops;
        stops.reserve(qsizetype(file.data.records.size()));
        for (const FareRecord &record : file.data.records)
            stops.append(record.name);
        QMetaObject::invokeMethod(
            this,
            [this, path, generation, stops = std::move(stops), error = file.error] {
                if (m_stopsGeneration == generation)
                    emit stopsReady(path, stops, error);
            },
            Qt::QueuedConnection);
    });
}
