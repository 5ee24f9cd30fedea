// The pages of a long route on the running board, turned by the page
// turner's own timer: the board shows a page only while a passenger on
// board can hold one of its ticket numbers.
#include "BoardMenu.h"
#include "Hy3Bytes.h"
#include "PanelKeypad.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/BoardModel.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "board/SeirikenLabels.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "options/frmOption.h"
#include "panel/BoardModelControl.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Id = BoardModel::Id;

namespace {

int fareOf(int stop, int ticket)
{
    return 1000 + 100 * stop + ticket;
}

// A route of `stops` stops, ticket number n at stop n, whose fare for
// ticket k at stop n is 1000 + 100 n + k.
QByteArray route(int stops)
{
    QByteArray out = Hy3Bytes::le16(stops);
    for (int n = 1; n <= stops; ++n) {
        QByteArray rec = Hy3Bytes::record(Cp932::encode(u"停留所%1"_s.arg(n)), n, {});
        const qsizetype fares = rec.size() - 300;
        for (int k = 1; k <= stops; ++k)
            rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(fareOf(n, k)));
        out += rec;
    }
    return out;
}

class PagesOnTheBoard : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (int stops : {39, 60}) {
            QFile f(dir.filePath(u"%1.hy3"_s.arg(stops)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(route(stops));
        }
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(dir.path());
        running.start();
        // Real time, so that the turner's own timer turns the pages.
        board().pages().setClock([this] { return running.elapsed(); });
    }

    Form1 &board() { return app->board(); }
    frmCtl &panel() { return app->panel(); }

    QAction *entry(const QString &name) { return boardMenuEntry(board(), name); }

    void stepTo(int stop)
    {
        while (app->dataIo().CurStopIndex + 1 < stop)
            PanelKeypad::click(panel().Command2[1]);
        while (app->dataIo().CurStopIndex + 1 > stop)
            PanelKeypad::click(panel().Command2[0]);
    }

    // The board shows the tickets first ... first + boxes - 1 at `stop`:
    // their labels, and their fares from the section up to the route's end.
    void expectPage(int stop, int first, int section, int highest)
    {
        for (int b = 1; b <= board().boxCount(); ++b) {
            const int ticket = first - 1 + b;
            const bool fare = ticket >= section && ticket <= highest;
            EXPECT_EQ(board().Degit(b)->Value().toInt(), fare ? fareOf(stop, ticket) : 0)
                << "box " << b;
            EXPECT_EQ(board().lblSeiriNum(b)->text(), SeirikenLabels::numberText(ticket, false))
                << "box " << b;
        }
    }

    QTemporaryDir dir;
    QElapsedTimer running;
    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(PagesOnTheBoard, APageComesRoundOnlyWhileATicketOnBoardIsOnIt)
{
    struct
    {
        Id model;
        int stops;
    } const cases[] = {
        {Id::Standard32, 39},
        {Id::Led40, 60},
    };
    for (const auto &c : cases) {
        const BoardModel m = BoardModel::of(c.model);
        const int boxes = m.boxCount();
        SCOPED_TRACE(m.name().toStdString());
        entry(u"actModel_"_s + m.key())->trigger();
        if (!entry(u"actPages"_s)->isChecked())
            entry(u"actPages"_s)->trigger();
        panel().boardModels().setPageSeconds(PageTurner::MinSeconds);
        const int stay = board().pages().intervalMs();
        QSignalSpy turned(&board().pages(), &PageTurner::turned);

        // Set at section 30: at stop 30 only ticket 30 is on board, on the
        // first page; the second would show nothing anyone pays.
        PanelKeypad::setRoute(panel(), c.stops, 30);
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
        ASSERT_EQ(app->dataIo().CurStopIndex, 29);
        EXPECT_EQ(board().pageMark()->text(), u"1/2"_s);
        expectPage(30, 1, 30, c.stops);
        QTest::qWait(stay + stay / 2);
        EXPECT_EQ(turned.count(), 0);
        expectPage(30, 1, 30, c.stops);

        // The first ticket of the second page is held: it joins, after the
        // first page's stay, on the turner's own timer.
        stepTo(boxes + 1);
        expectPage(boxes + 1, 1, 30, c.stops);
        ASSERT_TRUE(turned.wait(10 * stay));
        EXPECT_EQ(board().pageMark()->text(), u"2/2"_s);
        expectPage(boxes + 1, boxes + 1, 30, c.stops);
        EXPECT_EQ(board().Degit(1)->accessibleName(), u"整理券 %1 の運賃"_s.arg(boxes + 1));

        // A step back takes the second page away at once: the first page,
        // blank below the section, and nothing turns any more.
        stepTo(boxes);
        EXPECT_EQ(board().pageMark()->text(), u"1/2"_s);
        expectPage(boxes, 1, 30, c.stops);
        turned.clear();
        QTest::qWait(stay + stay / 2);
        EXPECT_EQ(turned.count(), 0);
        expectPage(boxes, 1, 30, c.stops);
    }
}
