/*
 * Opens the printing of a fare table the way a user does, from the board's menu or from the route
 * list, and checks what comes out. The fixture writes route files into a temporary folder and
 * starts a KirevoApp that reads them. Each test picks an entry, finds the dialog among the
 * top-level windows, and judges the result by the recorded message boxes and the PDF's text.
 * Clicks inside a menu or a modal preview are queued with a zero timer before the event that opens
 * it, since the opening call may not return until it closes.
 */
#include "PrintFixture.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "faredata/RouteListModel.h"
#include "faredata/RouteListScanner.h"
#include "faredata/RouteListWindow.h"
#include "faredata/RouteName.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "print/FareTablePrintDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace PrintFixture;

namespace {

class FareTablePrintEntryTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(fare.isValid() && out.isValid());
        writeRoute(QStringLiteral("12"), route(5), QStringLiteral("駅前循環線"));
        // The printed heading carries this day, so the clock is fixed before the program is made.
        SystemClock::setFixedNow(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        // Route numbers are looked up in this folder, so "12" now means the 12.hy3 written above.
        app->options().Text2[0]->setText(fare.path());
    }

    void TearDown() override
    {
        // topLevelWidgets() hands back a list of its own, so deleting a dialog does not disturb
        // the loop. A failed SetUp still comes here, with `app` perhaps null, which reset()
        // accepts.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<FareTablePrintDialog *>(w))
                delete w;
        }
        app.reset();
        SeamedTest::TearDown();
    }

    // Only the stops of `source` go into the .hy3 file; its routeName is ignored and `name` is
    // stored beside the file instead. A failed ASSERT leaves this helper only, not the test that
    // called it.
    void writeRoute(const QString &number, const FareTableSource &source, const QString &name)
    {
        const FareFile::WriteResult bytes = FareFile::write(source.stops);
        ASSERT_TRUE(bytes.ok());
        QFile f(fare.filePath(number + QStringLiteral(".hy3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.bytes), bytes.bytes.size());
        // Closing flushes the buffered bytes, so the file is whole before anything else reads it.
        f.close();
        ASSERT_TRUE(RouteName::write(f.fileName(), name).ok);
    }

    // Chooses the entry in the board's right-button menu, as a user does.
    void chooseFromBoardMenu(const QString &entry)
    {
        bool offered = false;
        // Runs as soon as an event loop turns, with the menu then open. If no menu is up, the
        // ASSERT leaves the lambda, `offered` stays false and the wait below fails after its
        // timeout.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *a : menu->actions()) {
                if (a->text() == entry) {
                    offered = true;
                    // Return triggers the highlighted action. Where the entry is missing, Escape
                    // closes the menu instead, so that an open menu does not hold up the test.
                    menu->setActiveAction(a);
                }
            }
            QTest::keyClick(menu, offered ? Qt::Key_Return : Qt::Key_Escape);
        });
        // The right click lands on one of the board's boxes, not on its bare ground, and must
        // still bring the board's menu up.
        M_Degit *box = app->board().Degit(3);
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QCoreApplication::sendEvent(box, &event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return offered; }));
        QCoreApplication::processEvents();
    }

    // Polls until a print dialog is visible and gives null once qWaitFor's default five seconds
    // are over, so callers assert on the result before using it.
    static FareTablePrintDialog *openDialog()
    {
        FareTablePrintDialog *found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // A closed dialog can stay among the top-level widgets, so only a visible one
                // counts.
                if (auto *d = qobject_cast<FareTablePrintDialog *>(w); d && d->isVisible())
                    found = d;
            }
            return found != nullptr;
        });
        return found;
    }

    // Finds widgets by object name, which makes those names part of what the dialogs must keep:
    // renaming one fails here.
    template <typename W> static W *child(QWidget *parent, const char *name)
    {
        auto *w = parent->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types the PDF's path over the suggested one and presses "PDF に保存".
    static void saveTo(FareTablePrintDialog *dialog, const QString &path)
    {
        QLineEdit *edit = child<QLineEdit>(dialog, "pdfPath");
        edit->setFocus();
        // Selecting all first makes the first typed key replace the suggested path instead of
        // adding to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, path);
        // Compared before the click, so a lost key shows here and not later as a missing file.
        ASSERT_EQ(dialog->pdfPath(), path);
        QTest::mouseClick(child<QPushButton>(dialog, "btnSavePdf"), Qt::LeftButton);
    }

    QTemporaryDir fare;
    QTemporaryDir out;
    // Declared last and so destroyed first, while both folders still exist.
    std::unique_ptr<KirevoApp> app;
};

} // namespace

