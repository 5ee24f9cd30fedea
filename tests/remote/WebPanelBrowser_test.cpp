#include "WebPanelBrowser.h"
#include "WebPanelFixture.h"

#include "board/Form1.h"
#include "platform/SystemClock.h"
#include "record/BoardFrame.h"

#include <QBitmap>
#include <QJsonArray>
#include <QPainter>

namespace {

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out.append(e.toString());
    return out;
}

// The board as the overlay must show it, drawn here from the board itself:
// its picture at the scale, with nothing outside its outline.
QImage boardAsOverlay(QWidget &board, int scale)
{
    QImage picture = BoardFrame::render(board, 1).convertToFormat(QImage::Format_ARGB32);
    if (!board.mask().isEmpty()) {
        QImage cut(picture.size(), QImage::Format_ARGB32);
        cut.fill(Qt::transparent);
        QPainter p(&cut);
        p.setClipRegion(board.mask());
        p.drawImage(0, 0, picture);
        p.end();
        picture = cut;
    }
    return BoardFrame::enlarge(picture, scale);
}

} // namespace

class WebPanelBrowserTest : public WebPanelTest
{
protected:
    void SetUp() override
    {
        if (!HeadlessChromium::available())
            GTEST_SKIP() << HeadlessChromium::program().toStdString() << " is not installed";
        WebPanelTest::SetUp();
        const QString why = browser.start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(app->webPanel().port()).arg(path);
    }

    // A press as a finger makes it: down and up at the middle of the element.
    void press(const QString &id)
    {
        const QString where = QStringLiteral("(() => { const r = document.getElementById('%1')"
                                             ".getBoundingClientRect(); return {x: r.x + r.width / 2,"
                                             " y: r.y + r.height / 2}; })()")
                                  .arg(id);
        // The page moves once the board's first picture comes in: press the
        // button where it stands when two looks a little apart agree.
        QJsonObject r = browser.evaluate(where).toObject();
        for (int look = 0; look < 50; ++look) {
            QTest::qWait(50);
            const QJsonObject again = browser.evaluate(where).toObject();
            if (again == r)
                break;
            r = again;
        }
        ASSERT_FALSE(r.isEmpty()) << browser.lastError().toStdString();
        for (const char *type : {"mousePressed", "mouseReleased"}) {
            browser.call(QStringLiteral("Input.dispatchMouseEvent"),
                {{QStringLiteral("type"), QLatin1String(type)},
                    {QStringLiteral("x"), r.value(QStringLiteral("x"))},
                    {QStringLiteral("y"), r.value(QStringLiteral("y"))},
                    {QStringLiteral("button"), QStringLiteral("left")},
                    {QStringLiteral("clickCount"), 1}});
        }
    }

    QStringList faresOnPage()
    {
        return strings(browser.evaluate(QStringLiteral(
            "[...document.querySelectorAll('#fares li')].map((li) => li.textContent)")));
    }

    HeadlessChromium browser;
};

// The phone's page in a real browser: it shows the board's fares, and its
// forward button moves the program's board on, whose new fares the page shows.
TEST_F(WebPanelBrowserTest, PageShowsTheFaresAndItsForwardButtonMovesTheBoard)
{
    startServer(false);
    ASSERT_TRUE(browser.navigate(url(QStringLiteral("/")))) << browser.lastError().toStdString();
    const QStringList atFirst = actions().state().fares;
    ASSERT_FALSE(atFirst.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return faresOnPage() == atFirst; }, 10000))
        << faresOnPage().join(QLatin1Char(' ')).toStdString() << " | "
        << browser.console().join(QLatin1Char('\n')).toStdString();
    // The state comes first and the picture right after it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return browser.evaluate(QStringLiteral("document.getElementById('board').naturalWidth"))
                       .toInt()
                == app->board().width();
        },
        10000));

    press(QStringLiteral("forward"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions().state().stop == 2; }, 10000))
        << browser.console().join(QLatin1Char('\n')).toStdString();
    const QStringList atSecond = actions().state().fares;
    ASSERT_NE(atSecond, atFirst);
    EXPECT_TRUE(QTest::qWaitFor([&] { return faresOnPage() == atSecond; }, 10000))
        << faresOnPage().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(browser.evaluate(QStringLiteral("document.getElementById('message').textContent"))
                  .toString(),
        QString());
    EXPECT_TRUE(browser.console().isEmpty())
        << browser.console().join(QLatin1Char('\n')).toStdString();
}

