/*
 * Carries what a ticket plug-in reports into the widgets of the program. SetPlgin() first asks the
 * library for the information record and gives up before touching a widget if that fails; then it
 * fills the comment, the capability list, the preview size and the company names in turn. The
 * widgets may be null, and each one missing is just skipped.
 */
#include "ticket/PluginBinding.h"

#include "ticket/PlgInfo.h"
#include "ticket/mdlSeiriken.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A null pointer or another kind of widget fails both casts and nothing happens. Plain text is set
// in both cases, so markup in a comment shows as typed.
void setText(QWidget *textBox, const QString &text)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(textBox))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(textBox))
        rich->setPlainText(text);
}

} // namespace

void PluginBinding::Kirevo_SetPlgComment(
    mdlSeiriken &library, const QString &pluginPath, QWidget *textBox)
{
    PlgInfo info;
    if (library.Kirevo_GetPlgInfo(pluginPath, info) == 0)
        return;
    setText(textBox, library.plgComment(pluginPath));
}

void PluginBinding::Kirevo_SetCorpAddList(
    mdlSeiriken &library, const QString &pluginPath, QComboBox *list)
{
    if (list != nullptr)
        list->addItems(library.corpList(pluginPath));
}

qint32 PluginBinding::SetPlgin(mdlSeiriken &library, const QString &pluginPath, QListWidget *List1,
    QWidget *txtPlginComment, QWidget *picSeirikenPrev, QComboBox *Combo1)
{
    if (pluginPath.isEmpty())
        return 0;
    PlgInfo info;
    if (library.Kirevo_GetPlgInfo(pluginPath, info) == 0)
        return 0;
    Kirevo_SetPlgComment(library, pluginPath, txtPlginComment);
    if (List1 != nullptr) {
        List1->clear();
        List1->addItems(info.capabilityLines());
    }
    if (picSeirikenPrev != nullptr)
        picSeirikenPrev->resize(info.width, info.height);
    if (info.companyCount >= 1 && Combo1 != nullptr) {
        // Adding to an empty list selects the first name; the driver chooses.
        const int before = Combo1->currentIndex();
        // On an empty box `before` is -1, and setting it back leaves no company selected.
        Kirevo_SetCorpAddList(library, pluginPath, Combo1);
        Combo1->setCurrentIndex(before);
    }
    return 2;
}
