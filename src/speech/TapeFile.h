#pragma once

#include "speech/TapeEntry.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// The announcement file of a route: Shift-JIS text, one announcement per
// line, each line the text (in double quotes when it holds a comma), the
// step flag and the sound flag, separated by commas.
namespace TapeFile {

// Larger files are refused as damaged: a route's announcements are a few
// kilobytes, and the board must never stall reading something else.
constexpr qsizetype MaxFileBytes = 1024 * 1024;

struct Result
{
    // Lines in the file; every line is one entry, a blank one included.
    qsizetype lineCount = 0;
    // The entries read, in order; on an error, those before the bad line.
    QList<TapeEntry> entries;
    // Empty when the whole file was read.
    QString error;
    // 1-based line of the error; 0 when the error concerns the whole file.
    qsizetype errorLine = 0;

    bool ok() const { return error.isEmpty(); }
};

// Counts lines the way the reader splits them: CR LF, LF and CR each end
// a line, and a last line without an end still counts.
qsizetype countLines(QByteArrayView bytes);

// Reads a whole file. A UTF-8 byte order mark makes the file read as
// UTF-8, for files saved by editors that add one.
Result read(QByteArrayView bytes);

// Reads one line (without its end). Fewer than three items give 0 for the
// missing flags; items after the third are ignored. On error, returns
// false and sets error.
bool parseLine(QByteArrayView line, bool utf8, TapeEntry &entry, QString &error);

// The file name of a route's announcements.
QString fileName(const QString &route);

// The file of a route in a folder: the exact name, else a name that
// differs from it only in case (the first in name order). Empty when
// there is none.
QString findFile(const QString &folder, const QString &route);

} // namespace TapeFile
