/*
 * Runs a feed read on a worker thread and hands its result back on the loader's own thread.
 * start() makes a fresh State shared by both sides: the worker adds up bytes there and polls its
 * cancel flag, while the owner reads the counters. The outcome is copied out only after the thread
 * has ended, and then finished() is sent. A QThread must have ended before it is deleted, so
 * start() and the destructor both go through stopAndWait().
 */
#include "gtfs/GtfsFeedLoader.h"

#include "gtfs/GtfsArchive.h"

#include <QThread>

namespace {

// Every table the read may open, for the total of bytes it will read.
const char *const Tables[] = {"stops.txt", "agency.txt", "routes.txt", "trips.txt",
    "stop_times.txt", "fare_attributes.txt", "fare_rules.txt", "translations.txt",
    "rider_categories.txt", "fare_rider_categories.txt", "fare_media.txt", "fare_products.txt",
    "areas.txt", "stop_areas.txt", "fare_leg_rules.txt", "route_networks.txt"};

QString cancelledText()
{
    return QStringLiteral("取り消しました");
}

} // namespace

GtfsFeedLoader::GtfsFeedLoader(QObject *parent)
    : QObject(parent)
{ }

GtfsFeedLoader::~GtfsFeedLoader()
{
    stopAndWait();
}

bool GtfsFeedLoader::isRunning() const
{
    return m_thread != nullptr;
}

void GtfsFeedLoader::cancel()
{
    if (m_state)
        m_state->cancel = true;
}

void GtfsFeedLoader::stopAndWait()
{
    if (!m_thread)
        return;
    cancel();
    // The read stops at its next piece, a few kilobytes on.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void GtfsFeedLoader::start(const QString &path)
{
    stopAndWait();
    m_path = path;
    m_outcome = Outcome {};
    auto state = std::make_shared<State>();
    m_state = state;
    m_thread = QThread::create(
        [state, path] { state->outcome = load(path, state->read, state->total, state->cancel); });
    // Sent on this object's thread once the thread has ended, so that the
    // outcome is complete when it is read.
    connect(m_thread, &QThread::finished, this, [this, state] {
        // A read replaced by start() can still have its finished call queued here. Its state is no
        // longer m_state, so the call is dropped and cannot delete the new thread or report an old
        // result.
        if (state != m_state)
            return;
        m_outcome = state->outcome;
        m_thread->deleteLater();
        m_thread = nullptr;
        emit finished();
    });
    m_thread->start();
}

GtfsFeedLoader::Outcome GtfsFeedLoader::load(const QString &path, std::atomic<qint64> &read,
    std::atomic<qint64> &total, const std::atomic<bool> &cancel)
{
    Outcome outcome;
    GtfsArchive archive;
    QString openError;
    if (!archive.open(path, openError)) {
        outcome.error = GtfsTable::Error {QString(), 0, QString(), openError};
        return outcome;
    }
    qint64 sum = 0;
    // A negative size adds nothing: sizes of 500, -1 and 300 give 800.
    for (const char *name : Tables)
        sum += std::max<qint64>(0, archive.tableSize(QString::fromLatin1(name)));
    total = sum;

    const GtfsTableSource source = [&](const QString &name) {
        GtfsTableStream stream = archive.table(name);
        if (!stream.read)
            return stream;
        stream.read = [&read, &cancel, inner = std::move(stream.read)](char *data, qint64 size) {
            // A cancel is passed on as a failed read, and readError below then gives the text for
            // it.
            if (cancel)
                return qint64(-1);
            const qint64 got = inner(data, size);
            if (got > 0)
                read += got;
            return got;
        };
        stream.readError = [&cancel, inner = std::move(stream.readError)] {
            return cancel ? cancelledText() : (inner ? inner() : QString());
        };
        return stream;
    };
    auto feed = std::make_shared<GtfsFeed>();
    const auto error = feed->load(source, GtfsFeed::Tables::RoutesFaresAndReadings);
    // Tested before the error, since a cancelled read can come back as a fault too. A cancel that
    // lands after the last piece also drops the feed.
    if (cancel) {
        outcome.cancelled = true;
        return outcome;
    }
    if (error) {
        outcome.error = error;
        return outcome;
    }
    outcome.feed = std::move(feed);
    return outcome;
}
