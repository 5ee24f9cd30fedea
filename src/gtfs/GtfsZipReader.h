#pragma once

#include "gtfs/GtfsFeed.h"

#include <QString>

// The tables of one .zip feed. libzip, and the crypto library it brings,
// live in a module of their own (kirevo-zip) that is loaded only when a
// .zip is first opened, so that starting the program does not map them.
class GtfsZipReader
{
public:
    virtual ~GtfsZipReader() = default;

    // Opens the archive read-only; false with libzip's reason.
    virtual bool open(const QString &path, QString &error) = 0;

    // A table as the archive holds it, with the size the archive states;
    // the reader of the stream caps the bytes it reads.
    virtual GtfsTableStream table(const QString &name) const = 0;

    // The size the archive's directory states; -1 when the table is not
    // there or its size is not known.
    virtual qint64 tableSize(const QString &name) const = 0;
};
