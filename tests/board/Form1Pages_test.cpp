// The board's pages and larger models: the labels a page shows and the
// digit rules the boxes past 32 take, on every model, not the standard only.
#include "board/Form1.h"

#include "board/BoardModel.h"
#include "board/M_Degit.h"
#include "board/SeirikenLabels.h"
#include "platform/Fonts.h"
#include "support/TestSeams.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using Id = BoardModel::Id;

namespace {

// Each test gets a fresh board and works on it alone: it picks a model, drives the boxes and reads
// back what they show.
class BoardPagesOfAModel : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        Fonts::installSubstitutions();
    }

    // Constructed with the fixture, so its constructor has already run when SetUp begins.
    Form1 board;
};

// One box's digit format, handed field by field to setZeroMode, setShift and setFillZero.
struct Rules
{
    qint16 zero;
    qint16 shift;
    qint16 fill;
};

// Four formats that draw 7 differently, so that neighbouring boxes differ.
Rules rulesOf(int box)
{
    // 32 is a multiple of four, so the formats still differ where box 32 meets box 1: 32 % 4 picks
    // the first, 1 % 4 the second.
    static const Rules formats[] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 2}, {0, 1, 1}};
    return formats[box % 4];
}

} // namespace

TEST_F(BoardPagesOfAModel, APageLabelsTheModelsOwnRunOfTicketNumbers)
{
    // Pages count from 0. The last case is the first of several pages, which must still carry a
    // mark, unlike a board with one page.
    struct
    {
        Id model;
        int page;
        int pageCount;
    } const cases[] = {
        {Id::Standard32, 1, 2},
        {Id::Standard32, 4, 5},
        {Id::Led40, 1, 2},
        {Id::Led40, 3, 4},
        {Id::Led60, 1, 3},
        {Id::Led80, 1, 2},
        {Id::Led100, 1, 2},
        {Id::Led40, 0, 4},
    };
    for (const auto &c : cases) {
        const BoardModel m = BoardModel::of(c.model);
        SCOPED_TRACE(m.name().toStdString() + " page " + std::to_string(c.page));
        board.setModel(c.model);
        // The loop below asks the board for each box up to the model's count, so a mismatch has to
        // stop the test here.
        ASSERT_EQ(board.boxCount(), m.boxCount());
        board.showPage(c.page, c.pageCount);
        EXPECT_EQ(board.labelPage(), c.page);
        EXPECT_FALSE(board.pageMark()->isHidden());
        EXPECT_EQ(board.pageMark()->text(), u"%1/%2"_s.arg(c.page + 1).arg(c.pageCount));
        for (int b = 1; b <= m.boxCount(); ++b) {
            // On the standard board's 32 boxes, page 4 starts at 4 * 32 + 1 = 129, and its mark
            // reads 5/5.
            const int ticket = c.page * m.boxCount() + b;
            EXPECT_EQ(board.lblSeiriNum(b)->text(), SeirikenLabels::numberText(ticket, false))
                << "box " << b;
            EXPECT_EQ(board.Degit(b)->accessibleName(), u"整理券 %1 の運賃"_s.arg(ticket))
                << "box " << b;
        }
        // One page again: the first run, and no mark.
        board.showPage(0, 1);
        EXPECT_TRUE(board.pageMark()->isHidden());
        EXPECT_EQ(board.lblSeiriNum(m.boxCount())->text(),
            SeirikenLabels::numberText(m.boxCount(), false));
    }
}

TEST_F(BoardPagesOfAModel, ABoxPastThirtyTwoDrawsItsDigitsAsTheBoxItRepeats)
{
    for (Id model : {Id::Led40, Id::Led60, Id::Led150}) {
        const BoardModel m = BoardModel::of(model);
        SCOPED_TRACE(m.name().toStdString());
        // The rules are set on boxes 1 to 32 only, before the larger model is chosen. The test
        // gives the boxes past 32 none of their own.
        board.setModel(Id::Standard32);
        for (int b = 1; b <= 32; ++b) {
            const Rules r = rulesOf(b);
            board.Degit(b)->setZeroMode(r.zero);
            board.Degit(b)->setShift(r.shift);
            board.Degit(b)->setFillZero(r.fill);
        }
        board.setModel(model);
        ASSERT_EQ(board.boxCount(), m.boxCount());
        // With one value in every box, the digit rules are what can make two pictures differ.
        for (int b = 1; b <= m.boxCount(); ++b)
            board.Degit(b)->setValue(QVariant::fromValue<qint16>(7));
        for (int k = 33; k <= m.boxCount(); ++k) {
            const M_Degit *box = board.Degit(k);
            // Box 33 repeats box 1, 64 repeats 32 and 65 starts again at 1.
            const M_Degit *repeated = board.Degit((k - 1) % 32 + 1);
            // The box after the repeated one, wrapping round: 33 gives 2, 64 gives 1.
            const M_Degit *neighbour = board.Degit(k % 32 + 1);
            EXPECT_EQ(box->displayText(), repeated->displayText()) << "box " << k;
            // What the box shows is what the box it repeats shows, pixel for pixel.
            ASSERT_FALSE(box->image().isNull()) << "box " << k;
            EXPECT_EQ(box->image(), repeated->image()) << "box " << k;
            // Without this, boxes that ignored their rules and all drew 7 alike would pass.
            EXPECT_NE(box->image(), neighbour->image()) << "box " << k;
        }
    }
}
