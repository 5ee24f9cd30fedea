#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

// Keeps the handlers of some windows from running inside one another.
// While a handler runs through the gate, the input meant for those windows
// (keys, shortcuts, mouse, wheel) and every further handler call wait in
// one queue, whatever event loop the handler yields to: a yield, or a
// message box it shows. When it returns they run in the order they came,
// one after the other, so that a flood of input keeps the stack flat and
// loses nothing.
class YieldGate : public QObject
{
    Q_OBJECT
public:
    // `guards` says whether an event's receiver belongs to the windows kept.
    explicit YieldGate(std::function<bool(const QObject *)> guards, QObject *parent = nullptr);
    ~YieldGate() override;

    // Runs `handler` now when no handler is running; otherwise it waits
    // behind what is already waiting.
    void run(std::function<void()> handler);

    bool isBusy() const { return m_depth > 0; }
    std::size_t waitingCount() const { return m_waiting.size(); }

    // The events that wait while a handler runs.
    static bool isInput(QEvent::Type type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        std::function<void()> call;
    };

    void drain();

    std::function<bool(const QObject *)> m_guards;
    std::deque<Waiting> m_waiting;
    int m_depth = 0;
    bool m_draining = false;
};
