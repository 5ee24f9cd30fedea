#include "panel/PicturePane.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PicturePane::PicturePane(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focusable, so that the keyboard can reach the pane's menu as the
    // right button does.
    setFocusPolicy(Qt::StrongFocus);
    clear();
}

void PicturePane::clear()
{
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
    QPainter(&grown).drawImage(0, 0, m_image);
    m_image = grown;
}

void PicturePane::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->button());
    QWidget::mousePressEvent(event);
}

void PicturePane::contextMenuEvent(QContextMenuEvent *event)
{
    // The right press has opened the menu already; only the keyboard's
    // request is left to answer here.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->ignore();
        return;
    }
    event->accept();
    emit menuRequested(mapToGlobal(rect().center()));
}

void PicturePane::keyPressEvent(QKeyEvent *event)
{
    // The window system turns the menu key into a menu request; Shift+F10,
    // the other usual key for it, arrives as a plain key.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        emit menuRequested(mapToGlobal(rect().center()));
        return;
    }
    QWidget::keyPressEvent(event);
}
