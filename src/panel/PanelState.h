#pragma once

#include <QString>
#include <QStringList>

// What the board and the panel show at one moment, as a caller outside the
// panel sees it: enough to tell what an action did without reading widgets.
struct PanelState
{
    QString route; // the route number as entered; empty before any route
    int section = 0; // the starting section of the route in force
    int stop = 0; // the stop shown, from 1; 0 before a route is set
    int stopCount = 0; // the stops of the route in force
    QString stopName; // what the stop-name display shows; empty when cleared
    QStringList fares; // what each fare box of the page in front shows, box 1 first
    int page = 0; // the page in front, from 0
    int pageCount = 1;
    QString model; // the board model's key
    bool pagesOn = false; // the pages turn when a route needs them
    bool routeSet = false; // a route is in force: the stepping keys work
    bool lateNight = false; // the late-night fare
    bool cleared = false; // the display is cleared
    int backlight = 0; // 0 OFF, 1 ON1, 2 ON2
    bool announcements = false; // the announcement buttons can be used
    int announcementCount = 0; // the entries of the route's announcement list
    int announcementNumber = 0; // the entry the list is on, from 1; 0 before the first
    QString announcement; // that entry's text as shown, without its ruby readings
    bool speaking = false; // an entry said by the buttons is still being spoken
    bool recording = false;
    QString fareDisplay = QStringLiteral("cash"); // the fares the boxes show, by key
    QString fareRows = QStringLiteral("two"); // how two fares show, by key
    bool fourDigits = false;

    bool operator==(const PanelState &) const = default;
};
