#include <gtest/gtest.h>

#include "GtfsFeedFiles.h"
#include "gtfs/GtfsFeedLoader.h"

#include <QTemporaryDir>

// A cancel must stop the reading of the tables themselves, not only drop
// what they gave: a large feed would otherwise hold the thread, and the
// dialog waiting for it, until its last byte.
TEST(GtfsFeedLoader, ACancelReadsNoFurtherPiece)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("feed"));
    const QString zip = dir.filePath(QStringLiteral("feed.zip"));
    GtfsFixture::Tables tables = GtfsFixture::lineFeed(60);
    tables[QStringLiteral("fare_attributes.txt")]
        = GtfsFixture::table({"fare_id,price,currency_type", "f,200,JPY"});
    ASSERT_TRUE(GtfsFeedFiles::writeFolder(folder, tables));
    ASSERT_TRUE(GtfsFeedFiles::writeZip(zip, tables));
    for (const QString &path : {folder, zip}) {
        SCOPED_TRACE(path.toStdString());
        std::atomic<qint64> read {0};
        std::atomic<qint64> total {0};
        std::atomic<bool> cancel {false};
        const GtfsFeedLoader::Outcome whole = GtfsFeedLoader::load(path, read, total, cancel);
        ASSERT_TRUE(whole.feed) << (whole.error ? whole.error->text().toStdString() : "");
        EXPECT_FALSE(whole.cancelled);
        EXPECT_GT(total.load(), 0);
        EXPECT_EQ(read.load(), total.load());

        read = 0;
        cancel = true;
        const GtfsFeedLoader::Outcome cancelled = GtfsFeedLoader::load(path, read, total, cancel);
        EXPECT_TRUE(cancelled.cancelled);
        EXPECT_FALSE(cancelled.feed);
        EXPECT_EQ(read.load(), 0);
    }
}
