/*
 * Sees the application's events before the widgets do and, on a plain F1 press, hands the window
 * it belongs to to the callback given at construction. That press is then swallowed; other events
 * go on untouched.
 */
#include "help/HelpKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

HelpKey::HelpKey(Open open, QObject *parent)
    : QObject(parent)
    , m_open(std::move(open))
{
    qApp->installEventFilter(this);
}

HelpKey::~HelpKey()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QWidget *HelpKey::windowOf(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    // A submenu's parent is itself a popup, so the climb repeats until a window is no popup or has
    // no parent.
    while (window && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return false;
    QWidget *window = windowOf(static_cast<QWidget *>(watched));
    if (!window)
        return false;
    m_open(window);
    return true;
}
