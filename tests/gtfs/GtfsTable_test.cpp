/*
 * Reads tables from bytes the way a caller does: open checks the header and the required columns,
 * column turns a name into an index, and next moves to a record whose fields are then fetched by
 * index. next gives false both at the end and on a fault, so error tells the two apart.
 */
#include <gtest/gtest.h>

#include "gtfs/GtfsTable.h"

TEST(GtfsTable, GivesFieldsByColumnName)
{
    const QByteArray bytes = "\xEF\xBB\xBF"
                             " stop_name ,stop_id,extra\r\n"
                             "\r\n"
                             "  駅前 ,A,1\r\n"
                             "\"中,町\",B\r\n";
    GtfsTable table(QStringLiteral("stops.txt"), bytes);
    ASSERT_TRUE(table.open({"stop_id", "stop_name"}));
    const int id = table.column("stop_id");
    const int name = table.column("stop_name");
    const int extra = table.column("extra");
    // A column that is absent gives -1, and field(-1) is empty, so an optional column needs no
    // special case.
    EXPECT_EQ(table.column("zone_id"), -1);

    ASSERT_TRUE(table.next());
    // The blank second line is skipped as a record but still counted.
    EXPECT_EQ(table.line(), 3);
    EXPECT_EQ(table.text(name), QStringLiteral("駅前")); // blanks around a field are no part of it
    EXPECT_EQ(table.field(id), "A");
    EXPECT_EQ(table.field(extra), "1");
    EXPECT_TRUE(table.field(-1).isEmpty());

    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.line(), 4);
    EXPECT_EQ(table.text(name), QStringLiteral("中,町"));
    EXPECT_TRUE(table.field(extra).isEmpty()); // a short record
    const GtfsTable::Error error = table.errorAt(id, QStringLiteral("bad"));
    EXPECT_EQ(error.text(), QStringLiteral("stops.txt:4: 列 stop_id: bad"));

    EXPECT_FALSE(table.next());
    EXPECT_FALSE(table.error());
}

TEST(GtfsTable, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *text; // the whole one-line message, at open or at a later record
    };
    // Faults of the whole table name no line; the others name the line where the bad bytes or the
    // open quote stand.
    const Case cases[] = {
        {"missing column", "stop_id,name\nA,x\n", "trips.txt: 列 stop_name: 必要な列がありません"},
        {"no header", "", "trips.txt: 見出しの行がありません"},
        {"not UTF-8 in line 2", QByteArray("stop_id,stop_name\n\xC0\x80,x\n"),
            "trips.txt:2: UTF-8 として読めない文字があります"},
        {"quote in the header never closed", "\"stop_id,stop_name\n",
            "trips.txt:1: 引用符が閉じていません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GtfsTable table(QStringLiteral("trips.txt"), c.bytes);
        // A table is read as a stream: a fault after the header shows when
        // its record is reached.
        if (table.open({"stop_id", "stop_name"})) {
            while (table.next()) { }
        }
        ASSERT_TRUE(table.error());
        EXPECT_EQ(table.error()->text(), QString::fromUtf8(c.text));
        // Once a fault is found, next stays false and does not go on to later records.
        EXPECT_FALSE(table.next());
    }
}
