#pragma once

#include <QString>

#include <functional>

class QWidget;

// The file picker, owned by the given window: the filter is the
// NUL-separated list of description and pattern pairs (see FileFilter),
// the initial name may be empty. Returns the chosen file's full path, or
// an empty text when the user cancelled. `flags` is kept for callers that
// pass it and has no effect.
QString KirevoFileDlg(QWidget *owner, qint32 flags, const QString &filter,
    const QString &initialName, const QString &title);

// Test seam: while set, the handler gets the call instead of a dialog opening.
using KirevoFileDlgHandler = std::function<QString(QWidget *owner, qint32 flags,
    const QString &filter, const QString &initialName, const QString &title)>;
void setKirevoFileDlgHandler(KirevoFileDlgHandler handler);
