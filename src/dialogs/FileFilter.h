#pragma once

#include <QStringList>
#include <QStringView>

// The file dialog's filter comes as one text of description and pattern
// pairs, each ended by a NUL, the list ended by a second NUL; the dialog
// wants one "description (patterns)" entry per pair.
namespace FileFilter {

// The entries of a NUL-separated filter, in order. A description without
// its pattern, and anything after the closing empty entry, is ignored;
// patterns separated by ";" are separated by blanks in the result.
QStringList fromNulList(QStringView filter);

} // namespace FileFilter
