#include "PrintFixture.h"
#include "TestSeams.h"

#include "platform/WholeFile.h"
#include "print/FareTablePainter.h"

#include <QHash>
#include <QRegularExpression>

#include <map>

using namespace PrintFixture;
using FarePaper::Orientation;
using FarePaper::Size;

namespace {

// What the printed pages say: each fare at the row (alighting stop) and
// column (boarding stop) it was read in, and each diagonal's ticket number.
struct ReadBack
{
    std::map<std::pair<int, int>, QList<int>> fares; // (row, column), 0-based
    std::map<int, QList<int>> diagonal;
    QString problem;
};

// Reads the triangle back from the pages' text lines. A row is a line that
// begins with its stop's name (the name repeated at the left of a tile) or
// ends with it (the name beside the diagonal); its fares follow the
// columns that the page's ticket-number heading names, in order.
ReadBack readTriangle(const QStringList &pages, const FareTableSource &source)
{
    ReadBack back;
    QHash<QString, int> rowOf;
    for (int j = 0; j < source.stopCount(); ++j)
        rowOf.insert(source.stops[size_t(j)].name, j);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int p = 0; p < pages.size(); ++p) {
        QList<int> columns;
        for (const QString &line : pages[p].split(QLatin1Char('\n'))) {
            QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
            if (tokens.isEmpty())
                continue;
            if (tokens.contains(QStringLiteral("整理券番号"))) {
                tokens.removeAll(QStringLiteral("整理券番号"));
                columns.clear();
                for (const QString &t : tokens)
                    columns.append(t.toInt() - 1); // ticket number n is stop n
                continue;
            }
            int row = -1;
            bool hasDiagonal = false;
            if (rowOf.contains(tokens.first())) {
                row = rowOf.value(tokens.takeFirst());
            }
            if (!tokens.isEmpty() && rowOf.contains(tokens.last())) {
                const int named = rowOf.value(tokens.takeLast());
                if (row >= 0 && named != row) {
                    back.problem = QStringLiteral("two names on one line: ") + line;
                    return back;
                }
                row = named;
                hasDiagonal = true;
            }
            if (row < 0)
                continue;
            if (hasDiagonal && !tokens.isEmpty())
                back.diagonal[row].append(tokens.takeLast().toInt());
            for (int k = 0; k < tokens.size(); ++k) {
                if (k >= columns.size()) {
                    back.problem = QStringLiteral("page %1: more fares than columns: %2")
                                       .arg(p + 1)
                                       .arg(line);
                    return back;
                }
                back.fares[{row, columns[k]}].append(tokens[k].toInt());
            }
        }
    }
    return back;
}

// Every fare once, in its own cell, and every diagonal with its ticket number.
void expectWholeTriangle(const QStringList &pages, const FareTableSource &source)
{
    const ReadBack back = readTriangle(pages, source);
    ASSERT_TRUE(back.problem.isEmpty()) << back.problem.toStdString();
    const int n = source.stopCount();
    size_t wrong = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            const auto found = back.fares.find({j, i});
            const QList<int> expected {fareOf(i + 1, j + 1)};
            if (found == back.fares.end() || found->second != expected) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "fare from stop " << i + 1 << " to stop " << j + 1
                                  << " is not read once as " << expected.first();
            }
        }
        const auto diagonal = back.diagonal.find(j);
        EXPECT_TRUE(diagonal != back.diagonal.end() && diagonal->second == QList<int> {j + 1})
            << "diagonal of stop " << j + 1;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(back.fares.size(), size_t(n) * size_t(n - 1) / 2);
}

class FareTablePdfTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        if (!havePoppler())
            GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // The PDF written to disk, as the program writes it.
    QString written(const FareTableSource &source, Size size, Orientation orientation)
    {
        const QByteArray bytes = FareTablePainter::pdf(source, size, orientation);
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        const QString path = dir.filePath(QStringLiteral("table.pdf"));
        EXPECT_TRUE(WholeFile::write(path, bytes).ok);
        return path;
    }

    QTemporaryDir dir;
};

struct PaperCase
{
    const char *name;
    Size size;
    Orientation orientation;
    double width, height; // points
};

