#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTextDocument;

// The documents shipped inside the program and where in them each of our
// windows is described. Documents are Markdown, Japanese first and English
// after; a place in one is a heading, named as links between the documents
// name it (the heading's text in lower case, blanks as hyphens, marks left out).
namespace HelpTopics {

struct Document
{
    QString title; // as the help's contents list shows it
    QString path; // inside the resources, e.g. docs/fare-data.md
};

struct Place
{
    QString path;
    QString anchor; // empty: the document's top

    QUrl url() const;
    bool operator==(const Place &) const = default;
};

// The documents in the order the contents list shows them.
QList<Document> documents();

// The part about a window, from its class names (the most derived first)
// and its object name; the README's top for a window of no known kind.
Place placeFor(const QStringList &classNames, const QString &objectName = {});

// The table of the panel's and the views' keys.
Place keyTable();

// The anchor a heading gets.
QString anchorOf(const QString &heading);

// The block number of the heading with this anchor; -1 when none has it.
int headingBlock(const QTextDocument &document, const QString &anchor);

// A document's Markdown text from the resources; empty when it is not there.
QString markdown(const QString &path);

// "バージョン情報": the version, the licences of what the program uses, and
// where its documents are, as Markdown.
QString aboutMarkdown();

} // namespace HelpTopics
