#pragma once

#include <QAccessibleWidget>
#include <QList>

class QMenu;

// What assistive technology sees of a window that pops up menus of its own:
// the window's controls and, while one is open, the menu with its items.
// Qt leaves an open pop-up menu out of the application's tree, so a screen
// reader walking the tree would never find it.
class MenuOwnerAccessible : public QAccessibleWidget
{
public:
    explicit MenuOwnerAccessible(QWidget *window);

    // Makes the menus that are the window's direct children part of its
    // accessibility tree while they are open.
    static void exposeMenusOf(QWidget *window);
    // Pops a menu up; opened by a key, it starts on its first entry, as a
    // menu bar's does, so that the keys and a screen reader begin there.
    static void popup(QMenu *menu, const QPoint &globalPos, bool fromKeyboard);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    // The window's open menus that no other open menu holds as a submenu.
    QList<QMenu *> openMenus() const;
};
