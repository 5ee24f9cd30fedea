/*
 * Renders short rides with and without a canvas around the board and compares their last frames
 * pixel by pixel. The plain ride supplies the picture that must appear, and CanvasLayout::place
 * says where and how much enlarged. A canvas too small for the board must make the render fail
 * with a message.
 */
#include "record/RecordFixture.h"

#include "dialogs/MessageBox.h"
#include "platform/SystemClock.h"
#include "ride/RideRenderer.h"
#include "settings/SettingsLocation.h"
#include "speech/SpeechEngine.h"

namespace {

// A ride on a video site's frame: every frame has the canvas's size, and
// the board stands in it at the layout's place and scale, exactly as the
// plain ride shows it.
class RideCanvasTest : public RecordFixture
{
protected:
    // Plays the same script from the same start time on each call, so that two results differ only
    // by the canvas. With no frames rendered it returns a null image.
    QImage lastFrame(const std::optional<CanvasFrame::Style> &canvas, QSize *size = nullptr)
    {
        RideRenderer::Options o;
        o.settingsPath = settings();
        o.route = QStringLiteral("7");
        o.scale = 1;
        o.canvas = canvas;
        o.startTime = QDateTime(QDate(2026, 4, 1), QTime(8, 30));
        o.script = RideScript::parse("wait 0.3\nforward\nwait 0.3\n").actions;
        QImage last;
        bool sameSize = true;
        // Compares each frame with the one before it, so a change of size anywhere in the ride is
        // noticed, not only at its end.
        o.frameHook = [&](const QImage &frame, qint64) {
            if (!last.isNull() && frame.size() != last.size())
                sameSize = false;
            last = frame;
        };
        const RideRenderer::Outcome out = RideRenderer::render(o);
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        EXPECT_TRUE(sameSize);
        MessageBox::setTestMode(true);
        MessageBox::clearTestState();
        SystemClock::setSleepHandler([](int) {});
        SettingsLocation::setFolderOverride(settingsDir->path());
        SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
        if (size)
            *size = last.size();
        return last;
    }
};

TEST_F(RideCanvasTest, EachPresetFramesTheBoardAtItsPlaceAndScale)
{
    const QImage plain = lastFrame(std::nullopt);
    ASSERT_FALSE(plain.isNull());
    for (const CanvasLayout::Preset &preset : CanvasLayout::presets()) {
        CanvasFrame::Style style;
        style.size = preset.size;
        style.colour = QColor(0x20, 0x30, 0x40);
        const QImage frame = lastFrame(style);
        ASSERT_EQ(frame.size(), preset.size) << preset.name.toStdString();
        const CanvasLayout::Placement p = CanvasLayout::place(plain.size(), preset.size);
        // Stops here before a scale below 1 can reach enlarge.
        ASSERT_GE(p.scale, 1) << preset.name.toStdString();
        EXPECT_EQ(frame.copy(p.board).convertToFormat(QImage::Format_RGB32),
            BoardFrame::enlarge(plain, p.scale).convertToFormat(QImage::Format_RGB32))
            << preset.name.toStdString();
        // bottomRight is the last pixel inside: a 100 by 50 board at (10, 20) ends at (109, 69).
        // One step diagonally outwards must therefore show the canvas colour.
        EXPECT_EQ(frame.pixelColor(p.board.topLeft() - QPoint(1, 1)), style.colour)
            << preset.name.toStdString();
        EXPECT_EQ(frame.pixelColor(p.board.bottomRight() + QPoint(1, 1)), style.colour)
            << preset.name.toStdString();
    }
}

TEST_F(RideCanvasTest, ABoardLargerThanTheCanvasIsRefused)
{
    RideRenderer::Options o;
    o.settingsPath = settings();
    o.route = QStringLiteral("7");
    CanvasFrame::Style style;
    style.size = {64, 64};
    o.canvas = style;
    o.script = RideScript::parse("wait 0.1\n").actions;
    const RideRenderer::Outcome out = RideRenderer::render(o);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.place, QStringLiteral("64x64"));
    EXPECT_TRUE(out.message.contains(QStringLiteral("does not fit")));
}

} // namespace
