/*
 * Shows the built-in documents in a browser beside a contents list. A choice in the list, a
 * clicked link within the resources and a call to showPlace all end in load, which replaces the
 * text if the document differs, marks its row and scrolls to the heading. The About page is
 * generated text and takes its own path through showAbout. m_shown records what the browser holds,
 * and load trusts it to decide whether the text must be read again, so whatever changes the text
 * must update it.
 */
#include "help/HelpWindow.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

namespace {

// These two stand in the rows' data where a document's path would be, and name no resource. "keys"
// is turned into a place in the README before loading, so it is the README's row that gets marked.
const QString AboutPath = QStringLiteral("about");
const QString KeysPath = QStringLiteral("keys");

// Images and other documents are read from the resources only, so no
// document can make the help reach the network or the disk.
class ResourceBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (name.scheme() == QLatin1String("qrc"))
            return QTextBrowser::loadResource(type, name);
        return {};
    }
};

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("ヘルプ - KirevoVoz4"));
    auto *layout = new QHBoxLayout(this);
    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setAccessibleName(QStringLiteral("目次"));
    for (const HelpTopics::Document &doc : HelpTopics::documents()) {
        auto *item = new QListWidgetItem(doc.title, m_contents);
        item->setData(Qt::UserRole, doc.path);
    }
    auto *keys = new QListWidgetItem(QStringLiteral("キー一覧 / Keys"), m_contents);
    keys->setData(Qt::UserRole, KeysPath);
    auto *about = new QListWidgetItem(QStringLiteral("バージョン情報 / About"), m_contents);
    about->setData(Qt::UserRole, AboutPath);
    m_contents->setMaximumWidth(260);
    layout->addWidget(m_contents);

    m_browser = new ResourceBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setAccessibleName(QStringLiteral("説明"));
    // The browser must not navigate by itself: it would change the page without m_shown or the
    // contents list knowing. Clicks still arrive through anchorClicked, and followLink decides.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    layout->addWidget(m_browser, 1);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_contents, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QString path = item->data(Qt::UserRole).toString();
        if (path == AboutPath)
            showAbout();
        else if (path == KeysPath)
            showPlace(HelpTopics::keyTable());
        else
            showPlace({path, {}});
    });
    resize(900, 640);
}

void HelpWindow::load(const HelpTopics::Place &place)
{
    // For a place in the document already shown, the text stays and only the scrolling below is
    // done.
    if (place.path != m_shown.path) {
        const QString text = HelpTopics::markdown(place.path);
        // Relative links and images resolve against the document's own place.
        m_browser->document()->setBaseUrl(HelpTopics::Place {place.path, {}}.url());
        m_browser->setMarkdown(text.isEmpty()
                ? QStringLiteral("# %1\n\nこの説明書は組み込まれていません (not built in).")
                      .arg(place.path)
                : text);
    }
    m_shown = place;
    for (int i = 0; i < m_contents->count(); ++i) {
        // Rows are found by path, not by number, so their order is free. A document that is linked
        // to but not listed matches none, and the earlier row stays marked.
        if (m_contents->item(i)->data(Qt::UserRole).toString() == place.path) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(i);
        }
    }
    scrollToAnchor(place.anchor);
}

void HelpWindow::showPlace(const HelpTopics::Place &place)
{
    // Shown first, so that the page is laid out at the window's size when
    // the heading is scrolled to the top.
    raiseWindow();
    load(place);
}

void HelpWindow::showAbout()
{
    // The page has no file of its own, so its base is the folder of the documents.
    m_browser->document()->setBaseUrl(QUrl(QStringLiteral("qrc:/help/")));
    m_browser->setMarkdown(HelpTopics::aboutMarkdown());
    // The path differs from any document's, so the next load replaces this text.
    m_shown = {AboutPath, {}};
    for (int i = 0; i < m_contents->count(); ++i) {
        if (m_contents->item(i)->data(Qt::UserRole).toString() == AboutPath) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(i);
        }
    }
    raiseWindow();
}

void HelpWindow::followLink(const QUrl &link)
{
    // From docs/fare-data.md a link ../README.md becomes qrc:/help/README.md, and a bare #fragment
    // keeps the current document's path.
    const QUrl url = m_browser->document()->baseUrl().resolved(link);
    if (url.scheme() == QLatin1String("qrc")) {
        QString path = url.path();
        // Cuts by length, leaving the form the contents rows use: /help/docs/remote.md becomes
        // docs/remote.md.
        path.remove(0, QStringLiteral("/help/").size());
        // The path is empty for a bare #fragment on the About page, whose base is the folder
        // itself; falling back to the shown path makes load scroll there without reading a
        // document.
        load({path.isEmpty() ? m_shown.path : path, url.fragment()});
        return;
    }
    // Out of the program only on the user's own click, and only to a browser.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")
        || url.scheme() == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

void HelpWindow::scrollToAnchor(const QString &anchor)
{
    const int number = anchor.isEmpty() ? 0 : HelpTopics::headingBlock(*m_browser->document(), anchor);
    // An anchor that no heading has gives -1, which is raised to 0: the document opens at its top.
    const QTextBlock block = m_browser->document()->findBlockByNumber(qMax(0, number));
    QTextCursor cursor(block);
    m_browser->setTextCursor(cursor);
    // The heading goes to the top, not merely somewhere on the screen.
    m_browser->verticalScrollBar()->setValue(m_browser->verticalScrollBar()->maximum());
    // Scrolls no further than needed. Coming up from the very end, the view stops as soon as the
    // heading appears at its upper edge; a heading within the last screenful is visible already
    // and stays lower.
    m_browser->ensureCursorVisible();
}

void HelpWindow::raiseWindow()
{
    // Showing alone would leave an already open window behind the others, hence the raise and the
    // activation.
    show();
    raise();
    activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
