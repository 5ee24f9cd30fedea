#pragma once

#include <QString>

// The faces the board's texts are designed in are not installed on Linux;
// the IPA faces share their metrics, so each is mapped onto its
// counterpart once, before any widget picks a font.
class Fonts
{
public:
    static void installSubstitutions();

    static QString pGothic() { return QStringLiteral("ＭＳ Ｐゴシック"); }
    static QString gothic() { return QStringLiteral("ＭＳ ゴシック"); }
    static QString mincho() { return QStringLiteral("ＭＳ 明朝"); }
};