// The overlay page's picture, as a streaming program's browser source takes
// it (a transparent background), is the board's own at the page's scale.
TEST_F(WebPanelBrowserTest, OverlayPictureIsTheBoardsOwnAtItsScale)
{
    // The stop name stands still, so that the board is the same picture on
    // the page and here.
    SystemClock::setElapsedSource([] { return qint64(1000); });
    startServer(false);
    constexpr int scale = 2;
    const QImage expected = boardAsOverlay(app->board(), scale);
    ASSERT_FALSE(app->board().mask().isEmpty()) << "the board has no outline to cut";
    browser.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
        {{QStringLiteral("width"), expected.width()}, {QStringLiteral("height"), expected.height()},
            {QStringLiteral("deviceScaleFactor"), 1}, {QStringLiteral("mobile"), false}});
    browser.call(QStringLiteral("Emulation.setDefaultBackgroundColorOverride"),
        {{QStringLiteral("color"),
            QJsonObject {{QStringLiteral("r"), 0}, {QStringLiteral("g"), 0},
                {QStringLiteral("b"), 0}, {QStringLiteral("a"), 0}}}});
    ASSERT_TRUE(browser.navigate(url(QStringLiteral("/overlay?scale=%1").arg(scale))));
    ASSERT_TRUE(
        browser.waitFor(QStringLiteral("(() => { const b = document.getElementById('board'); "
                                       "return b.complete && b.naturalWidth > 0; })()")))
        << browser.console().join(QLatin1Char('\n')).toStdString();
    const QImage shot = browser.screenshot(QRect(QPoint(0, 0), expected.size()))
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), expected.size()) << browser.lastError().toStdString();

    // Premultiplied nowhere: a clear pixel is clear whatever its colour.
    int worst = 0;
    QPoint at;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            int d = std::abs(qAlpha(a) - qAlpha(b));
            if (qAlpha(b) > 0) {
                d = std::max({d, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b))});
            }
            if (d > worst) {
                worst = d;
                at = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(worst, 0) << "worst at " << at.x() << "," << at.y() << ": page " << std::hex
                        << shot.pixel(at) << " board " << expected.pixel(at);
    // Both corners are outside the rounded outline, the middle inside.
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
    EXPECT_TRUE(browser.console().isEmpty())
        << browser.console().join(QLatin1Char('\n')).toStdString();
}

// With the network allowed, a new browser is asked for the code on the
// screen; once it is typed, the page is paired, keeps its token and works.
TEST_F(WebPanelBrowserTest, PageAsksForThePairingCodeAndWorksOnceItIsTyped)
{
    startServer(true);
    ASSERT_TRUE(browser.navigate(url(QStringLiteral("/"))));
    ASSERT_TRUE(browser.waitFor(QStringLiteral("!document.getElementById('pairing').hidden")))
        << browser.console().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faresOnPage().isEmpty());
    press(QStringLiteral("forward"));
    QTest::qWait(300);
    EXPECT_EQ(actions().state().stop, 1);

    press(QStringLiteral("code"));
    browser.call(
        QStringLiteral("Input.insertText"), {{QStringLiteral("text"), server().pairingCode()}});
    browser.call(QStringLiteral("Input.dispatchKeyEvent"),
        {{QStringLiteral("type"), QStringLiteral("keyDown")},
            {QStringLiteral("key"), QStringLiteral("Enter")},
            {QStringLiteral("code"), QStringLiteral("Enter")},
            {QStringLiteral("windowsVirtualKeyCode"), 13},
            {QStringLiteral("text"), QStringLiteral("\r")}});
    browser.call(QStringLiteral("Input.dispatchKeyEvent"),
        {{QStringLiteral("type"), QStringLiteral("keyUp")},
            {QStringLiteral("key"), QStringLiteral("Enter")},
            {QStringLiteral("code"), QStringLiteral("Enter")},
            {QStringLiteral("windowsVirtualKeyCode"), 13}});
    const QStringList fares = actions().state().fares;
    ASSERT_TRUE(QTest::qWaitFor([&] { return faresOnPage() == fares; }, 10000))
        << browser.evaluate(QStringLiteral("document.getElementById('message').textContent"))
               .toString()
               .toStdString();
    EXPECT_TRUE(
        browser.evaluate(QStringLiteral("document.getElementById('pairing').hidden")).toBool());
    EXPECT_EQ(
        browser.evaluate(QStringLiteral("localStorage.getItem('kirevoToken')")).toString().size(),
        32);

    // The token outlives the page: loaded again, it is not asked for a code.
    ASSERT_TRUE(browser.navigate(url(QStringLiteral("/"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return faresOnPage() == fares; }, 10000));
    EXPECT_TRUE(
        browser.evaluate(QStringLiteral("document.getElementById('pairing').hidden")).toBool());
    press(QStringLiteral("lateNight"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions().state().lateNight; }, 10000));
    EXPECT_TRUE(browser.waitFor(QStringLiteral(
        "document.getElementById('lateNight').getAttribute('aria-pressed') === 'true'")));
}
