#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A route's name, kept beside its fare data file in a small UTF-8 text
// file of its own ("12.name.txt" beside "12.hy3"), so that the fare data
// file keeps its layout and other programs may ignore the name.
namespace RouteName {

// At most this many characters (code points) are kept; a longer name is cut.
constexpr qsizetype MaxLength = 200;
// Only the first this many bytes of a name file are read.
constexpr qsizetype MaxFileBytes = 4096;

// The name file of a fare data file: "/data/12.hy3" gives "/data/12.name.txt".
QString pathFor(const QString &fareFilePath);

// The name a name file's bytes give: the first line of its first
// MaxFileBytes (after a byte order mark), trimmed and cut to MaxLength;
// empty when that line is not UTF-8. What follows the line is not looked at.
QString parse(QByteArrayView bytes);

// A name as it is written: trimmed, cut to MaxLength, first line only.
QString cleaned(const QString &name);
// The bytes a name file of `name` holds; empty for an empty name.
QByteArray encode(const QString &name);

// The name in the file's first line, as parse gives it; empty when there is
// no name file or it is not a regular, readable file.
QString read(const QString &fareFilePath);

// Writes the name whole or not at all; an empty name removes the file.
WholeFile::Result write(const QString &fareFilePath, const QString &name);

} // namespace RouteName
