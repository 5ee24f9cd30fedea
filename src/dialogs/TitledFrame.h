#pragma once

#include <QGroupBox>

// A group box that draws its own frame and title with the painter. The
// style's group box frame is a picture, and the first one loaded brings in
// every image-format plug-in before the first window shows; this frame keeps
// that look and geometry, so that what lies inside does not move, without
// loading any image. It stays a group box for layouts, focus and assistive
// technology.
class TitledFrame : public QGroupBox
{
    Q_OBJECT

public:
    explicit TitledFrame(QWidget *parent = nullptr);
    explicit TitledFrame(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFrame(QPainter &painter, const QRect &outline) const;
};
