#pragma once

#include "ticket/TicketPlugin.h"

#include <QImage>
#include <QString>

// Draws a plug-in's ticket into an image, from its top-left corner. Nothing
// lands outside the plug-in's picture, however long a text is; barcodes
// are drawn without smoothing, in whole pixels, so that a scanner reads
// them from the picture at 1:1.
//
// A ticket is its printed form, the items that are the same at every stop,
// with the items that change from stop to stop printed over it. The form
// is drawn once into a kept picture and laid onto the target at each draw,
// so that only the changing items cost anything at a step.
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

    // Draws the ticket, reusing the kept form while the plug-in's size and
    // the chosen company stay; forget() must be called when the plug-in
    // itself changes.
    void paint(const TicketPlugin &plugin, QImage &target, const Values &values);
    void forget();
    // How many times the form was drawn, and the kept picture's cache key
    // (0 before the first draw).
    int formDraws() const { return m_formDraws; }
    qint64 formKey() const { return m_form.cacheKey(); }

    // A draw from nothing, with no kept picture: the same picture as paint().
    static void draw(const TicketPlugin &plugin, QImage &target, const Values &values);

    // The text a field shows, at most TicketPlugin::MaxStopTextLength
    // characters; empty when there is nothing to show.
    static QString fieldText(
        const TicketPlugin &plugin, const TicketPlugin::FieldText &field, const Values &values);
    // A barcode's characters, start and stop included; empty when a number
    // does not fit its width, since a shortened number would name another
    // ticket.
    static QString barcodeText(const TicketPlugin::Barcode &barcode, const Values &values);
    // What the ticket says, for a listener: its printed texts and fields in
    // the plug-in's order, joined by blanks; barcodes and lines say nothing.
    static QString readText(const TicketPlugin &plugin, const Values &values);

private:
    static QImage form(const TicketPlugin &plugin, int companyIndex);
    static void print(
        const TicketPlugin &plugin, const QImage &form, QImage &target, const Values &values);

    QImage m_form;
    QSize m_formSize;
    int m_formCompany = -1;
    int m_formDraws = 0;
};
