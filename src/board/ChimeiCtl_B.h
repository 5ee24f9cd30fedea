#pragma once

#include "board/ChimeiLayout.h"
#include "board/ChimeiProperties.h"
#include "board/ChimeiScroll.h"
#include "platform/DotFonts.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The stop-name column of the fare board: a narrow column of LED dots in
// which the name is written top to bottom, one 16 × 16-dot character under
// the other. Up to six characters stand still; a longer name scrolls upward
// through the column, pass after pass, until another name is set.
//
// Three surfaces make it up, in pixels: the viewport Picture2 (the visible
// column, which clips), the canvas Picture1 (the dots of the whole name,
// moving inside the viewport) and the glyph surface Picture3 (one character
// is drawn there and read back; it lies outside the visible width).
class ChimeiCtl_B : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LayoutWidth = 35;
    static constexpr int LayoutHeight = 192;

    // The board's column: the widget's layout, then the property set the
    // board stores for it.
    explicit ChimeiCtl_B(QWidget *parent = nullptr);
    // A column made from a stored property set, or, given none, with the
    // values of a freshly laid out widget.
    ChimeiCtl_B(const std::optional<QVariantMap> &propertySet, QWidget *parent);

    void SetChimei(const QString &strText);
    void DrawDot16(qint32 X, qint32 Y, const QString &strText);

    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    qint16 Speed() const { return m_speed; }
    void setSpeed(qint16 value);
    qint32 ScrollStartWait() const { return m_scrollStartWait; }
    void setScrollStartWait(qint32 value);
    qint16 Mode() const { return m_mode; }
    void setMode(qint16 value);
    qint16 Appearance() const { return m_appearance; }
    void setAppearance(qint16 value);
    qint16 FontMode() const { return m_fontMode; }
    void setFontMode(qint16 value);
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool value);

    // The persisted property set. Reading assigns the values directly,
    // without the other effects of the setters.
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;

    // What the column shows and how it is laid out, for its owner and tests.
    QString shownName() const { return m_shownName; }
    bool StopScroll() const { return m_stopScroll; }
    bool isScrolling() const { return m_scroll.isRunning(); }
    ChimeiScroll::Phase scrollPhase() const { return m_scroll.phase(); }
    QRect viewportGeometry() const { return m_viewport; }
    QRect canvasGeometry() const { return QRect(QPoint(0, m_canvasTop), m_canvas.size()); }
    QImage canvasImage() const { return m_canvas; }
    QImage glyphImage() const { return m_glyph; }
    // The widget's face as it is painted: viewport and canvas, clipped.
    QImage columnImage() const;
    QString faceFamily(DotFonts::Face face) const { return fonts().familyName(face); }

    // The clock of the scroll, in milliseconds; tests step it by hand.
    void setClock(std::function<qint64()> clock);
    // Runs the scroll up to the clock's time now, as if the GUI thread had
    // been free all along.
    void advanceScroll();
    // A frame of the display: as advanceScroll, except that a frame that
    // comes far later than it was due resumes the scroll from where it
    // stood (see ChimeiScroll::resumeAfterHold).
    void frame();

signals:
    void propertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void InitProperties();
    void drawGlyph(qint32 X, qint32 Y, const ChimeiGlyph &glyph);
    void paintColumn(QPainter &painter) const;
    void eraseCanvas();
    void setCanvasHeight(int height);
    void setCanvasTop(int top);
    void startScroll();
    void scheduleFrame();
    void showName(const QString &name);
    qint64 now() const;
    int frameIntervalMs() const;

    // Picture2, Picture1, Picture3
    QRect m_viewport;
    quint32 m_viewportBackColor = 0;
    QImage m_canvas;
    int m_canvasTop = 0;
    QImage m_glyph;
    // Loaded with the first glyph: the column starts blank, and the dot
    // face costs a font file and its engine.
    DotFonts &fonts() const;
    mutable std::unique_ptr<DotFonts> m_fonts;

    quint32 m_backColor = 0x404040;
    quint32 m_foreColor = 0x80C0FF;
    qint16 m_speed = 5;
    qint32 m_scrollStartWait = 1500;
    qint16 m_mode = 2;
    qint16 m_appearance = 1;
    qint16 m_fontMode = 0;
    bool m_fontBold = false;

    bool m_stopScroll = true;
    ChimeiScroll m_scroll;
    QTimer m_frame;
    qint64 m_frameDue = 0; // when the frame timer's next frame is due, by now()
    std::function<qint64()> m_clock;
    quint64 m_generation = 0;
    QString m_shownName;
};
