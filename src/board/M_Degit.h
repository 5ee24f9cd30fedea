#pragma once

#include "board/FareDisplay.h"
#include "board/SegmentFace.h"

#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <optional>

// A row of seven-segment LED digits. Every position always shows all its
// segments: the unlit ones in BaseForeColor, the lit ones of the value in
// DegitForeColor, right-aligned over the unlit pattern. What it shows is
// kept in a backing image (logical size times the device pixel ratio), and
// changes only when the box repaints.
class M_Degit : public QWidget
{
    Q_OBJECT
public:
    // A new box with the default properties; it shows only its background
    // until its first repaint.
    explicit M_Degit(QWidget *parent = nullptr);
    // A box from a persisted property set: the stored values as they are,
    // without limits, a missing key taking its default. The size is the
    // owner's to give and nothing is repainted.
    explicit M_Degit(const QVariantMap &properties, QWidget *parent = nullptr);

    // The persisted properties in the order they are read and written.
    static QStringList propertyNames();
    static QVariantMap defaultPropertySet();
    QVariantMap propertySet() const;

    quint32 BaseForeColor() const { return m_base; }
    void setBaseForeColor(quint32 c);
    quint32 DegitForeColor() const { return m_lit; }
    void setDegitForeColor(quint32 c);
    quint32 BackColor() const { return m_back; }
    void setBackColor(quint32 c);
    // The three colours at once, in that order, with one repaint: what the
    // three setters give one after the other.
    void setColours(quint32 back, quint32 baseFore, quint32 degitFore);
    qint16 FillZero() const { return m_fill; }
    void setFillZero(qint16 v);
    qint16 ZeroMode() const { return m_zero; }
    void setZeroMode(qint16 v);
    qint16 Shift() const { return m_shift; }
    void setShift(qint16 v);
    qint16 Keta() const { return m_keta; }
    void setKeta(qint16 v);
    qint16 DegitSize() const { return m_size; }
    void setDegitSize(qint16 v);
    qint16 DegitStyle() const { return m_style; }
    void setDegitStyle(qint16 v);
    QVariant Value() const { return m_value; }
    void setValue(const QVariant &v);
    bool UserSet() const { return m_userSet; }
    void setUserSet(bool v);

    // A fare box of two fares: the first and second value at once, with one
    // repaint. The second shows in the lower row while the layout has two
    // rows, or in place of the first while it is in front.
    void setValues(const QVariant &first, const QVariant &second);
    QVariant secondValue() const { return m_value2; }
    // Digits and rows over the persisted properties, which stay as they are:
    // four digits in place of Keta, two rows of fares. A box of either draws
    // the compact face in the size its owner gave it.
    void setFareLayout(const FareDisplay::Layout &layout);
    const FareDisplay::Layout &fareLayout() const { return m_layout; }
    // Whether the second value is the one shown (one row only).
    void setSecondInFront(bool second);
    bool secondInFront() const { return m_secondInFront; }
    // The digits the box shows: Keta, or four while the option is on.
    qint16 shownKeta() const { return m_layout.fourDigits ? qint16(4) : m_keta; }
    // The kinds' captions a listener hears with the fares ("現金", "IC");
    // empty while the box shows one fare.
    void setFareCaptions(const QString &first, const QString &second);
    // " 現金 210 円 IC 205 円" for a box of two fares, "" otherwise.
    QString spokenFares() const;
    // The characters of the lower row of the last repaint ("" with one row).
    QString secondDisplayText() const { return m_drawn && m_drawn->text2 ? *m_drawn->text2 : QString(); }

    // Fixed at creation from the operating system's version.
    qint32 CharExtra() const { return m_charExtra; }
    bool DegitBold() const { return m_bold; }

    // True lights every segment of every position (a lamp test); false
    // blanks the box. The three display rules survive it.
    void ResetDegit(bool nMode);
    // Opens the digit settings dialog for this box, takes the three rules
    // as it leaves them, repaints, and returns the dialog's result.
    int ShowSetDlg();

    // What assistive technology reads while no segment is lit ("" unless set).
    void setDarkDescription(const QString &text);
    // What assistive technology reads as the box's value: the lit characters
    // of the last repaint, or the dark word while none is lit.
    QString accessibleValue() const { return m_accessibleValue; }
    // The lit characters as a number, or nothing when they are not one.
    QVariant accessibleNumber() const;

    // The characters of the last repaint ("" before the first).
    QString displayText() const { return m_displayText; }
    // The backing image, in logical pixels at the widget's device pixel ratio.
    const QImage &image() const { return m_image; }

    QSize sizeHint() const override;

signals:
    void DblClick();
    void propertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // What the last repaint drew, so that the image can be rebuilt at
    // another device pixel ratio exactly as it was.
    struct Drawn
    {
        QString text;
        std::optional<QString> text2; // the lower row of two
        bool compact = false;
        quint32 unlit = 0;
        quint32 lit = 0;
        bool operator==(const Drawn &) const = default;
    };

    // Everything the image's picture depends on beyond its size, so that a
    // repaint of the same picture, as the start-up settings ask for one
    // after another, is skipped.
    struct Surface
    {
        quint32 back = 0;
        qint16 style = 0;
        qint16 size = 0;
        std::optional<Drawn> drawn;
        bool operator==(const Surface &) const = default;
    };

    void DrawDegit(const QVariant &value, quint32 unlit, quint32 lit);
    void paintSurface(const std::optional<Drawn> &drawn);
    void applySize();
    const SegmentFace &face();
    const SegmentFace &compactFace();
    void drawRow(const SegmentFace &f, int y, const QString &text, const Drawn &drawn);
    void changed(const char *name);
    // Takes the value a listener hears and announces it when it differs.
    void announceValue(const QString &value);

    quint32 m_base = 0x969696;
    quint32 m_lit = 0x72D2F8;
    quint32 m_back = 0x808080;
    qint16 m_fill = 0;
    qint16 m_zero = 0;
    qint16 m_shift = 0;
    qint16 m_keta = 4;
    qint16 m_size = 0;
    qint16 m_style = 0;
    QVariant m_value = QVariant::fromValue<qint16>(0);
    QVariant m_value2;
    bool m_userSet = true;
    FareDisplay::Layout m_layout;
    bool m_secondInFront = false;
    QString m_caption1;
    QString m_caption2;

    qint32 m_charExtra = 0;
    bool m_bold = true;

    QImage m_image;
    std::optional<SegmentFace> m_face;
    std::optional<SegmentFace> m_compactFace;
    std::optional<Drawn> m_drawn;
    std::optional<Surface> m_surface;
    QString m_displayText;
    QString m_darkDescription;
    QString m_accessibleValue;
};
