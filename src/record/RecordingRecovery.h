#pragma once

#include <QString>
#include <QStringList>

// What a live recording leaves when the program is killed mid-recording:
// the hidden file the muxer was writing, which no other start would show.
// At the next start such a file, when no running program still holds it,
// takes a visible name of its own, so that the part recorded plays.
namespace RecordingRecovery {

// Whether `fileName` is the hidden file a live recording writes into:
// ".KirevoVoz4-….webm.XXXXXX".
bool isLeftoverName(const QString &fileName);

struct Result
{
    QStringList kept;    // the visible names the parts took
    QStringList failed;  // "file: reason" for those that could not be kept
};

// Looks through `folder` for leftovers of this user's that no process holds
// locked; each part that holds anything takes a free visible name, and an
// empty one is removed. A file in use, or of another user, is left alone.
// Reads and renames only, so that it may run off the GUI thread.
Result recover(const QString &folder);

} // namespace RecordingRecovery
