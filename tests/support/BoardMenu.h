#pragma once

#include "board/Form1.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

// The entry of the board's right-button menu by its name, in the menu or one
// of its submenus, as a user picks it; a failure when there is none.
inline QAction *boardMenuEntry(Form1 &board, const QString &name)
{
    for (QAction *a : board.actions()) {
        if (a->objectName() == name)
            return a;
        if (a->menu()) {
            for (QAction *inner : a->menu()->actions()) {
                if (inner->objectName() == name)
                    return inner;
            }
        }
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
    return nullptr;
}
