#include "platform/MenuOwnerAccessible.h"

#include <QAction>
#include <QMenu>

#include <mutex>

namespace {

const char *const kMenuOwner = "kirevoMenuOwner";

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
    return QAccessibleWidget::childCount() + int(openMenus().size());
}

QAccessibleInterface *MenuOwnerAccessible::child(int index) const
{
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    const QList<QMenu *> menus = openMenus();
    if (index - own >= menus.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(menus.at(index - own));
}

int MenuOwnerAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (auto *menu = qobject_cast<QMenu *>(child->object())) {
        const int at = int(openMenus().indexOf(menu));
        return at < 0 ? -1 : QAccessibleWidget::childCount() + at;
    }
    return QAccessibleWidget::indexOfChild(child);
}
