#pragma once

#include <QString>

#include <functional>

class QWidget;

// The file picker, owned by the given window: the filter is the
// NUL-separated list of description and pattern pairs (see FileFilter),
// the initial name may be empty. currentPath is what the picker's target
// holds now: the picker opens in that file's folder, and with no usable
// folder there in the folder this kind of picker (this filter) last ended
// in. Returns the chosen file's full path, or an empty text when the user
// cancelled. `flags` is kept for callers that pass it and has no effect.
QString KirevoFileDlg(QWidget *owner, qint32 flags, const QString &filter,
    const QString &initialName, const QString &title, const QString &currentPath = {});

// The folder a picker opens in: the folder currentPath names or lies in,
// when it exists, else the fallback.
QString pickerStartFolder(const QString &currentPath, const QString &fallback);

// Test seam: while set, the handler gets the call instead of a dialog opening.
using KirevoFileDlgHandler
    = std::function<QString(QWidget *owner, qint32 flags, const QString &filter,
        const QString &initialName, const QString &title, const QString &currentPath)>;
void setKirevoFileDlgHandler(KirevoFileDlgHandler handler);
