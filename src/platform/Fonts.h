#pragma once

#include <QString>

// The faces the board's texts are designed in are not installed on Linux;
// the IPA faces share their metrics, so each is mapped onto its
// counterpart once, before any widget picks a font.
class Fonts
{
public:
    static void installSubstitutions();
    // The face Qt draws a designed face in: the face itself where it is
    // installed, else its counterpart. Our own windows ask for this name, so
    // that Qt looks the designed name up once instead of once for every
    // script and size it draws, each lookup a search of every installed font.
    static QString installedFace(const QString &designed);

    static QString pGothic() { return QStringLiteral("ＭＳ Ｐゴシック"); }
    static QString gothic() { return QStringLiteral("ＭＳ ゴシック"); }
    static QString mincho() { return QStringLiteral("ＭＳ 明朝"); }
};
