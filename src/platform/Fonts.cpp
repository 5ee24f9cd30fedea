#include "platform/Fonts.h"

#include <QFont>

void Fonts::installSubstitutions()
{
    // Calling this twice adds nothing: Qt keeps each substitute once.
    QFont::insertSubstitution(pGothic(), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(gothic(), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(mincho(), QStringLiteral("IPAMincho"));
}
