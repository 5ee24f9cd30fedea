#include "platform/MenuOwnerAccessible.h"

#include <QAction>
#include <QFocusFrame>
#include <QMenu>

#include <mutex>

namespace {

const char *const kMenuOwner = "kirevoMenuOwner";
const char *const kClosesOnTrigger = "kirevoClosesOnTrigger";

// The window's own controls as a reader should find them: a control the
// window keeps hidden (a template, a mark not in use) is no part of it.
QList<QWidget *> shownChildren(const QWidget *window)
{
    QList<QWidget *> shown;
    for (QObject *o : window->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && !w->isHidden() && !qobject_cast<QFocusFrame *>(w))
            shown.append(w);
    }
    return shown;
}

// A click on an entry closes the menu and the menus above it; an entry
// pressed through assistive technology only fires its action, so the
// menu would stay on the screen and swallow the next click.
void closeOnTrigger(QMenu *menu, QMenu *top)
{
    if (menu->property(kClosesOnTrigger).toBool())
        return;
    menu->setProperty(kClosesOnTrigger, true);
    QObject::connect(menu, &QMenu::triggered, top, [top](QAction *) {
        for (QAction *entry : top->actions()) {
            if (entry->menu() && entry->menu()->isVisible())
                entry->menu()->close();
        }
        if (top->isVisible())
            top->close();
    });
}

QAccessibleInterface *menuOwnerFactory(const QString &className, QObject *object)
{
    // Asked once per class of the object's hierarchy: answer for the most
    // derived one, so that the window's own class decides.
    if (!object || !object->isWidgetType()
        || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->property(kMenuOwner).toBool())
        return nullptr;
    return new MenuOwnerAccessible(widget);
}

} // namespace

MenuOwnerAccessible::MenuOwnerAccessible(QWidget *window)
    : QAccessibleWidget(window, window->isWindow() ? QAccessible::Window : QAccessible::Client)
{ }

void MenuOwnerAccessible::exposeMenusOf(QWidget *window)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(menuOwnerFactory); });
    window->setProperty(kMenuOwner, true);
    // A title or name set earlier may have made the plain interface already;
    // it goes, so that the next question gets the one that shows the menus.
    if (QAccessible::isActive()) {
        QAccessibleInterface *known = QAccessible::queryAccessibleInterface(window);
        if (known && dynamic_cast<MenuOwnerAccessible *>(known) == nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

void MenuOwnerAccessible::popup(QMenu *menu, const QPoint &globalPos, bool fromKeyboard)
{
    closeOnTrigger(menu, menu);
    for (QAction *entry : menu->actions()) {
        if (QMenu *sub = entry->menu())
            closeOnTrigger(sub, menu);
    }
    menu->popup(globalPos);
    if (!fromKeyboard)
        return;
    for (QAction *entry : menu->actions()) {
        if (!entry->isSeparator() && entry->isEnabled() && entry->isVisible()) {
            menu->setActiveAction(entry);
            return;
        }
    }
}

QList<QMenu *> MenuOwnerAccessible::openMenus() const
{
    const QList<QMenu *> menus = widget()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    QList<QMenu *> open;
    for (QMenu *menu : menus) {
        if (!menu->isVisible())
            continue;
        // An open submenu is reached through its entry in the menu above it.
        bool nested = false;
        for (QObject *holder : menu->menuAction()->associatedObjects()) {
            const auto *above = qobject_cast<QMenu *>(holder);
            if (above && above != menu && above->isVisible())
                nested = true;
        }
        if (!nested)
            open.append(menu);
    }
    return open;
}

int MenuOwnerAccessible::childCount() const
{
    return int(shownChildren(widget()).size() + openMenus().size());
}

QAccessibleInterface *MenuOwnerAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    const QList<QWidget *> controls = shownChildren(widget());
    const int own = int(controls.size());
    if (index < own)
        return QAccessible::queryAccessibleInterface(controls.at(index));
    const QList<QMenu *> menus = openMenus();
    if (index - own >= menus.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(menus.at(index - own));
}

int MenuOwnerAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QList<QWidget *> controls = shownChildren(widget());
    if (auto *menu = qobject_cast<QMenu *>(child->object())) {
        const int at = int(openMenus().indexOf(menu));
        return at < 0 ? -1 : int(controls.size()) + at;
    }
    if (!child->object() || !child->object()->isWidgetType())
        return -1;
    return int(controls.indexOf(static_cast<QWidget *>(child->object())));
}
