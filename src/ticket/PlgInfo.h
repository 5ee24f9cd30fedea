#pragma once

#include <QStringList>
#include <QtGlobal>

#include <type_traits>

// The information record a plug-in reports: fourteen signed 32-bit fields
// in a fixed order, zeroed by the caller before the library fills it.
struct PlgInfo
{
    qint32 reserved = 0;
    qint32 width = 0; // of the ticket picture, pixels
    qint32 height = 0;
    qint32 date = 0; // 1: prints a date
    qint32 time = 0;
    qint32 routeNumber = 0;
    qint32 stopName = 0;
    qint32 barcode = 0; // 1: prints barcodes
    qint32 barcodeCount = 0;
    qint32 routeMax = 0; // routes 1 ... routeMax can be set
    qint32 barcodeScheme = 0; // 1: serial numbering; else route number and direction flag
    qint32 firstStop = 0;
    qint32 lastStop = 0;
    qint32 companyCount = 0; // 1 or more: the company can be switched

    // The capability lines of the options dialog's property list, in order:
    // six lines, or ten when the plug-in prints barcodes.
    QStringList capabilityLines() const;
};

static_assert(sizeof(PlgInfo) == 56 && std::is_standard_layout_v<PlgInfo>);
