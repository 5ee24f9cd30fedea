#include "platform/YieldGate.h"

#include <QCoreApplication>
#include <QScopeGuard>

YieldGate::YieldGate(std::function<bool(const QObject *)> guards, QObject *parent)
    : QObject(parent)
    , m_guards(std::move(guards))
{
    // Input reaches a widget through the application's dispatch; only a
    // filter there sees it before any handler does.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

YieldGate::~YieldGate()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool YieldGate::isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return true;
    default: return false;
    }
}

void YieldGate::run(std::function<void()> handler)
{
    if (m_depth > 0) {
        m_waiting.push_back({nullptr, nullptr, std::move(handler)});
        return;
    }
    {
        ++m_depth;
        const auto leave = qScopeGuard([this] { --m_depth; });
        handler();
    }
    drain();
}

void YieldGate::drain()
{
    // What a replayed handler lets wait joins the end of this same queue,
    // so one loop here runs everything, never one drain inside another.
    if (m_draining)
        return;
    m_draining = true;
    const auto done = qScopeGuard([this] { m_draining = false; });
    while (!m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (next.call)
            run(std::move(next.call));
        else if (next.receiver)
            QCoreApplication::sendEvent(next.receiver, next.event.get());
    }
}

bool YieldGate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_depth == 0 || !isInput(event->type()) || !m_guards(watched))
        return false;
    m_waiting.push_back({watched, std::unique_ptr<QEvent>(event->clone()), {}});
    return true;
}
