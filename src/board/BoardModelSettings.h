#pragma once

#include "board/BoardModel.h"
#include "board/FareDisplay.h"
#include "board/PageTurner.h"
#include "faredata/FareKinds.h"

#include <QString>

class QSettings;

// The board model and its pages as the user left them. It is our own state,
// kept in the user's configuration folder, never in the settings file,
// whose layout is fixed.
struct BoardModelSettings
{
    BoardModel::Id model = BoardModel::Id::Standard32;
    // Off by default, so that the standard board shows what it always showed.
    bool pages = false;
    int pageSeconds = PageTurner::DefaultSeconds;
    // The rules that give the IC and child fares a route has no file of;
    // both off by default, so that a route shows only what its data holds.
    FareKinds::Rules fareRules;
    // The fares the boxes show and how; cash alone and three digits by
    // default, the board as it always was.
    FareDisplay::Choice fares = FareDisplay::Choice::CashOnly;
    FareDisplay::Rows fareRows = FareDisplay::Rows::Two;
    bool fourDigits = false;

    bool operator==(const BoardModelSettings &) const = default;

    // The file in the user's configuration folder, or the one a test set.
    static QString filePath();
    static void setFileOverride(const QString &path);
    // What the file holds; a missing file, or a value out of range, gives
    // the default of that value.
    static BoardModelSettings load();
    // Writes the whole state; false when the file could not be written.
    bool save() const;

    // The fare rules alone, for a tool or a window that needs no more; saving
    // them keeps the rest of the file as it is.
    static FareKinds::Rules loadFareRules();
    static bool saveFareRules(const FareKinds::Rules &rules);

    static BoardModelSettings read(const QSettings &settings);
    void write(QSettings &settings) const;
};
