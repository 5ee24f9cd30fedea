#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class M_Degit;

// What assistive technology sees of a fare box: its name, and as its value
// what the box shows, the number a screen reader can read through the value
// interface, or the owner's word for a dark box, which has no number.
class DegitAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit DegitAccessible(M_Degit *box);

    // Makes every fare box answer with this interface.
    static void install();

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    // The box shows what the program gives it; a reader cannot change it.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    M_Degit *box() const;
};
