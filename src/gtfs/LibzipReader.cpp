// Built into the kirevo-zip module only: everything that calls libzip.
#include "gtfs/GtfsZipReader.h"

#include <QFile>

#include <zip.h>

#include <memory>
#include <vector>

namespace {

struct ZipCloser
{
    // Opened read-only, so there is nothing to write back.
    void operator()(zip *archive) const { zip_discard(archive); }
};

struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// libzip's own text for an error code.
QString zipErrorText(int code)
{
    // The text belongs to the error object, so it is copied into a QString before zip_error_fini
    // releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Holds one open archive and the folder its tables lie in. open must succeed before the other two
// methods are called, since both look names up in m_zip with m_prefix in front. Streams from table
// read out of this archive, so the reader has to outlive their use.
class LibzipReader final : public GtfsZipReader
{
public:
    bool open(const QString &path, QString &error) override
    {
        // A prefix left from an earlier archive would be put before the names of this one.
        m_prefix.clear();
        int code = 0;
        m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
        if (!m_zip) {
            error = QStringLiteral("zip として開けません: %1").arg(zipErrorText(code));
            return false;
        }
        // Some feeds are zipped with their folder: take the tables from the
        // one folder that holds stops.txt when the archive's top holds none.
        if (zip_name_locate(m_zip.get(), "stops.txt", 0) < 0) {
            const zip_int64_t count = zip_get_num_entries(m_zip.get(), 0);
            std::vector<QByteArray> found;
            for (zip_int64_t i = 0; i < count; ++i) {
                const char *name = zip_get_name(m_zip.get(), static_cast<zip_uint64_t>(i), 0);
                // libzip gives null for a name it cannot return; the empty entry then matches
                // nothing and is passed over.
                const QByteArray entry = name ? QByteArray(name) : QByteArray();
                // sizeof counts the closing null, so 10 - 1 = 9 characters are cut:
                // "feed/stops.txt" becomes "feed/". The slash stays, so a table name can be
                // appended directly.
                if (entry.endsWith("/stops.txt"))
                    found.push_back(entry.chopped(int(sizeof("stops.txt")) - 1));
            }
            // With two or more such folders the choice would be arbitrary, so the prefix stays
            // empty and names are looked up at the top.
            if (found.size() == 1)
                m_prefix = found.front();
        }
        return true;
    }

    qint64 tableSize(const QString &name) const override
    {
        const QByteArray entry = m_prefix + name.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip.get(), entry.constData(), 0);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The index is tested first because a negative one would turn into a huge unsigned number
        // in the cast. The valid bits tell which fields libzip filled in.
        if (index < 0
            || zip_stat_index(m_zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE))
            return -1;
        return static_cast<qint64>(stat.size);
    }

    GtfsTableStream table(const QString &name) const override
    {
        GtfsTableStream result;
        const QByteArray entry = m_prefix + name.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip.get(), entry.constData(), 0);
        if (index < 0)
            return result;
        // Set before the checks below, so that a table that is there but unreadable comes back
        // with an error, while an absent one comes back as not found without one.
        result.found = true;
        const auto at = static_cast<zip_uint64_t>(index);

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip.get(), at, 0, &stat) != 0) {
            result.error = QStringLiteral("zip の中で読めません: %1")
                               .arg(QString::fromUtf8(zip_strerror(m_zip.get())));
            return result;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            result.error = QStringLiteral("暗号化されていて読めません");
            return result;
        }
        if (stat.valid & ZIP_STAT_SIZE)
            result.size = static_cast<qint64>(stat.size);
        const std::shared_ptr<zip_file_t> file(
            zip_fopen_index(m_zip.get(), at, 0), ZipFileCloser());
        if (!file) {
            result.error = QStringLiteral("zip の中で読めません: %1")
                               .arg(QString::fromUtf8(zip_strerror(m_zip.get())));
            return result;
        }
        // Both functions share the open file, which is closed when the last copy of either is
        // gone. zip_fread gives 0 at the end and -1 on a failure, and both reach the caller
        // unchanged.
        result.read = [file](char *data, qint64 size) {
            return qint64(zip_fread(file.get(), data, static_cast<zip_uint64_t>(size)));
        };
        result.readError = [file] {
            return QStringLiteral("zip の中で読めません: %1")
                .arg(QString::fromUtf8(zip_file_strerror(file.get())));
        };
        return result;
    }

private:
    std::unique_ptr<zip, ZipCloser> m_zip;
    QByteArray m_prefix; // the folder inside the archive that holds the tables
};

} // namespace

// C linkage keeps the symbol's name unmangled, and default visibility exports it from the module,
// so it can be looked up by name at run time. The caller owns the reader returned.
extern "C" __attribute__((visibility("default"))) GtfsZipReader *kirevo_make_gtfs_zip_reader()
{
    return new LibzipReader;
}
