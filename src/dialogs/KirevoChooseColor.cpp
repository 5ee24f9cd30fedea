#include "dialogs/KirevoChooseColor.h"

#include "platform/ColorRef.h"

#include <QColorDialog>

#include <algorithm>

namespace {

KirevoChooseColorHandler &handler()
{
    static KirevoChooseColorHandler h;
    return h;
}

// Qt's dialog shows this many custom colours; the table has one more.
constexpr int ShownCustomColours = 16;

} // namespace

void setKirevoChooseColorHandler(KirevoChooseColorHandler h)
{
    handler() = std::move(h);
}

int KirevoChooseColor(QWidget *owner, quint32 &colour, std::array<quint32, 17> &custColors)
{
    if (handler())
        return handler()(owner, colour, custColors);

    const int shown = std::min(ShownCustomColours, QColorDialog::customCount());
    for (int i = 0; i < shown; ++i)
        QColorDialog::setCustomColor(i, ColorRef::toQColor(custColors[std::size_t(i)]));

    QColorDialog dialog(ColorRef::toQColor(colour), owner);
    dialog.setObjectName(QStringLiteral("KirevoChooseColor"));
    dialog.setWindowTitle(QStringLiteral("色の設定"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const int result = dialog.exec();

    // Custom colours are kept whether the choice was confirmed or not, as
    // the user added them; entries left alone keep their stored bits.
    for (int i = 0; i < shown; ++i) {
        quint32 &entry = custColors[std::size_t(i)];
        const quint32 now = ColorRef::fromQColor(QColorDialog::customColor(i));
        if (now != (entry & 0x00FFFFFFu))
            entry = now;
    }
    if (result != QDialog::Accepted)
        return 0;
    colour = ColorRef::fromQColor(dialog.selectedColor());
    return 1;
}
