#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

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
    // Qt itself tries a face, then its substitutes, so the installed list
    // gives the same answer without loading a font engine only to ask it.
    const QStringList installed = QFontDatabase::families();
    const auto installedName = [&installed](const QString &family) {
        for (const QString &entry : installed) {
            // A family that more than one foundry makes is listed once for
            // each, as "family [foundry]".
            const QStringView name = QStringView(entry).left(entry.indexOf(u" ["));
            if (name.compare(family, Qt::CaseInsensitive) == 0)
                return name.toString();
        }
        return QString();
    };
    if (QString name = installedName(designed); !name.isEmpty())
        return name;
    for (const QString &counterpart : QFont::substitutes(designed)) {
        if (QString name = installedName(counterpart); !name.isEmpty())
            return name;
    }
    // Neither is installed: Qt falls back on some other face, which only
    // an engine can name. Without merging, it does not also look up every
    // face that could stand in for a missing character.
    QFont face(designed);
    face.setStyleStrategy(QFont::NoFontMerging);
    return QFontInfo(face).family();
}
