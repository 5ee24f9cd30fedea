#pragma once

#include <QString>

namespace IniRecords {
struct Settings;
}

class DataIo;
class Form1;
class mdlM_Tape;
class mdlSeiriken;
class mdlSndAPI;

// What the control panel uses of the application around it: the board it
// drives, the modules whose state it shares and the few windows it opens.
class PanelHost
{
public:
    virtual ~PanelHost() = default;

    virtual Form1 &board() = 0;
    virtual DataIo &dataIo() = 0;
    virtual mdlSndAPI &sound() = 0;
    virtual mdlM_Tape &tape() = 0;
    virtual mdlSeiriken &seiriken() = 0;
    // The options' current values, in records 1 to 6.
    virtual const IniRecords::Settings &optionValues() = 0;
    // The options dialog, modal; returns when it is closed.
    virtual void openOptions() = 0;
    // Asks whether to end; false when the user chose to go on.
    virtual bool confirmShutdown() = 0;
    virtual void openRouteList() = 0;
    virtual bool isRecording() const = 0;
    // Starts or stops the live recording; a failure is told in a box.
    // Returns why it failed, or an empty text.
    virtual QString toggleRecording() = 0;
    // Asks where, and saves the board as a picture; the path written or empty.
    virtual QString saveStillImage() = 0;
    // The fare editor on `route` (empty: the route in force), at its first
    // missing fare when asked.
    virtual void openFareEditor(const QString &route = {}, bool toMissing = false) = 0;
};
