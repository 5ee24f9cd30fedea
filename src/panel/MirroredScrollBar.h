#pragma once

#include <QScrollBar>
#include <QStyle>
#include <QTimer>

// A horizontal scroll bar drawn mirrored, its largest value at the left, as
// the panel's scroll sliders are. Qt draws the thumb mirrored but still lets
// the arrow buttons and the page areas step the unmirrored way; here each of
// them moves the thumb towards its own side, and the value with it. The keys
// and the thumb's drag already follow the mirrored drawing and stay Qt's.
class MirroredScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit MirroredScrollBar(QWidget *parent = nullptr);

    // Where a part of the bar lies, in its own pixels: the two arrow
    // buttons, the two page areas, the thumb.
    QRect controlRect(QStyle::SubControl control) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStyle::SubControl controlAt(const QPoint &point) const;
    void stepHeld();
    void release();

    // The arrow or page area held down by the left button, and where the
    // pointer is: a held page area steps until the thumb reaches the pointer.
    QStyle::SubControl m_held = QStyle::SC_None;
    QPoint m_pointer;
    QTimer m_repeat;
};
