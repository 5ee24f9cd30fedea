#pragma once

#include <QString>

class QImage;

// PLACEHOLDER for the ticket plug-in: the board refresh calls the drawing
// with its final arguments; nothing is drawn until plug-ins are supported.
class mdlSeiriken
{
public:
    void Kirevo_DrawSeiriken(const QString &pluginPath, QImage &target, const QString &stopName,
        const QString &date, const QString &time, qint32 routeNumber, qint16 ticketNo,
        qint16 stopNumber, int companyIndex);

    int draws = 0;
};
