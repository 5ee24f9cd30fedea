#pragma once

#include "print/FareTableLayout.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

// Draws a laid-out fare table onto paged paint devices: a PDF writer, a
// printer or a print preview.
namespace FareTablePainter {

// The paper size of a device, in millimetres, as its page layout has it.
QSizeF paperOf(const QPagedPaintDevice &device);

// Lays the table out for the device's paper and draws every page, the
// device's origin being the paper's corner; false when the device cannot
// be painted on.
bool paint(QPagedPaintDevice &device, const FareTableSource &source);

// The whole PDF of the table on this paper, in memory, so that it reaches
// the disk whole or not at all; empty when it could not be made.
QByteArray pdf(const FareTableSource &source, FarePaper::Size size,
    FarePaper::Orientation orientation);

} // namespace FareTablePainter
