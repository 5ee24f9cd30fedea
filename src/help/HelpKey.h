#pragma once

#include <QObject>

#include <functional>

class QWidget;

// F1 in any window of ours opens the help at the part about that window:
// one filter on the application, so that a window made later has it too.
class HelpKey : public QObject
{
    Q_OBJECT
public:
    using Open = std::function<void(QWidget *window)>;
    explicit HelpKey(Open open, QObject *parent = nullptr);
    ~HelpKey() override;

    // The window whose help F1 shows when pressed on this widget: its own
    // window, or for a menu or other popup, the window it belongs to.
    static QWidget *windowOf(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Open m_open;
};
