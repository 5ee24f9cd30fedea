#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QString>

class QDateTime;
class QImage;

// The board saved as a still picture: what is written and where it is
// suggested. The dialog that asks is StillImageDialog::saveBoard.
namespace BoardStill {

// The picture as PNG bytes.
QByteArray png(const QImage &picture);
// A new file in the pictures folder (the home folder when there is none),
// named after the time as a recording is.
QString suggestedPath(const QDateTime &now);
// Writes the picture whole to the file, or nothing.
WholeFile::Result write(const QString &path, const QImage &picture);

} // namespace BoardStill
