/*
 * A small window that shows advice about a long route and offers two remedies and a close button.
 * showAdvice fills in the text, sizes the window, places it near the panel and shows it without
 * activating it. The window changes nothing itself: a remedy button hides it and emits a signal,
 * and the receiver does the work. One window can serve many routes, since each call replaces the
 * text and the model name.
 */
#include "panel/LongRouteNotice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

LongRouteNotice::LongRouteNotice(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("LongRouteNotice"));
    setWindowTitle(QStringLiteral("お知らせ"));
    // Shown while the driver works the panel: the panel keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowModality(Qt::NonModal);

    message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    // The text is shown as it stands, so characters such as < in it are not taken for markup.
    message->setTextFormat(Qt::PlainText);
    message->setMinimumWidth(360);

    cmdModel = new QPushButton(this);
    cmdModel->setObjectName(QStringLiteral("cmdModel"));
    cmdPages = new QPushButton(QStringLiteral("ページ切り替えを入れる(&P)"), this);
    cmdPages->setObjectName(QStringLiteral("cmdPages"));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton *b : {cmdModel, cmdPages, cmdClose})
        b->setAutoDefault(false);

    connect(cmdModel, &QPushButton::clicked, this, [this] {
        // Hidden first, so the notice is already gone while the connected slots run.
        hide();
        emit modelChosen();
    });
    connect(cmdPages, &QPushButton::clicked, this, [this] {
        hide();
        emit pagesChosen();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdModel);
    buttons->addWidget(cmdPages);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(buttons);
}

void LongRouteNotice::showAdvice(const QString &text, const QString &modelName)
{
    message->setText(text);
    setAccessibleDescription(text);
    cmdModel->setText(QStringLiteral("表示器を「%1」にする(&M)").arg(modelName));
    // The placing below uses width() and height(), so the window must take its new size first.
    adjustSize();
    // Above the panel, where the driver looks, inside the screen.
    const QWidget *panel = parentWidget();
    const QScreen *where = panel ? panel->screen() : QGuiApplication::primaryScreen();
    if (where) {
        const QRect area = where->availableGeometry();
        QPoint at = area.center() - QPoint(width() / 2, height() / 2);
        if (panel) {
            // Below the panel when it stands too high for room above it.
            const QRect frame = panel->frameGeometry();
            // Leaves 40 pixels between notice and panel. With the panel's top at 500 and a height
            // of 200, the notice starts at 260; with the top at 100 it would start at -140, above
            // a screen area that begins at 0, and goes below the panel instead.
            at = frame.topLeft() - QPoint(0, height() + 40);
            if (at.y() < area.top())
                at.setY(frame.bottom() + 40);
        }
        // std::clamp needs an upper limit no smaller than the lower one. The inner std::max
        // ensures that when the notice is larger than the screen area, and the notice then starts
        // at the left or top edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
        move(at);
    }
    show();
    raise();
}

QString LongRouteNotice::text() const
{
    return message->text();
}

void LongRouteNotice::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Escape by itself, so it is handled here. It works only
    // while the notice has the keyboard, for example after a click on it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
