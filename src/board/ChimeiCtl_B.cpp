/*
 * Shows a stop name as a column of dots and scrolls it when it is too long. SetChimei lays the
 * text out, draws each piece on the glyph surface and copies its black pixels as dots to the
 * canvas, which paintColumn then shows through the viewport. Scrolling changes only the canvas's
 * top: each frame asks the scroll state for the position, moves the canvas and arms the
 * single-shot timer for the next frame. Everything runs on the GUI thread, but SetChimei lets
 * events through, so it can be entered again before it returns.
 */
#include "board/ChimeiCtl_B.h"

#include "platform/ColorRef.h"
#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int CanvasWidth = 37;
constexpr QRect ViewportLayout(0, 0, 36, 192);
constexpr QSize FlatViewport(35, 185);
constexpr QSize RaisedViewport(37, 195);
// plotDots takes only exactly black pixels, so white paper leaves no dots.
constexpr QRgb GlyphPaper = 0xFFFFFFFF;

} // namespace

ChimeiCtl_B::ChimeiCtl_B(QWidget *parent)
    : ChimeiCtl_B(ChimeiProperties::boardLayout(), parent)
{ }

ChimeiCtl_B::ChimeiCtl_B(const std::optional<QVariantMap> &propertySet, QWidget *parent)
    : QWidget(parent)
    , m_viewport(ViewportLayout)
    , m_canvas(CanvasWidth, ChimeiLayout::ColumnHeight, QImage::Format_RGB32)
    , m_glyph(DotFonts::CellSize, DotFonts::CellSize, QImage::Format_RGB32)
{
    resize(LayoutWidth, LayoutHeight);
    // Qt no longer clears the background, so paintColumn has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Heard with the whole stop name, whatever piece of it is in sight.
    setAccessibleName(QStringLiteral("停留所名"));
    setAccessibleDescription(QString());
    m_glyph.fill(GlyphPaper);

    InitProperties();
    if (propertySet)
        ReadProperties(*propertySet);

    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &ChimeiCtl_B::frame);
}

void ChimeiCtl_B::InitProperties()
{
    m_backColor = 0x404040;
    // Colours are kept as COLORREF, red in the low byte: this one is red FF, green C0, blue 80.
    // ColorRef::toRgb converts them whenever pixels are set.
    m_foreColor = 0x80C0FF;
    m_speed = 5;
    m_scrollStartWait = 1500;
    m_mode = 2;
    m_appearance = 1;
    m_fontMode = 0;
    m_fontBold = false;
    // At creation the viewport takes the canvas's background.
    m_viewportBackColor = m_backColor;
    eraseCanvas();
}

void ChimeiCtl_B::ReadProperties(const QVariantMap &bag)
{
    // A key missing from the bag takes the default of ChimeiProperties, not the value set by
    // InitProperties: BackColor becomes 0x808080 instead of staying 0x404040.
    const ChimeiProperties p = ChimeiProperties::read(bag);
    m_backColor = p.BackColor;
    m_viewportBackColor = p.BackColor;
    m_foreColor = p.ForeColor;
    m_speed = p.Speed;
    m_scrollStartWait = p.ScrollStartWait;
    m_mode = p.Mode;
    m_appearance = p.Appearance; // kept without resizing the viewport
    m_fontMode = p.FontMode;
    m_fontBold = p.FontBold;
    eraseCanvas();
    update();
}

QVariantMap ChimeiCtl_B::WriteProperties() const
{
    ChimeiProperties p;
    p.BackColor = m_backColor;
    p.ForeColor = m_foreColor;
    p.Speed = m_speed;
    p.ScrollStartWait = m_scrollStartWait;
    p.Mode = m_mode;
    p.Appearance = m_appearance;
    p.FontMode = m_fontMode;
    p.FontBold = m_fontBold;
    return p.write();
}

