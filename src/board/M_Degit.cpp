/*
 * Shows a row or two of segment digits in a widget, drawn into a backing image that painting
 * merely copies to the screen. Setters store state, and those that affect the picture at once go
 * through DrawDegit, which turns the value into text by the zero, fill and shift rules, has
 * paintSurface draw it, and then tells assistive technology of a changed reading. paintSurface
 * remembers what the image holds and skips equal requests, so whatever replaces the image must
 * also reset that memory. The fill, zero and shift setters do not redraw; their effect shows with
 * the next DrawDegit.
 */
#include "board/M_Degit.h"

#include "board/DegitAccessible.h"
#include "board/DegitText.h"
#include "board/DigitSettingsDialog.h"
#include "platform/AccessibleEvents.h"
#include "platform/ColorRef.h"
#include "platform/OsInfo.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// These serve both as fallbacks of the property constructor and as the values of
// defaultPropertySet, so a map lacking a key loads like a map of defaults. Colours stay plain
// numbers until drawing, where ColorRef::toRgb converts them.
constexpr quint32 DefaultBaseForeColor = 0x969696;
constexpr quint32 DefaultDegitForeColor = 0x72D2F8;
constexpr quint32 DefaultBackColor = 0x808080;
constexpr qint16 DefaultKeta = 4;

// A missing key or a value that is no number gives the fallback. A number outside 32 bits is cut
// to its low 32 bits, not clamped as in readShort: -1 becomes 0xFFFFFFFF.
quint32 readColour(const QVariantMap &map, const QString &key, quint32 fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    bool ok = false;
    const qlonglong v = it->toLongLong(&ok);
    return ok ? quint32(v) : fallback;
}

