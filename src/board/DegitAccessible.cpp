#include "board/DegitAccessible.h"

#include "board/M_Degit.h"

#include <cmath>
#include <mutex>

namespace {

QAccessibleInterface *degitFactory(const QString &className, QObject *object)
{
    // Asked once per class of the object's hierarchy: answer for the box's own.
    if (className != QLatin1StringView(M_Degit::staticMetaObject.className()))
        return nullptr;
    auto *box = qobject_cast<M_Degit *>(object);
    return box ? new DegitAccessible(box) : nullptr;
}

} // namespace

DegitAccessible::DegitAccessible(M_Degit *box)
    : QAccessibleWidget(box, QAccessible::StaticText)
{ }

void DegitAccessible::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(degitFactory); });
}

M_Degit *DegitAccessible::box() const
{
    return static_cast<M_Degit *>(widget());
}

QString DegitAccessible::text(QAccessible::Text t) const
{
    // The shown value is also the description, for readers that speak a
    // static text's description but never ask for its value.
    if (t == QAccessible::Value || t == QAccessible::Description)
        return box()->accessibleValue();
    // A box of two fares names both, with their kinds.
    if (t == QAccessible::Name)
        return QAccessibleWidget::text(t) + box()->spokenFares();
    return QAccessibleWidget::text(t);
}

void *DegitAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // A dark box has no number: a reader asking its value would hear 0.
    if (t == QAccessible::ValueInterface)
        return box()->accessibleNumber().isValid() ? static_cast<QAccessibleValueInterface *>(this)
                                                   : nullptr;
    return QAccessibleWidget::interface_cast(t);
}

QVariant DegitAccessible::currentValue() const
{
    return box()->accessibleNumber();
}

QVariant DegitAccessible::maximumValue() const
{
    return std::pow(10.0, std::max<int>(box()->Keta(), 0)) - 1;
}

QVariant DegitAccessible::minimumValue() const
{
    return 0;
}

QVariant DegitAccessible::minimumStepSize() const
{
    return 1;
}
