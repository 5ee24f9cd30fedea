#pragma once

#include "dialogs/TitledFrame.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

// The options dialog places its controls at fixed pixel positions inside
// their frames, as a dialog of this kind is drawn; these helpers keep the
// page builders to one line a control.
namespace OptionPlacement {

template <typename W> W *place(W *widget, const QString &name, int x, int y, int w, int h)
{
    if (!name.isEmpty())
        widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

inline QLabel *label(QWidget *parent, const QString &text, int x, int y, int w, int h)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A note of several lines.
inline QLabel *note(QWidget *parent, const QString &text, int x, int y, int w, int h)
{
    QLabel *l = label(parent, text, x, y, w, h);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

inline QGroupBox *frame(
    QWidget *parent, const QString &caption, const QString &name, int x, int y, int w, int h)
{
    return place(new TitledFrame(caption, parent), name, x, y, w, h);
}

// A "..." button that opens a picker for the box beside it.
inline QPushButton *browseButton(
    QWidget *parent, const QString &name, const QString &what, int x, int y)
{
    auto *b = place(new QPushButton(QStringLiteral("..."), parent), name, x, y, 26, 20);
    b->setAccessibleName(what + QStringLiteral("の参照"));
    return b;
}

} // namespace OptionPlacement
