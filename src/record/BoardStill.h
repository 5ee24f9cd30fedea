#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The board saved as a still picture.
namespace BoardStill {

// The board's picture at a whole scale as PNG bytes.
QByteArray png(QWidget &board, int factor);
// Asks for the scale and the file, and writes the file whole; a failure is
// shown in a message naming the file. Returns the path written, else empty.
QString saveAs(QWidget &board, QWidget *owner);

} // namespace BoardStill
