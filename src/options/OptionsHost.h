#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class QWidget;
class mdlSeiriken;

// What the options dialog uses of the application around it: the panel it
// is shown over and what the panel offers it, the ticket library, the
// colour picker's custom colours and the windows it can open.
class OptionsHost
{
public:
    virtual ~OptionsHost() = default;

    // The window the dialog is kept above.
    virtual QWidget *panelWindow() = 0;
    // The ticket plug-in chosen: the panel's preview takes its size and its
    // company list the plug-in's names; `fresh` empties that list first.
    // Returns whether the plug-in loaded.
    virtual bool takeTicketPlugin(const QString &pluginPath, bool fresh) = 0;
    // The picture of the backlight state in force, after the panel options changed.
    virtual void showBacklightPicture() = 0;
    virtual mdlSeiriken &seiriken() = 0;
    // The colour picker's custom colours, kept in the settings file.
    virtual std::array<quint32, 17> &customColours() = 0;
    // The display options pushed to the board and the panel.
    virtual void applyDisplayOptions() = 0;
    virtual void openGtfsImport() = 0;
};
