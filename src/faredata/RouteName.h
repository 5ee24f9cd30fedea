#pragma once

#include "platform/WholeFile.h"

#include <QString>

// A route's name, kept beside its fare data file in a small UTF-8 text
// file of its own ("12.name.txt" beside "12.hy3"), so that the fare data
// file keeps its layout and other programs may ignore the name.
namespace RouteName {

// At most this many characters are kept; a longer name is cut.
constexpr qsizetype MaxLength = 200;

// The name file of a fare data file: "/data/12.hy3" gives "/data/12.name.txt".
QString pathFor(const QString &fareFilePath);

// The name in the file's first line, trimmed and cut to MaxLength; empty
// when there is no name file or it is not a regular, readable UTF-8 file.
QString read(const QString &fareFilePath);

// The name file's bytes; empty for an empty name, which has no file.
QByteArray bytes(const QString &name);

// Writes the name whole or not at all; an empty name removes the file.
WholeFile::Result write(const QString &fareFilePath, const QString &name);

} // namespace RouteName
