#include <gtest/gtest.h>

#include "dialogs/TitledFrame.h"

#include <QAccessible>
#include <QGroupBox>
#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace {

struct Look
{
    const char *name;
    QString title;
    QSize size;
    QColor background;
    QColor text;
    int pixelSize; // 0: the application's font
    bool checkable;
    Qt::Alignment alignment;
};

// The two control panel frames (near-black ground), a dialog frame on the
// dialog's grey, a larger face, a checkable box and a centred title.
const Look looks[] = {
    {"tape", QStringLiteral("音合使用不可"), {90, 82}, QColor(0xc0, 0xc0, 0xc0), Qt::black, 0,
        false, Qt::AlignLeft},
    {"backlight", QStringLiteral("バックライト"), {120, 40}, QColor(0x10, 0x10, 0x10),
        QColor(0xc0, 0xc0, 0xc0), 0, false, Qt::AlignLeft},
    {"large face", QStringLiteral("Sounds 音"), {200, 90}, QColor(0xc0, 0xc0, 0xc0), Qt::black, 22,
        false, Qt::AlignLeft},
    {"checkable", QStringLiteral("送り・戻し時のサウンド"), {220, 60}, QColor(0xc0, 0xc0, 0xc0),
        Qt::black, 0, true, Qt::AlignLeft},
    {"centred", QStringLiteral("表示"), {160, 50}, QColor(0xc0, 0xc0, 0xc0), Qt::black, 0, false,
        Qt::AlignHCenter},
    {"untitled", QString(), {80, 50}, QColor(0x10, 0x10, 0x10), QColor(0xc0, 0xc0, 0xc0), 0, false,
        Qt::AlignLeft},
};

void PrintTo(const Look &look, std::ostream *out)
{
    *out << look.name;
}

void dress(QGroupBox &box, const Look &look)
{
    box.setTitle(look.title);
    QPalette pal = box.palette();
    pal.setColor(QPalette::Window, look.background);
    pal.setColor(QPalette::WindowText, look.text);
    box.setPalette(pal);
    if (look.pixelSize > 0) {
        QFont font = box.font();
        font.setPixelSize(look.pixelSize);
        box.setFont(font);
    }
    box.setCheckable(look.checkable);
    box.setAlignment(look.alignment);
    box.resize(look.size);
}

// The widget drawn alone on the given ground, as its window would show it.
QImage picture(QWidget &widget, const QColor &background)
{
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, background);
    widget.setPalette(pal);
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image);
    return image;
}

bool differs(QRgb pixel, const QColor &from, int by)
{
    return std::abs(qRed(pixel) - from.red()) > by || std::abs(qGreen(pixel) - from.green()) > by
        || std::abs(qBlue(pixel) - from.blue()) > by;
}

// The frame's top edge: the first row inked all along between the corners,
// which no title can be as long as the box is wider than the title.
int topLine(const QImage &image, const QColor &background)
{
    for (int y = 0; y < image.height(); ++y) {
        bool whole = true;
        for (int x = 3; x < image.width() - 3 && whole; ++x)
            whole = differs(image.pixel(x, y), background, 8);
        if (whole)
            return y;
    }
    return -1;
}

