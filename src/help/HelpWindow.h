#pragma once

#include "help/HelpTopics.h"

#include <QWidget>

class QListWidget;
class QTextBrowser;
class QUrl;

// The help: the documents shipped with the program, shown inside it, with
// the key table and "バージョン情報". Links between the documents open here;
// a link out of the program opens the system's browser, and only when clicked.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows a document at a heading and brings the window to the front.
    void showPlace(const HelpTopics::Place &place);
    void showAbout();

    QTextBrowser *browser() const { return m_browser; }
    // The document shown ("about" for バージョン情報) and the heading's anchor.
    HelpTopics::Place shown() const { return m_shown; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load(const HelpTopics::Place &place);
    void followLink(const QUrl &link);
    void scrollToAnchor(const QString &anchor);
    void raiseWindow();

    QListWidget *m_contents = nullptr;
    QTextBrowser *m_browser = nullptr;
    HelpTopics::Place m_shown;
};
