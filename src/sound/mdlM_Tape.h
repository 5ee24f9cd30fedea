#pragma once

#include <QString>

class QWidget;

// PLACEHOLDER for the announcement player: the calls exist with their final
// signatures so that route setting, the panel and shutdown make them in the
// right places; none of them speaks yet.
class mdlM_Tape
{
public:
    // Detects the speech engine; without one the announcement buttons stay off.
    bool InitTape();
    void ReleaseTape();
    bool SpeechAvailable() const { return false; }
    void LoadTapeList(const QString &folder, const QString &routeNumber);
    void TapeNext();
    void TapeBack();
    void StopTape();
    void AdjustTape(QWidget *owner);
    int GetTapePos() const { return 0; }
    int GetTapeStepFlag(int position) const;

    QString lastFolder;
    QString lastRoute;
};
