/*
 * Stands in for playback: initialisation reports failure, loading only remembers its two
 * arguments, and the step flag is 0 throughout.
 */
#include "sound/mdlM_Tape.h"

bool mdlM_Tape::InitTape()
{
    return false;
}

void mdlM_Tape::ReleaseTape() { }

void mdlM_Tape::LoadTapeList(const QString &folder, const QString &routeNumber)
{
    lastFolder = folder;
    lastRoute = routeNumber;
}

void mdlM_Tape::TapeNext() { }
void mdlM_Tape::TapeBack() { }
void mdlM_Tape::StopTape() { }
void mdlM_Tape::AdjustTape(QWidget *) { }

int mdlM_Tape::GetTapeStepFlag(int) const
{
    return 0;
}
