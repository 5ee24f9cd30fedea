#pragma once

#include <QString>

class QComboBox;
class QListWidget;
class QWidget;
class mdlSeiriken;

// The window side of the ticket plug-in: the library calls that write into
// controls, and the loading of a plug-in, which fills the options dialog's
// property list and comment and sizes the control panel's preview and
// fills its company list.
class PluginBinding
{
public:
    // Writes the plug-in's comment into a multi-line text box
    // (QPlainTextEdit or QTextEdit).
    static void Kirevo_SetPlgComment(
        mdlSeiriken &library, const QString &pluginPath, QWidget *textBox);
    // Adds the plug-in's company names to a list.
    static void Kirevo_SetCorpAddList(
        mdlSeiriken &library, const QString &pluginPath, QComboBox *list);

    // Loads a plug-in into the controls; returns 2 when loaded, 0 when
    // nothing was loaded, and then nothing on screen has changed.
    static qint32 SetPlgin(mdlSeiriken &library, const QString &pluginPath, QListWidget *List1,
        QWidget *txtPlginComment, QWidget *picSeirikenPrev, QComboBox *Combo1);
};