TEST_F(FareTablePrintEntryTest, TheBoardsMenuPrintsTheLoadedRouteOnTheChosenPaper)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    app->panel().setRouteFromList(QStringLiteral("12"), 1);
    // Proves that the file was loaded; without a route the menu entry gives a message and no
    // dialog.
    ASSERT_EQ(app->dataIo().StopCount, 5);

    chooseFromBoardMenu(QStringLiteral("運賃表を印刷…"));
    FareTablePrintDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // A3 landscape, chosen with the keys.
    QComboBox *paper = child<QComboBox>(dialog, "cmbPaper");
    paper->setFocus();
    // One press moves one entry down, so this counts on A3 and landscape standing just below the
    // starting choices. The size of the PDF's page confirms both.
    QTest::keyClick(paper, Qt::Key_Down);
    QComboBox *orientation = child<QComboBox>(dialog, "cmbOrientation");
    orientation->setFocus();
    QTest::keyClick(orientation, Qt::Key_Down);
    EXPECT_EQ(child<QLabel>(dialog, "lblPages")->text(), u"1 ページ"_qs);

    const QString path = out.filePath(u"table.pdf"_qs);
    saveTo(dialog, path);
    ASSERT_FALSE(MessageBox::shownBoxes().isEmpty());
    EXPECT_TRUE(MessageBox::shownBoxes().last().text.startsWith(u"PDF に保存しました"_qs));

    const std::vector<PageSize> sizes = pageSizes(path);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].name, u"A3"_qs);
    // pdfinfo gives the same name to both orientations, so the sides tell landscape from portrait.
    EXPECT_GT(sizes[0].width, sizes[0].height);
    const QStringList pages = pageTexts(path);
    ASSERT_EQ(pages.size(), 1);
    // The name kept beside the route's file, and the day of the clock.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(u"系統\\s+12\\s+駅前循環線\\s+運賃表"_qs)))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(u"2025年4月1日現在"_qs));
    // Fares are 200 n + k, so stop 4 reads 801, 802 and 803 from stops 1 to 3, then its ticket
    // number and its name.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(u"\\b801\\s+802\\s+803\\s+4\\s+県立病院"_qs)));
}

TEST_F(FareTablePrintEntryTest, WithNoRouteSetTheBoardSaysSo)
{
    chooseFromBoardMenu(QStringLiteral("運賃表を印刷…"));
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::shownBoxes().first().text, u"系統が設定されていません"_qs);
    // Hidden dialogs count too: none may have been made at all.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<FareTablePrintDialog *>(w), nullptr);
}

TEST_F(FareTablePrintEntryTest, TheRouteListPrintsTheChosenFileAndItsPreviewHasItsPages)
{
    // route() fills in 駅前循環線, so finding 長距離線 on the pages shows that the heading takes the name
    // stored with the file.
    writeRoute(QStringLiteral("150"), route(150, u"150"_qs), QStringLiteral("長距離線"));
    app->openRouteList();
    RouteListWindow &list = app->routeList();
    // The list is filled by a scan that goes on after the window opens; searching the model
    // earlier could miss the row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.scanner().isScanning(); }, 5000));
    QPushButton *print = child<QPushButton>(&list, "printFareTable");

    QTableView *table = child<QTableView>(&list, "routes");
    table->setFocus();
    // Starts from the first row, so that as many presses of Down as the row's index reach it: row
    // 1 takes one press.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    int row = 0;
    while (row < list.model().rowCount() && list.model().entry(row).route != u"150"_qs)
        ++row;
    ASSERT_LT(row, list.model().rowCount());
    for (int i = 0; i < row; ++i)
        QTest::keyClick(table, Qt::Key_Down);
    // A click on a disabled button does nothing and would show only as a dialog that never comes.
    ASSERT_TRUE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);

    FareTablePrintDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const QString shownPages = child<QLabel>(dialog, "lblPages")->text();
    // The label reads like "1 ページ"; the digits before the blank are the count.
    const int pageCount = QStringView(shownPages).left(shownPages.indexOf(u' ')).toInt();
    EXPECT_GT(pageCount, 1);

    // The preview draws as many pages as the dialog counts.
    int previewed = -1;
    // Queued before the click because the preview is modal: the click returns only after reject().
    // Should the lambda stop early, `previewed` stays -1 and cannot equal the count.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        auto *widget = preview->findChild<QPrintPreviewWidget *>();
        ASSERT_NE(widget, nullptr);
        (void)QTest::qWaitFor([&] { return widget->pageCount() > 0; }, 5000);
        previewed = widget->pageCount();
        preview->reject();
    });
    QTest::mouseClick(child<QPushButton>(dialog, "btnPreview"), Qt::LeftButton);
    EXPECT_EQ(previewed, pageCount);

    // Checked only here, so the list, the page count and the preview are tested even without
    // poppler.
    if (!havePoppler())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    const QString path = out.filePath(u"long.pdf"_qs);
    saveTo(dialog, path);
    const QStringList pages = pageTexts(path);
    ASSERT_EQ(pages.size(), pageCount);
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QRegularExpression(u"系統\\s+150\\s+長距離線\\s+運賃表"_qs)));
}

TEST_F(FareTablePrintEntryTest, APdfThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    app->panel().setRouteFromList(QStringLiteral("12"), 1);
    chooseFromBoardMenu(QStringLiteral("運賃表を印刷…"));
    FareTablePrintDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The folder "missing" is never made, so the file cannot be opened for writing.
    const QString path = out.filePath(u"missing/table.pdf"_qs);
    saveTo(dialog, path);
    ASSERT_FALSE(MessageBox::shownBoxes().isEmpty());
    const MessageBox::Shown &box = MessageBox::shownBoxes().last();
    EXPECT_TRUE(box.text.startsWith(u"PDF を保存できません"_qs)) << box.text.toStdString();
    EXPECT_EQ(box.icon, MessageBox::Warning);
    EXPECT_FALSE(QFile::exists(path));
}
