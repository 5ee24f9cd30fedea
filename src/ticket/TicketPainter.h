#pragma once

#include "ticket/TicketPlugin.h"

#include <QString>

class QImage;

// Draws a plug-in's ticket into an image, from its top-left corner. Nothing
// lands outside the plug-in's picture, however long a text is; barcodes
// are drawn without smoothing, in whole pixels, so that a scanner reads
// them from the picture at 1:1.
class TicketPainter
{
public:
    struct Values
    {
        QString stopName;
        QString date;
        QString time;
        qint32 routeNumber = 0;
        qint16 ticketNumber = 0;
        qint16 stopNumber = 0;
        int companyIndex = -1; // -1: no company chosen
    };

    static void draw(const TicketPlugin &plugin, QImage &target, const Values &values);

    // The text a field shows; empty when there is nothing to show.
    static QString fieldText(
        const TicketPlugin &plugin, const TicketPlugin::FieldText &field, const Values &values);
    // A barcode's characters, start and stop included; empty when a number
    // does not fit its width, since a shortened number would name another
    // ticket.
    static QString barcodeText(const TicketPlugin::Barcode &barcode, const Values &values);
};
