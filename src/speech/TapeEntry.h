#pragma once

#include <QString>
#include <QtGlobal>

// One announcement: the text spoken, whether leaving the entry moves the
// fares along (StepFlag 1), and which pre-announcement sound goes first
// (SoundFlag 1 to 3).
struct TapeEntry
{
    QString Text;
    qint16 StepFlag = 0;
    qint16 SoundFlag = 0;

    bool operator==(const TapeEntry &) const = default;
};