const PaperCase papers[] = {
    {"A4 portrait", Size::A4, Orientation::Portrait, 595.28, 841.89},
    {"A4 landscape", Size::A4, Orientation::Landscape, 841.89, 595.28},
    {"A3 portrait", Size::A3, Orientation::Portrait, 841.89, 1190.55},
    {"A3 landscape", Size::A3, Orientation::Landscape, 1190.55, 841.89},
};

} // namespace

TEST_F(FareTablePdfTest, ASmallRouteIsOnePageWithItsHeadingNamesAndFaresInPlace)
{
    const FareTableSource source = route(5);
    for (const PaperCase &paper : papers) {
        SCOPED_TRACE(paper.name);
        const QString pdf = written(source, paper.size, paper.orientation);
        const std::vector<PageSize> sizes = pageSizes(pdf);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_NEAR(sizes[0].width, paper.width, 1.0);
        EXPECT_NEAR(sizes[0].height, paper.height, 1.0);
        EXPECT_EQ(sizes[0].name, paper.size == Size::A3 ? u"A3"_qs : u"A4"_qs);

        const QStringList pages = pageTexts(pdf);
        ASSERT_EQ(pages.size(), 1);
        const QString &text = pages[0];
        // The full-width blanks between its parts come back as plain ones.
        EXPECT_TRUE(text.contains(QRegularExpression(u"系統\\s+12\\s+駅前循環線\\s+運賃表"_qs)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"2025年4月1日現在"_qs));
        EXPECT_TRUE(text.contains(u"1 / 1"_qs));
        for (const FareRecord &stop : source.stops)
            EXPECT_TRUE(text.contains(stop.name)) << stop.name.toStdString();
        // The staircase reads down the page: each stop's line below the last.
        qsizetype last = -1;
        for (const FareRecord &stop : source.stops) {
            const qsizetype at = text.indexOf(stop.name + u"\n"_qs);
            EXPECT_GT(at, last) << stop.name.toStdString();
            last = at;
        }
        // The fourth stop's line: from the first three stops, its ticket number, its name.
        EXPECT_TRUE(text.contains(QRegularExpression(u"\\b801\\s+802\\s+803\\s+4\\s+県立病院"_qs)))
            << text.toStdString();
        expectWholeTriangle(pages, source);
    }
}

TEST_F(FareTablePdfTest, ALongRouteSplitsOverPagesThatRepeatTheirHeadings)
{
    const FareTableSource source = route(150, u"150"_qs);
    std::map<std::string, size_t> pageCounts;
    for (const PaperCase &paper : {papers[0], papers[3]}) {
        SCOPED_TRACE(paper.name);
        const QString pdf = written(source, paper.size, paper.orientation);
        const std::vector<PageSize> sizes = pageSizes(pdf);
        ASSERT_GT(sizes.size(), 1u);
        for (const PageSize &size : sizes) {
            EXPECT_NEAR(size.width, paper.width, 1.0);
            EXPECT_NEAR(size.height, paper.height, 1.0);
        }
        pageCounts[paper.name] = sizes.size();

        const QStringList pages = pageTexts(pdf);
        ASSERT_EQ(size_t(pages.size()), sizes.size());
        for (qsizetype p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            const QString &text = pages[p];
            EXPECT_TRUE(text.contains(QRegularExpression(u"系統\\s+150\\s+駅前循環線\\s+運賃表"_qs)));
            EXPECT_TRUE(text.contains(u"2025年4月1日現在"_qs));
            EXPECT_TRUE(text.contains(u"整理券番号"_qs));
            EXPECT_TRUE(text.contains(QStringLiteral("%1 / %2").arg(p + 1).arg(pages.size())));
        }
        const QString all = pages.join(QLatin1Char('\f'));
        for (const FareRecord &stop : source.stops)
            EXPECT_TRUE(all.contains(stop.name)) << stop.name.toStdString();
        // Each row's fares are read against the names and ticket numbers of
        // its own page, so this holds only where every page repeats them.
        expectWholeTriangle(pages, source);
    }
    // The larger paper holds more of the table on a page.
    EXPECT_LT(pageCounts["A3 landscape"], pageCounts["A4 portrait"]);
}
