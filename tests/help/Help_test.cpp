/*
 * Checks that the help opens at the right heading, first in the data and then in the running
 * program. HelpTopics maps a window's class names to a document path and an anchor, and
 * headingBlock() looks that anchor up in the parsed Markdown, giving a negative number when it is
 * not there. The HelpTopicsTest cases need no program, while HelpKeyTest starts a KirevoApp for
 * each test, presses F1 or triggers a menu action, and reads the result from the browser in the
 * help window.
 */
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "editor/AnnouncementEditor.h"
#include "faredata/RouteListWindow.h"
#include "help/HelpTopics.h"
#include "help/HelpWindow.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "sound/mdlSndAPI.h"

#include <QAction>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// Every window of ours has its part in the documents; a heading renamed
// in a document without the map following it fails here.
TEST(HelpTopicsTest, EveryWindowsPartIsAHeadingOfItsDocument)
{
    const char *const windows[] = {"Form1", "frmCtl", "BoardView", "frmOption", "RouteListWindow",
        "GtfsImportDialog", "BoardModelDialog", "SpeechSettingsDialog", "AnnouncementEditor",
        "StillImageDialog", "FareEditor", "FareTablePrintDialog", "WebPanelWindow", "VideoExportDialog"};
    for (const char *window : windows) {
        SCOPED_TRACE(window);
        const HelpTopics::Place place
            = HelpTopics::placeFor({QString::fromLatin1(window), QStringLiteral("QWidget")});
        // A class without a part of its own falls back to README.md with no anchor, as the last
        // check of this test shows, so an empty anchor here means the window is missing from the
        // map.
        ASSERT_FALSE(place.anchor.isEmpty());
        QTextDocument doc;
        doc.setMarkdown(HelpTopics::markdown(place.path));
        EXPECT_GE(HelpTopics::headingBlock(doc, place.anchor), 0) << place.anchor.toStdString();
    }
    EXPECT_EQ(HelpTopics::placeFor({QStringLiteral("QWidget")}),
        (HelpTopics::Place {QStringLiteral("README.md"), {}}));
}

// Links between the shipped documents reach a document that is built in,
// and a heading in it, as they do on the project's pages.
TEST(HelpTopicsTest, LinksBetweenDocumentsReachBuiltInHeadings)
{
    // Captures what stands between the parentheses of a Markdown link. Images match too, as only
    // the part from the closing bracket on is looked at.
    const QRegularExpression link(QStringLiteral(R"(\]\(([^)\s]+)\))"));
    int checked = 0;
    for (const HelpTopics::Document &document : HelpTopics::documents()) {
        const QString text = HelpTopics::markdown(document.path);
        ASSERT_FALSE(text.isEmpty()) << document.path.toStdString();
        for (const QRegularExpressionMatch &m : link.globalMatch(text)) {
            // Links are relative to the document they stand in: fare-data.md inside
            // docs/announcements.md becomes docs/fare-data.md, and a bare #fragment stays in the
            // same document. A link with a scheme of its own, such as https, keeps it and is
            // skipped below.
            const QUrl target = HelpTopics::Place {document.path, {}}.url().resolved(QUrl(m.captured(1)));
            if (target.scheme() != QLatin1String("qrc"))
                continue;
            SCOPED_TRACE((document.path + QStringLiteral(" → ") + m.captured(1)).toStdString());
            const QString path = target.path().mid(QStringLiteral("/help/").size());
            if (path.endsWith(QLatin1String(".png"))) {
                EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + path));
                continue;
            }
            const QString linked = HelpTopics::markdown(path);
            ASSERT_FALSE(linked.isEmpty());
            if (target.hasFragment()) {
                QTextDocument doc;
                doc.setMarkdown(linked);
                EXPECT_GE(HelpTopics::headingBlock(doc, target.fragment()), 0);
            }
            ++checked;
        }
    }
    // Guards against a pattern that matches nothing, which would let the loop pass without a
    // check. Images and outside links are not counted.
    EXPECT_GT(checked, 5);
}

class HelpKeyTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown(), so the program is created and
        // destroyed while the base set-up is in force.
        SeamedTest::SetUp();
        app = std::make_unique<KirevoApp>(std::make_unique<mdlSndAPI>());
        app->setExitHandler([] {});
        app->start();
    }
    void TearDown() override
    {
        app.reset();
        SeamedTest::TearDown();
    }

    // Where the help stands: its document and the heading at the top of the page.
    void expectShownAt(const QString &path, const QString &heading)
    {
        HelpWindow *help = app->help();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(help->isVisible());
        EXPECT_EQ(help->shown().path, path);
        QTextBrowser *browser = help->browser();
        const QTextBlock block = browser->textCursor().block();
        // Ordinary text has level 0, so a paragraph that merely repeats the heading's words does
        // not pass.
        EXPECT_GT(block.blockFormat().headingLevel(), 0);
        EXPECT_EQ(block.text(), heading);
        // At the top of the page, not merely somewhere in the document.
        EXPECT_LT(browser->cursorRect().top(), 60);
    }

    std::unique_ptr<KirevoApp> app;
};

TEST_F(HelpKeyTest, F1OpensTheHelpAtTheWindowsPart)
{
    struct Case
    {
        const char *name;
        // Opens the window if needed and returns the widget that gets the key, which may be a
        // child: the route list returns its table, so F1 has to find the window's part from inside
        // it.
        std::function<QWidget *(KirevoApp &)> window;
        QString path;
        QString heading;
    };
    // Declared before the cases because one of them holds it by reference, and the folder has to
    // exist until that case has run.
    QTemporaryDir tapes;
    const Case cases[] = {
        {"panel", [](KirevoApp &a) -> QWidget * { return &a.panel(); },
            QStringLiteral("README.md"), QStringLiteral("キー操作と拡大表示")},
        {"route list",
            [](KirevoApp &a) -> QWidget * {
                a.openRouteList();
                return a.routeList().findChild<QTableView *>(QStringLiteral("routes"));
            },
            QStringLiteral("docs/fare-data.md"), QStringLiteral("路線一覧と路線名")},
        {"options dialog",
            [](KirevoApp &a) -> QWidget * {
                a.options().show();
                return &a.options();
            },
            QStringLiteral("README.md"), QStringLiteral("使い方")},
        {"announcement editor",
            [&tapes](KirevoApp &a) -> QWidget * {
                // The folder is set before the editor opens, so that the editor starts with the
                // temporary one.
                a.options().Text2[1]->setText(tapes.path());
                a.openAnnouncementEditor(QStringLiteral("5"));
                return a.announcementEditor();
            },
            QStringLiteral("docs/announcements.md"), QStringLiteral("放送の編集")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *target = c.window(*app);
        ASSERT_NE(target, nullptr);
        // The target may be a child widget, so its top-level window is shown and activated; Qt
        // runs a window's shortcuts only while that window is active.
        target->window()->show();
        target->window()->activateWindow();
        QTest::keyClick(target, Qt::Key_F1);
        expectShownAt(c.path, c.heading);
        // Closed so that the visibility check of the next case cannot pass on a window left open
        // by this one.
        app->help()->close();
    }
}

// The board's help menu opens the key table and "バージョン情報".
TEST_F(HelpKeyTest, TheBoardsHelpMenuOpensTheKeyTableAndAbout)
{
    Form1 &board = app->board();
    board.findChild<QAction *>(QStringLiteral("actKeyTable"))->trigger();
    // The same place that F1 reaches from the panel.
    expectShownAt(QStringLiteral("README.md"), QStringLiteral("キー操作と拡大表示"));

    board.findChild<QAction *>(QStringLiteral("actAbout"))->trigger();
    const QString about = app->help()->browser()->toPlainText();
    EXPECT_TRUE(about.contains(QStringLiteral("KirevoVoz4 バージョン 4.0.0")));
    // The plus sign in GPL-3+ matters: without it, the text LGPL-3 alone would satisfy both
    // entries.
    for (const char *licence : {"LGPL-3", "GPL-3+", "IPA Font License", "SIL Open Font License"})
        EXPECT_TRUE(about.contains(QLatin1String(licence))) << licence;
    EXPECT_TRUE(about.contains(QStringLiteral("docs/")));
}

} // namespace
