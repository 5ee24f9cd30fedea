#pragma once

#include "gtfs/GtfsFeed.h"
#include "gtfs/GtfsTable.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QThread;

// Reads a feed (.zip or folder) on a thread of its own, with its routes,
// fares and readings, so that a large feed never holds the window that
// waits for it. The progress is the share of the tables' bytes read so
// far; a cancel stops the read at its next piece.
class GtfsFeedLoader : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        std::shared_ptr<const GtfsFeed> feed; // set when the feed was read whole
        std::optional<GtfsTable::Error> error; // a fault of the feed or of its opening
        bool cancelled = false;
    };

    explicit GtfsFeedLoader(QObject *parent = nullptr);
    ~GtfsFeedLoader() override;

    // Starts reading the feed at path; a read still running is cancelled first.
    void start(const QString &path);
    // Asks the running read to stop; finished() follows with cancelled set.
    void cancel();
    bool isRunning() const;

    // Bytes read and bytes the tables hold (0 when not yet known).
    qint64 bytesRead() const { return m_state ? m_state->read.load() : 0; }
    qint64 bytesTotal() const { return m_state ? m_state->total.load() : 0; }

    // What the last read gave, once finished() was sent.
    const Outcome &outcome() const { return m_outcome; }
    const QString &path() const { return m_path; }

    // Reads a feed on the calling thread, counting into read and stopping
    // when cancel is set: what the thread runs.
    static Outcome load(const QString &path, std::atomic<qint64> &read, std::atomic<qint64> &total,
        const std::atomic<bool> &cancel);

signals:
    void finished();

private:
    struct State
    {
        std::atomic<qint64> read {0};
        std::atomic<qint64> total {0};
        std::atomic<bool> cancel {false};
        Outcome outcome;
    };

    void stopAndWait();

    std::shared_ptr<State> m_state;
    QThread *m_thread = nullptr;
    Outcome m_outcome;
    QString m_path;
};