void ChimeiCtl_B::setBackColor(quint32 colour)
{
    m_backColor = colour;
    m_viewportBackColor = m_backColor;
    // The canvas holds plain pixels, so a new background wipes the dots and the shown name with
    // them; SetChimei must be called again to bring the name back.
    eraseCanvas();
    update();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void ChimeiCtl_B::setForeColor(quint32 colour)
{
    // Dots already drawn keep their colour; the next ones take this one.
    m_foreColor = colour;
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void ChimeiCtl_B::setSpeed(qint16 value)
{
    m_speed = value;
    emit propertyChanged(QStringLiteral("Speed"));
}

void ChimeiCtl_B::setScrollStartWait(qint32 value)
{
    m_scrollStartWait = value;
    emit propertyChanged(QStringLiteral("ScrollStartWait"));
}

void ChimeiCtl_B::setMode(qint16 value)
{
    m_mode = value;
    emit propertyChanged(QStringLiteral("Mode"));
}

void ChimeiCtl_B::setAppearance(qint16 value)
{
    m_appearance = value;
    eraseCanvas();
    m_viewport.setSize(value == 0 ? FlatViewport : RaisedViewport);
    update();
    emit propertyChanged(QStringLiteral("Appearance"));
}

void ChimeiCtl_B::setFontMode(qint16 value)
{
    m_fontMode = value;
    emit propertyChanged(QStringLiteral("FontMode"));
}

void ChimeiCtl_B::setFontBold(bool value)
{
    m_fontBold = value;
    emit propertyChanged(QStringLiteral("FontBold"));
}

void ChimeiCtl_B::SetChimei(const QString &strText)
{
    // A name set while this one is on its way (from the events let through
    // below) is the newer one and wins.
    const quint64 generation = ++m_generation;
    // If an event handled here calls SetChimei, that inner call runs to its end first. With the
    // outer call at generation 1, the inner one raises the counter to 2, and the outer one then
    // sees the difference and returns without touching the canvas.
    QCoreApplication::processEvents();
    if (generation != m_generation)
        return;

    eraseCanvas();
    m_viewportBackColor = m_backColor;
    if (strText.isEmpty()) {
        // A running scroll goes on, moving the blank canvas unseen.
        setCanvasTop(0);
        update();
        return;
    }

    // Any scroll ends here: passes take no time, so ending now is ending
    // after the current pass.
    m_stopScroll = true;
    m_scroll.stop();
    m_frame.stop();

    const ChimeiNameLayout layout = ChimeiLayout::layOut(strText, m_mode, m_fontMode);
    // Must come before the glyphs are drawn, since it may replace the canvas and fills it with the
    // background. A scrolling name starts with its top at the viewport's height, just out of sight
    // below.
    setCanvasHeight(layout.canvasHeight);
    setCanvasTop(layout.scrolls ? m_viewport.height() : 0);
    for (const ChimeiPiece &piece : layout.pieces)
        drawGlyph(piece.x, piece.y, piece.glyph);
    showName(strText);
    update();

    // Pending events are handled before the scroll begins, and the generation is checked again so
    // that an older name cannot start a scroll over a newer one.
    QCoreApplication::processEvents();
    if (generation != m_generation)
        return;

    m_stopScroll = true;
    if (layout.scrolls) {
        m_stopScroll = false;
        startScroll();
    }
}

// Adds one piece to whatever the canvas already holds, without erasing it or changing the shown
// name. Empty text blanks only the glyph surface.
void ChimeiCtl_B::DrawDot16(qint32 X, qint32 Y, const QString &strText)
{
    if (strText.isEmpty()) {
        m_glyph.fill(GlyphPaper);
        return;
    }
    drawGlyph(X, Y, ChimeiLayout::glyphFor(strText, m_fontMode));
    update();
}

DotFonts &ChimeiCtl_B::fonts() const
{
    if (!m_fonts)
        m_fonts = std::make_unique<DotFonts>();
    return *m_fonts;
}

void ChimeiCtl_B::drawGlyph(qint32 X, qint32 Y, const ChimeiGlyph &glyph)
{
    m_glyph.fill(GlyphPaper);
    fonts().draw(m_glyph, glyph.face, m_fontBold, glyph.offset, glyph.text);
    // Dots lie two pixels apart: with X 2 and Y 0, glyph pixel (3, 5) lands on canvas pixel (8,
    // 10), or on (12, 6) when transposed.
    ChimeiLayout::plotDots(
        m_glyph, m_canvas, QPoint(X, Y), glyph.transposed, ColorRef::toRgb(m_foreColor));
}

// The scroll and m_frameDue keep times read from the current clock, so change it only while no
// scroll runs. An empty function brings back the system clock.
void ChimeiCtl_B::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

qint64 ChimeiCtl_B::now() const
{
    return m_clock ? m_clock() : SystemClock::elapsedMs();
}

void ChimeiCtl_B::startScroll()
{
    m_scroll.start(now(), m_viewport.height(), m_canvas.height(), m_scrollStartWait);
    setCanvasTop(m_scroll.canvasTop());
    scheduleFrame();
}

void ChimeiCtl_B::advanceScroll()
{
    if (!m_scroll.isRunning())
        return;
    const ChimeiScroll::Step step
        = m_scroll.advanceTo(now(), m_speed, m_scrollStartWait, m_viewport.height());
    // Goes through the setter so that listeners of propertyChanged hear of the new speed.
    if (step.raiseSpeedToOne)
        setSpeed(1);
    setCanvasTop(m_scroll.canvasTop());
    scheduleFrame();
}

void ChimeiCtl_B::frame()
{
    // Has to run before advanceScroll, which would otherwise count the held time as passes. At
    // speed 5 the canvas rises 2000 × 5 / 200 = 50 pixels a second, so a hold of 3 seconds would
    // make the name jump 150 pixels.
    m_scroll.resumeAfterHold(m_frameDue, now());
    advanceScroll();
}

void ChimeiCtl_B::scheduleFrame()
{
    if (!m_scroll.isRunning()) {
        m_frame.stop();
        return;
    }
    // A pause needs one wake-up at its end, not a frame every refresh.
    const qint64 t = now();
    const qint64 pause = m_scroll.msUntilNextMove(t);
    // QTimer takes an int, so a longer pause is cut at INT_MAX and the next frame waits for the
    // rest.
    const int wait = pause > 0 ? int(std::min<qint64>(pause, INT_MAX)) : frameIntervalMs();
    m_frameDue = t + wait;
    // A driven clock steps the column frame by frame itself.
    if (SystemClock::elapsedIsDriven())
        return;
    m_frame.start(wait);
}

int ChimeiCtl_B::frameIntervalMs() const
{
    const QScreen *s = screen();
    const qreal rate = s ? s->refreshRate() : 60.0;
    // 60 Hz gives 16 ms and 144 Hz gives 6; the lower bound keeps a rate above 1000 Hz from giving
    // a zero wait.
    return rate > 1.0 ? std::clamp(int(1000.0 / rate), 1, 100) : 16;
}

void ChimeiCtl_B::eraseCanvas()
{
    if (!m_canvas.isNull())
        m_canvas.fill(ColorRef::toRgb(m_backColor));
    showName(QString());
}

void ChimeiCtl_B::setCanvasHeight(int height)
{
    if (m_canvas.height() != height || m_canvas.isNull())
        m_canvas = QImage(CanvasWidth, height, QImage::Format_RGB32);
    // Needed even after a new allocation, because a fresh QImage has undefined pixels; the image
    // is null if the allocation failed.
    if (!m_canvas.isNull())
        m_canvas.fill(ColorRef::toRgb(m_backColor));
}

void ChimeiCtl_B::setCanvasTop(int top)
{
    // At speed 5 a 16 ms frame moves the canvas only 0.8 pixel, so some frames leave the
    // whole-pixel top unchanged and need no repaint.
    if (top == m_canvasTop)
        return;
    m_canvasTop = top;
    update(m_viewport);
}

void ChimeiCtl_B::showName(const QString &name)
{
    if (name == m_shownName)
        return;
    m_shownName = name;
    setAccessibleDescription(name);
}

void ChimeiCtl_B::paintColumn(QPainter &painter) const
{
    painter.fillRect(rect(), palette().window());
    // A raised viewport of 37 × 195 is larger than the 35 × 192 widget, so it is cut to the widget
    // here.
    const QRect visible = m_viewport & rect();
    painter.fillRect(visible, QColor(ColorRef::toRgb(m_viewportBackColor)));
    painter.setClipRect(visible);
    // Only the rows of the canvas inside the viewport are copied.
    const QRect canvasRect(QPoint(0, m_canvasTop), m_canvas.size());
    // Translating back by the top turns widget rows into canvas rows: with the top at -40, widget
    // row 0 shows canvas row 40.
    const QRect shown = canvasRect & visible;
    if (!shown.isEmpty() && !m_canvas.isNull())
        painter.drawImage(shown.topLeft(), m_canvas, shown.translated(0, -m_canvasTop));
}

void ChimeiCtl_B::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintColumn(painter);
}

QImage ChimeiCtl_B::columnImage() const
{
    // The image starts with undefined pixels; paintColumn's first fill covers them all.
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paintColumn(painter);
    return image;
}
