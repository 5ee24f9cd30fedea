#include "ticket/mdlSeiriken.h"

void mdlSeiriken::Kirevo_DrawSeiriken(const QString &, QImage &, const QString &, const QString &,
    const QString &, qint32, qint16, qint16, int)
{
    ++draws;
}