// A stored 16-bit value as it is; only what does not fit 16 bits at all is
// brought into range, since the setters' limits do not apply here.
qint16 readShort(const QVariantMap &map, const QString &key, qint16 fallback)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return fallback;
    bool ok = false;
    const qlonglong v = it->toLongLong(&ok);
    if (!ok)
        return fallback;
    // Clamping comes before the cast because the cast alone would wrap: 40000 is read as 32767,
    // not as -25536.
    return qint16(std::clamp<qlonglong>(
        v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

} // namespace

M_Degit::M_Degit(QWidget *parent)
    : QWidget(parent)
{
    // Spacing and weight follow the system's version and must be known before the first digits are
    // drawn: face() and compactFace() build them in but do not compare them when deciding whether
    // a cached face still fits.
    const OsVersion os = GetOsVersion();
    m_charExtra = DegitText::charExtraFor(os.platformId, os.majorVersion);
    m_bold = DegitText::degitBoldFor(os.platformId, os.majorVersion);
    DegitAccessible::install();
    // Qt then erases nothing before paintEvent, which is sound because the backing image covers
    // the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(M_Degit::sizeHint()); // no subclass exists yet while constructing
    paintSurface(std::nullopt);
}

// Fills the fields directly, so neither the setters' limits nor propertyChanged apply to stored
// values. Just the background is painted here; digits appear with the first DrawDegit.
M_Degit::M_Degit(const QVariantMap &properties, QWidget *parent)
    : M_Degit(parent)
{
    const QVariantMap &p = properties;
    m_base = readColour(p, QStringLiteral("BaseForeColor"), DefaultBaseForeColor);
    m_lit = readColour(p, QStringLiteral("DegitForeColor"), DefaultDegitForeColor);
    m_fill = readShort(p, QStringLiteral("FillZero"), 0);
    m_zero = readShort(p, QStringLiteral("ZeroMode"), 0);
    m_shift = readShort(p, QStringLiteral("Shift"), 0);
    m_keta = readShort(p, QStringLiteral("Keta"), DefaultKeta);
    m_size = readShort(p, QStringLiteral("DegitSize"), 0);
    m_style = readShort(p, QStringLiteral("DegitStyle"), 0);
    m_value = p.value(QStringLiteral("Value"), QVariant::fromValue<qint16>(0));
    m_userSet = p.value(QStringLiteral("UserSet"), true).toBool();
    m_back = readColour(p, QStringLiteral("BackColor"), DefaultBackColor);
    paintSurface(std::nullopt);
}

// The same keys that the property constructor reads. A QVariantMap sorts by key, so this list is
// what keeps them in this order.
QStringList M_Degit::propertyNames()
{
    return {QStringLiteral("BaseForeColor"), QStringLiteral("DegitForeColor"),
        QStringLiteral("FillZero"), QStringLiteral("ZeroMode"), QStringLiteral("Shift"),
        QStringLiteral("Keta"), QStringLiteral("DegitSize"), QStringLiteral("DegitStyle"),
        QStringLiteral("Value"), QStringLiteral("UserSet"), QStringLiteral("BackColor")};
}

QVariantMap M_Degit::defaultPropertySet()
{
    return {{QStringLiteral("BaseForeColor"), DefaultBaseForeColor},
        {QStringLiteral("DegitForeColor"), DefaultDegitForeColor},
        {QStringLiteral("FillZero"), QVariant::fromValue<qint16>(0)},
        {QStringLiteral("ZeroMode"), QVariant::fromValue<qint16>(0)},
        {QStringLiteral("Shift"), QVariant::fromValue<qint16>(0)},
        {QStringLiteral("Keta"), QVariant::fromValue<qint16>(DefaultKeta)},
        {QStringLiteral("DegitSize"), QVariant::fromValue<qint16>(0)},
        {QStringLiteral("DegitStyle"), QVariant::fromValue<qint16>(0)},
        {QStringLiteral("Value"), QVariant::fromValue<qint16>(0)},
        {QStringLiteral("UserSet"), true}, {QStringLiteral("BackColor"), DefaultBackColor}};
}

// Feeding this map to the property constructor restores these fields. The second value, the fare
// layout, the captions and the dark description are not part of it.
QVariantMap M_Degit::propertySet() const
{
    return {{QStringLiteral("BaseForeColor"), m_base}, {QStringLiteral("DegitForeColor"), m_lit},
        {QStringLiteral("FillZero"), QVariant::fromValue(m_fill)},
        {QStringLiteral("ZeroMode"), QVariant::fromValue(m_zero)},
        {QStringLiteral("Shift"), QVariant::fromValue(m_shift)},
        {QStringLiteral("Keta"), QVariant::fromValue(m_keta)},
        {QStringLiteral("DegitSize"), QVariant::fromValue(m_size)},
        {QStringLiteral("DegitStyle"), QVariant::fromValue(m_style)},
        {QStringLiteral("Value"), m_value}, {QStringLiteral("UserSet"), m_userSet},
        {QStringLiteral("BackColor"), m_back}};
}

// Setters call this last, so a listener that reads the box back finds the new state.
void M_Degit::changed(const char *name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

void M_Degit::setBaseForeColor(quint32 c)
{
    m_base = c;
    DrawDegit(m_value, m_base, m_lit);
    changed("BaseForeColor");
}

void M_Degit::setDegitForeColor(quint32 c)
{
    m_lit = c;
    DrawDegit(m_value, m_base, m_lit);
    changed("DegitForeColor");
}

void M_Degit::setBackColor(quint32 c)
{
    m_back = c;
    paintSurface(std::nullopt);
    DrawDegit(m_value, m_base, m_lit);
    changed("BackColor");
}

// All three fields are set before the first signal, so no listener sees a mixture of old and new
// colours.
void M_Degit::setColours(quint32 back, quint32 baseFore, quint32 degitFore)
{
    m_back = back;
    m_base = baseFore;
    m_lit = degitFore;
    // A repaint fills the background before it draws, so one does for three.
    DrawDegit(m_value, m_base, m_lit);
    changed("BackColor");
    changed("BaseForeColor");
    changed("DegitForeColor");
}

// The limit depends on the Keta in force at the call, as it does in setShift, so Keta has to be
// set before either of them.
void M_Degit::setFillZero(qint16 v)
{
    m_fill = DegitText::limitFillZero(v, m_keta);
    changed("FillZero");
}

void M_Degit::setZeroMode(qint16 v)
{
    m_zero = DegitText::limitZeroMode(v);
    changed("ZeroMode");
}

void M_Degit::setShift(qint16 v)
{
    m_shift = DegitText::limitShift(v, m_keta);
    changed("Shift");
}

void M_Degit::setKeta(qint16 v)
{
    m_keta = DegitText::limitKeta(v);
    // The resize comes first because DrawDegit aligns the digits to the widget's width; size()
    // changes at once even while the box is hidden.
    applySize();
    DrawDegit(m_value, m_base, m_lit);
    changed("Keta");
}

void M_Degit::setDegitSize(qint16 v)
{
    m_size = DegitText::limitDegitSize(v);
    applySize();
    DrawDegit(m_value, m_base, m_lit);
    changed("DegitSize");
}

void M_Degit::setDegitStyle(qint16 v)
{
    m_style = v;
    DrawDegit(m_value, m_base, m_lit);
    changed("DegitStyle");
}

void M_Degit::setValue(const QVariant &v)
{
    m_value = v;
    DrawDegit(m_value, m_base, m_lit);
    changed("Value");
}

// Stores both values before the one redraw, so the old second value is never drawn beside the new
// first one. An invalid second value means that there is no second fare; setValue leaves the
// second as it was.
void M_Degit::setValues(const QVariant &first, const QVariant &second)
{
    m_value = first;
    m_value2 = second;
    DrawDegit(m_value, m_base, m_lit);
    changed("Value");
}

void M_Degit::setFareLayout(const FareDisplay::Layout &layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    DrawDegit(m_value, m_base, m_lit);
}

void M_Degit::setSecondInFront(bool second)
{
    if (second == m_secondInFront)
        return;
    m_secondInFront = second;
    DrawDegit(m_value, m_base, m_lit);
}

// Needs no redraw: the captions are used in spokenFares, not in the picture.
void M_Degit::setFareCaptions(const QString &first, const QString &second)
{
    m_caption1 = first;
    m_caption2 = second;
}

// Gives an empty text unless both captions are set and digits have been drawn. With captions A and
// B and visible digits 210 and 206 the result is " A 210 円 B 206 円".
QString M_Degit::spokenFares() const
{
    if (m_caption1.isEmpty() || m_caption2.isEmpty() || !m_drawn)
        return {};
    auto spoken = [this](const QString &text) {
        const QString lit = SegmentFace::visibleText(text, m_style);
        return lit.isEmpty() ? m_darkDescription : lit + QStringLiteral(" 円");
    };
    // Both fares whichever is in front, so that a listener never waits for a turn.
    const QString first = DegitText::displayText(m_value, m_zero, m_fill, m_shift, shownKeta());
    const QString second = m_value2.isValid()
        ? DegitText::displayText(m_value2, m_zero, m_fill, m_shift, shownKeta())
        : QString();
    // The first fare is spoken even when dark, by the dark description, while a dark second fare
    // is left out with its caption.
    QString text = QStringLiteral(" %1 %2").arg(m_caption1, spoken(first));
    if (!SegmentFace::visibleText(second, m_style).isEmpty())
        text += QStringLiteral(" %1 %2").arg(m_caption2, spoken(second));
    return text;
}

void M_Degit::setUserSet(bool v)
{
    m_userSet = v;
    changed("UserSet");
}

void M_Degit::ResetDegit(bool nMode)
{
    // The three rules are set to 0 for the test text so that they do not alter it, and are put
    // back afterwards. The value itself is not put back: the box keeps the eights or the blank as
    // its value.
    const qint16 shift = m_shift, zeroMode = m_zero, fillZero = m_fill;
    setShift(0);
    setZeroMode(0);
    setFillZero(0);
    // Three shown digits give "888". The floor of 0 keeps a negative digit count from the QString
    // constructor.
    const QVariant all = nMode ? QString(std::max<int>(shownKeta(), 0), QLatin1Char('8')) : QString();
    // A box of two fares lights or blanks both.
    if (m_value2.isValid() || m_layout.twoRows)
        setValues(all, all);
    else
        setValue(all);
    // These setters do not redraw, so the test picture stays although the rules are back in force.
    setShift(shift);
    setZeroMode(zeroMode);
    setFillZero(fillZero);
}

int M_Degit::ShowSetDlg()
{
    qint16 zeroMode = m_zero, shift = m_shift, fillZero = m_fill;
    const int result = Call_dlg100(this, m_keta, zeroMode, shift, fillZero);
    // Whatever the dialog leaves is taken as it is, whether confirmed or not.
    m_zero = zeroMode;
    // Assigned past the setters, so neither their limits nor propertyChanged take part; a caller
    // that must react has the returned result to go by.
    m_shift = shift;
    m_fill = fillZero;
    DrawDegit(m_value, m_base, m_lit);
    return result;
}

// Width is one cell per digit of Keta, at least one: cells 20 wide with Keta 3 give 60. It uses
// m_keta rather than shownKeta(), so the four-digit display does not widen the box.
QSize M_Degit::sizeHint() const
{
    const SegmentFace::SizeClass sc = SegmentFace::sizeClass(m_size);
    return {sc.cellWidth * std::max<int>(m_keta, 1), sc.height};
}

void M_Degit::applySize()
{
    resize(M_Degit::sizeHint()); // no subclass exists yet while constructing
}

// Keeps one face and rebuilds it when style, size or scale differ. The scale is the image's, not
// the widget's, because the image is what gets drawn on. A rebuild ends the old face, so the
// reference must not be kept across calls.
const SegmentFace &M_Degit::face()
{
    const qreal dpr = m_image.devicePixelRatio();
    if (!m_face || m_face->style() != m_style || m_face->size() != m_size || m_face->scale() != dpr)
        m_face.emplace(m_style, m_size, m_bold, m_charExtra, dpr);
    return *m_face;
}

const SegmentFace &M_Degit::compactFace()
{
    // The smallest size class: four digits, or two rows, within a box made
    // for three digits in one row.
    constexpr qint16 compactSize = 3;
    const qreal dpr = m_image.devicePixelRatio();
    // Size is not compared because it is constant here.
    if (!m_compactFace || m_compactFace->style() != m_style || m_compactFace->scale() != dpr)
        m_compactFace.emplace(m_style, compactSize, m_bold, m_charExtra, dpr);
    return *m_compactFace;
}

void M_Degit::DrawDegit(const QVariant &value, quint32 unlit, quint32 lit)
{
    Drawn drawn;
    const qint16 keta = shownKeta();
    // The second fare takes the single row when it is in front and exists; without one the first
    // stays, so a turn never blanks the box.
    const bool second = !m_layout.twoRows && m_secondInFront && m_value2.isValid();
    drawn.text
        = DegitText::displayText(second ? m_value2 : value, m_zero, m_fill, m_shift, keta);
    // With two rows text2 is set even when there is no second fare, because paintSurface chooses
    // the two-row placing by its presence. An empty one leaves the lower row with its unlit eights
    // alone.
    if (m_layout.twoRows)
        drawn.text2 = m_value2.isValid()
            ? DegitText::displayText(m_value2, m_zero, m_fill, m_shift, keta)
            : QString();
    drawn.compact = m_layout.fourDigits || m_layout.twoRows;
    drawn.unlit = unlit;
    drawn.lit = lit;
    paintSurface(drawn);

    m_displayText = drawn.text;
    m_drawn = std::move(drawn);
    // What a listener hears: the lit characters, or the owner's word for a
    // dark box.
    const QString litText = SegmentFace::visibleText(m_displayText, m_style);
    // Comes after m_displayText and m_drawn are updated, since a listener may query the box while
    // handling the event.
    announceValue(litText.isEmpty() ? m_darkDescription : litText);
}

void M_Degit::setDarkDescription(const QString &text)
{
    // Must be worked out before the description is overwritten. A box last announced as dark is
    // announced again with the new word; one showing digits stays silent.
    const bool dark = m_accessibleValue == m_darkDescription;
    m_darkDescription = text;
    if (dark && m_drawn)
        announceValue(text);
}

// Surrounding blanks are dropped first, so "  210" gives 210. Text that is no whole number, such
// as the dark description, gives an invalid variant, and announceValue then sends the text
// instead.
QVariant M_Degit::accessibleNumber() const
{
    bool ok = false;
    const qlonglong number = m_accessibleValue.trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant();
}

void M_Degit::announceValue(const QString &value)
{
    // Repaints of the same characters, as colour and size changes make, and
    // the many boxes a refresh repaints unchanged, stay silent.
    if (value == m_accessibleValue)
        return;
    // Stored before the event is built because accessibleNumber() reads it.
    m_accessibleValue = value;
    const QVariant number = accessibleNumber();
    QAccessibleValueChangeEvent event(this, number.isValid() ? number : QVariant(value));
    AccessibleEvents::send(event);
}

// Without a Drawn it paints the background alone. The image is kept in device pixels: a box of 60
// x 40 at ratio 1.5 has an image of 90 x 60.
void M_Degit::paintSurface(const std::optional<Drawn> &drawn)
{
    const qreal dpr = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * dpr).toSize();
    if (m_image.size() != deviceSize || m_image.devicePixelRatio() != dpr) {
        m_image = QImage(deviceSize, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(dpr);
        // A fresh QImage holds undefined pixels, so the remembered surface must go, or an equal
        // request would return below without filling it.
        m_surface.reset();
    }
    Surface surface {m_back, m_style, m_size, drawn};
    if (m_surface == surface)
        return;
    m_image.fill(ColorRef::toRgb(m_back));
    if (drawn && !drawn->compact) {
        drawRow(face(), -1, drawn->text, *drawn);
    } else if (drawn) {
        // The compact row's own height places it: in a box 40 high with rows 16 high, the lower of
        // two rows starts at 24, and a single row at (40 - 16) / 2 - 1 = 11.
        const SegmentFace &f = compactFace();
        const int rowHeight = SegmentFace::sizeClass(f.size()).height;
        if (drawn->text2) {
            // Two rows share the box's height, the upper at its top and the
            // lower at its bottom.
            drawRow(f, -2, drawn->text, *drawn);
            drawRow(f, height() - rowHeight, *drawn->text2, *drawn);
        } else {
            drawRow(f, (height() - rowHeight) / 2 - 1, drawn->text, *drawn);
        }
    }
    m_surface = std::move(surface);
    update();
}

void M_Degit::drawRow(const SegmentFace &f, int y, const QString &text, const Drawn &drawn)
{
    const int surfaceWidth = width();
    // The pitch of one digit bounds the count of eights: width 60 and pitch 20 allow at most 60 /
    // 20 + 1 = 4, however large the digit count. A pitch below 1 counts as 1, which avoids
    // dividing by zero.
    const int step = f.advance() + f.charExtra();
    // Positions past the right edge would draw nothing.
    const int eights = std::clamp<int>(shownKeta(), 0, surfaceWidth / std::max(step, 1) + 1);
    // The unlit eights go first so that the lit characters cover them.
    f.drawText(m_image, 0, y, QString(eights, QLatin1Char('8')), ColorRef::toRgb(drawn.unlit));
    // Right-aligned: text 40 wide in a box 60 wide starts at 20. Text wider than the box starts at
    // a negative x and loses its leading characters, not its last ones.
    f.drawText(m_image, surfaceWidth - f.textWidth(text), y, text, ColorRef::toRgb(drawn.lit));
}

// A redraw from here calls update() and so asks for one more paint, which finds the ratios equal
// and just copies the image.
void M_Degit::paintEvent(QPaintEvent *)
{
    // Moved to a screen of another pixel ratio: draw the same picture anew
    // there rather than scale it.
    if (m_image.devicePixelRatio() != devicePixelRatioF())
        paintSurface(m_drawn);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_image);
}

void M_Degit::resizeEvent(QResizeEvent *)
{
    // The backing image keeps what it holds; new area shows the background
    // until the next repaint.
    const qreal dpr = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * dpr).toSize();
    // A box placed before it was first shown gets that size as a resize
    // when it shows; its image already has that size and keeps its picture.
    if (m_image.size() == deviceSize && m_image.devicePixelRatio() == dpr)
        return;
    // Keeps the old pixels alive while m_image is replaced, so they can be copied back at the
    // top-left.
    const QImage old = m_image;
    m_image = QImage(deviceSize, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(ColorRef::toRgb(m_back));
    // Without this, drawing the same text again would be skipped as unchanged, leaving digits
    // aligned to the old width.
    m_surface.reset();
    if (!old.isNull() && old.devicePixelRatio() == dpr) {
        QPainter painter(&m_image);
        painter.drawImage(QPoint(0, 0), old);
    }
}

void M_Degit::mousePressEvent(QMouseEvent *event)
{
    // A press on a box is the box's, so that it never reaches the window
    // under it (which would start dragging the board).
    event->accept();
}

// The box just reports the double-click; it does not open the settings dialog itself, which is
// ShowSetDlg's part.
void M_Degit::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit DblClick();
}
