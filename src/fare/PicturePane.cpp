/*
 * Shows an off-screen image that callers draw into before calling update(); clearing and resizing
 * each replace that image.
 */
#include "fare/PicturePane.h"

#include <QMouseEvent>
#include <QPainter>

PicturePane::PicturePane(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer erases the background, so paintEvent() must cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    clear();
}

void PicturePane::clear()
{
    // A zero-sized QImage is null and cannot be painted on, hence at least 1 x 1.
    m_image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    update();
}

void PicturePane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_image);
}

void PicturePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(Qt::white);
    // Shrinking crops the picture for good.
    QPainter(&grown).drawImage(0, 0, m_image);
    m_image = grown;
}

void PicturePane::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->button());
    QWidget::mousePressEvent(event);
}
