#pragma once

#include <QImage>
#include <QWidget>

// A white picture box that keeps what is drawn into it, as the ticket
// preview needs: drawing goes into the image, painting only shows it.
class PicturePane : public QWidget
{
    Q_OBJECT
public:
    explicit PicturePane(QWidget *parent = nullptr);

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    void clear();

signals:
    void mousePressed(Qt::MouseButton button);
    // The menu key or Shift+F10 asked for the pane's menu, to open at pos.
    void menuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_image;
};