// Everything inked above the frame: the title and a check indicator.
QRect inkAbove(const QImage &image, const QColor &background, int line)
{
    QRect bounds;
    for (int y = 0; y < line; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (differs(image.pixel(x, y), background, 24))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class TitledFrameLook : public ::testing::TestWithParam<Look>
{ };

// What lies inside the frame was placed against the style's frame: the
// title and the frame's top edge must fall where a group box puts them.
TEST_P(TitledFrameLook, TitleAndTopEdgeFallWhereAGroupBoxPutsThem)
{
    const Look &look = GetParam();
    QGroupBox reference;
    TitledFrame frame;
    dress(reference, look);
    dress(frame, look);
    const QImage expected = picture(reference, look.background);
    const QImage actual = picture(frame, look.background);

    const int expectedLine = topLine(expected, look.background);
    ASSERT_GT(expectedLine, 0);
    EXPECT_EQ(topLine(actual, look.background), expectedLine);

    const QRect expectedInk = inkAbove(expected, look.background, expectedLine);
    const QRect actualInk = inkAbove(actual, look.background, expectedLine);
    if (look.title.isEmpty() && !look.checkable) {
        EXPECT_TRUE(expectedInk.isNull());
        EXPECT_TRUE(actualInk.isNull()) << "ink above an untitled frame";
        return;
    }
    ASSERT_FALSE(expectedInk.isNull());
    ASSERT_FALSE(actualInk.isNull()) << "no title painted";
    EXPECT_LE(std::abs(actualInk.left() - expectedInk.left()), 1);
    EXPECT_LE(std::abs(actualInk.right() - expectedInk.right()), 1);
    EXPECT_LE(std::abs(actualInk.top() - expectedInk.top()), 1);
    EXPECT_LE(std::abs(actualInk.bottom() - expectedInk.bottom()), 1);
}

// A layout, focus chain and screen reader see the same group box.
TEST_P(TitledFrameLook, KeepsTheGroupBoxContentsAndAccessibleGroup)
{
    const Look &look = GetParam();
    QGroupBox reference;
    TitledFrame frame;
    dress(reference, look);
    dress(frame, look);
    EXPECT_EQ(frame.contentsRect(), reference.contentsRect());

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&frame);
    QAccessibleInterface *expected = QAccessible::queryAccessibleInterface(&reference);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(expected, nullptr);
    // A checkable group box is read as a check box with its title.
    EXPECT_EQ(accessible->role(), look.checkable ? QAccessible::CheckBox : QAccessible::Grouping);
    EXPECT_EQ(accessible->role(), expected->role());
    EXPECT_EQ(accessible->text(QAccessible::Name), look.title);
}

INSTANTIATE_TEST_SUITE_P(Looks, TitledFrameLook, ::testing::ValuesIn(looks),
    [](const ::testing::TestParamInfo<Look> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(TitledFrame, TitleTakesTheColourOfTheBoxState)
{
    const QColor ground(0xff, 0xff, 0xff);
    const QColor active(0x10, 0x30, 0xd0);
    const QColor disabled(0xd0, 0x30, 0x10);
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        TitledFrame frame(QStringLiteral("音合使用不可"));
        QPalette pal = frame.palette();
        pal.setColor(QPalette::Window, ground);
        pal.setColor(QPalette::Active, QPalette::WindowText, active);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, active);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
        frame.setPalette(pal);
        QFont font = frame.font();
        font.setPixelSize(24);
        font.setBold(true);
        frame.setFont(font);
        frame.resize(200, 80);
        frame.setEnabled(enabled);
        const QImage image = picture(frame, ground);

        // Solid strokes are painted in the pen's colour itself.
        int inWanted = 0;
        int inOther = 0;
        const QColor &wanted = enabled ? active : disabled;
        const QColor &other = enabled ? disabled : active;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                inWanted += differs(image.pixel(x, y), wanted, 8) ? 0 : 1;
                inOther += differs(image.pixel(x, y), other, 8) ? 0 : 1;
            }
        EXPECT_GT(inWanted, 20);
        EXPECT_EQ(inOther, 0);
    }
}

// Counts what a group box asks of its style.
class RecordingStyle : public QProxyStyle
{
public:
    RecordingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == PE_FrameGroupBox)
            ++frameRequests;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget) const override
    {
        if (control == CC_GroupBox)
            ++groupBoxRequests;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    mutable int frameRequests = 0;
    mutable int groupBoxRequests = 0;
};

// The style's group box frame is a picture loaded from a file, and the first
// such load brings in the image-format plug-ins: the frame must not ask for
// it. A plain group box does, which shows that the count sees the request.
TEST(TitledFrame, NeverAsksTheStyleForItsFramePicture)
{
    const QColor ground(0xc0, 0xc0, 0xc0);
    RecordingStyle forGroupBox;
    RecordingStyle forFrame;
    {
        QGroupBox reference(QStringLiteral("音合使用不可"));
        reference.setStyle(&forGroupBox);
        reference.resize(90, 82);
        picture(reference, ground);
    }
    {
        TitledFrame frame(QStringLiteral("音合使用不可"));
        frame.setStyle(&forFrame);
        frame.resize(90, 82);
        const QImage image = picture(frame, ground);
        EXPECT_GT(topLine(image, ground), 0) << "no frame painted";
    }
    EXPECT_GT(forGroupBox.frameRequests, 0);
    EXPECT_EQ(forFrame.frameRequests, 0);
    EXPECT_EQ(forFrame.groupBoxRequests, 0);
}

} // namespace
