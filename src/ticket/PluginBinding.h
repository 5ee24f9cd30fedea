#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;
class mdlSeiriken;

// The window side of the ticket plug-in: the library calls that write into
// controls, and the options dialog's loading of a plug-in, which fills the
// property list and the comment there and sizes the control panel's
// preview and fills its company list.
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

    // The plug-in picker's steps once a file was chosen: the company list is
    // emptied, the plug-in loaded, and its path kept, or the load error shown
    // and the previous path kept. Returns true when the plug-in was loaded.
    static bool pluginChosen(mdlSeiriken &library, const QString &pluginPath, QWidget *owner,
        QLineEdit *txtSeiriPlgDir, QListWidget *List1, QWidget *txtPlginComment,
        QWidget *picSeirikenPrev, QComboBox *Combo1);

    // The clear button: no plug-in, no properties, no comment. The preview's
    // size and the company list stay.
    static void clearPlugin(
        QLineEdit *txtSeiriPlgDir, QListWidget *List1, QWidget *txtPlginComment);

    static QString loadErrorText()
    {
        return QStringLiteral("指定したファイルはプラグインでないか、内容が不正です");
    }
    static QString loadErrorTitle() { return QStringLiteral("プラグインロードエラー"); }
};
