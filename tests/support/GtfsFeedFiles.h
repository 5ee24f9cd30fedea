#pragma once

#include "GtfsFixture.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <zip.h>

#include <memory>

// A fixture feed written to disk, as a .zip or as a folder of tables, the
// two forms users give.
namespace GtfsFeedFiles {

struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// Writes the tables into a .zip, under folder/ when one is given.
inline bool writeZip(
    const QString &path, const GtfsFixture::Tables &tables, const QByteArray &folder = {})
{
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        return false;
    for (const auto &[name, bytes] : tables) {
        // The bytes stay in the map until the archive is closed below.
        zip_source_t *source = zip_source_buffer(
            archive.get(), bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source)
            return false;
        const QByteArray entry = folder + name.toUtf8();
        if (zip_file_add(archive.get(), entry.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return false;
        }
    }
    if (zip_close(archive.get()) != 0)
        return false;
    (void)archive.release(); // closed
    return true;
}

inline bool writeFolder(const QString &path, const GtfsFixture::Tables &tables)
{
    if (!QDir().mkpath(path))
        return false;
    for (const auto &[name, bytes] : tables) {
        QFile file(QDir(path).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace GtfsFeedFiles
