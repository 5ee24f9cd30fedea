#pragma once

#include "ticket/PlgInfo.h"
#include "ticket/TicketPainter.h"
#include "ticket/TicketPlugin.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QImage;

// The ticket plug-in calls of the companion library, on our own plug-in
// engine. A plug-in is named by its path on every call; the last one read
// is kept until its file changes, so that a board refresh does not read
// and check the file again.
class mdlSeiriken
{
public:
    // Fills info and returns 1 for a usable plug-in; returns 0 and leaves
    // info as it was for anything else, an empty path included.
    qint32 Kirevo_GetPlgInfo(const QString &pluginPath, PlgInfo &info);

    // What the comment and company-list calls write into their controls.
    QString plgComment(const QString &pluginPath);
    QStringList corpList(const QString &pluginPath);
    // Why the plug-in at this path is not usable, in the words and with the
    // place the plug-in checker gives; empty for a usable one.
    QString loadError(const QString &pluginPath);

    // Draws the ticket into the target from its top-left corner; an empty
    // path or an unusable plug-in draws nothing.
    void Kirevo_DrawSeiriken(const QString &pluginPath, QImage &target, const QString &stopName,
        const QString &date, const QString &time, qint32 routeNumber, qint16 ticketNo,
        qint16 stopNumber, int companyIndex);

    // The arguments of a drawing call, as the board refresh handed them.
    struct DrawCall
    {
        QString pluginPath;
        QString stopName;
        QString date;
        QString time;
        qint32 routeNumber = 0;
        qint16 ticketNo = 0;
        qint16 stopNumber = 0;
        int companyIndex = 0;
    };
    // What the last drawn ticket says (TicketPainter::readText); empty when
    // the last call drew nothing.
    const QString &ticketText() const { return m_ticketText; }

    int draws = 0; // drawing calls made
    DrawCall lastDraw;

    // How many times a plug-in file was read: an unchanged file is read once.
    int fileReads() const { return m_fileReads; }
    // The painter that keeps the ticket's printed form between draws.
    const TicketPainter &painter() const { return m_painter; }

private:
    const TicketPlugin *plugin(const QString &pluginPath);

    struct Cached
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        std::optional<TicketPlugin> plugin;
        QString error;
    };
    std::optional<Cached> m_cache;
    int m_fileReads = 0;
    TicketPainter m_painter;
    QString m_ticketText;
};
