#include "platform/Fonts.h"

#include <QFont>
#include <QFontInfo>

void Fonts::installSubstitutions()
{
    // Calling this twice adds nothing: Qt keeps each substitute once.
    QFont::insertSubstitution(pGothic(), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(gothic(), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(mincho(), QStringLiteral("IPAMincho"));
}

QString Fonts::installedFace(const QString &designed)
{
    installSubstitutions();
    // Qt caches what it resolved, so asking again is cheap. Without merging,
    // the answer is the same but Qt does not also look up every face that
    // could stand in for a missing character.
    QFont face(designed);
    face.setStyleStrategy(QFont::NoFontMerging);
    return QFontInfo(face).family();
}
