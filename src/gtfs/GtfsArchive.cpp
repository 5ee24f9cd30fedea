#include "gtfs/GtfsArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <vector>

namespace {

struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// libzip's own text for an error code.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

void GtfsArchive::ZipCloser::operator()(zip *archive) const
{
    // Opened read-only, so there is nothing to write back.
    zip_discard(archive);
}

GtfsArchive::GtfsArchive() = default;
GtfsArchive::~GtfsArchive() = default;

bool GtfsArchive::open(const QString &path, QString &error)
{
    m_folder.clear();
    m_zip.reset();
    m_prefix.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("ありません");
        return false;
    }
    if (info.isDir()) {
        m_folder = path;
        return true;
    }
    int code = 0;
    m_zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!m_zip) {
        error = QStringLiteral("zip として開けません: %1").arg(zipErrorText(code));
        return false;
    }
    // Some feeds are zipped with their folder: take the tables from the one
    // folder that holds stops.txt when the archive's top holds none.
    if (zip_name_locate(m_zip.get(), "stops.txt", 0) < 0) {
        const zip_int64_t count = zip_get_num_entries(m_zip.get(), 0);
        std::vector<QByteArray> found;
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *name = zip_get_name(m_zip.get(), static_cast<zip_uint64_t>(i), 0);
            const QByteArray entry = name ? QByteArray(name) : QByteArray();
            if (entry.endsWith("/stops.txt"))
                found.push_back(entry.chopped(int(sizeof("stops.txt")) - 1));
        }
        if (found.size() == 1)
            m_prefix = found.front();
    }
    return true;
}

GtfsTableBytes GtfsArchive::table(const QString &name) const
{
    return m_zip ? zipTable(name) : folderTable(name);
}

QString GtfsArchive::tooBig() const
{
    constexpr qint64 mib = 1024 * 1024;
    const QString limit = m_maxTableBytes % mib == 0
        ? QStringLiteral("%1 MiB").arg(m_maxTableBytes / mib)
        : QStringLiteral("%1 バイト").arg(m_maxTableBytes);
    return QStringLiteral("表が大きすぎます（展開後 %1 までしか読みません）").arg(limit);
}

GtfsTableBytes GtfsArchive::folderTable(const QString &name) const
{
    GtfsTableBytes result;
    QFile file(QDir(m_folder).filePath(name));
    if (!file.exists())
        return result;
    result.found = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return result;
    }
    if (file.size() > m_maxTableBytes) {
        result.error = tooBig();
        return result;
    }
    // In pieces rather than read(cap): that would allocate the whole cap.
    result.bytes.reserve(file.size());
    readInPieces(
        result, [&file](char *data, qint64 size) { return file.read(data, size); },
        [&file] { return QStringLiteral("読み込めません: %1").arg(file.errorString()); });
    return result;
}

GtfsTableBytes GtfsArchive::zipTable(const QString &name) const
{
    GtfsTableBytes result;
    const QByteArray entry = m_prefix + name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip.get(), entry.constData(), 0);
    if (index < 0)
        return result;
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
    // The size the archive states is only a first check: the count of bytes
    // actually read below is what holds.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(m_maxTableBytes)) {
        result.error = tooBig();
        return result;
    }
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_zip.get(), at, 0));
    if (!file) {
        result.error = QStringLiteral("zip の中で読めません: %1")
                           .arg(QString::fromUtf8(zip_strerror(m_zip.get())));
        return result;
    }
    if (stat.valid & ZIP_STAT_SIZE)
        result.bytes.reserve(static_cast<qsizetype>(stat.size));
    readInPieces(
        result,
        [&file](char *data, qint64 size) {
            return qint64(zip_fread(file.get(), data, static_cast<zip_uint64_t>(size)));
        },
        [&file] {
            return QStringLiteral("zip の中で読めません: %1")
                .arg(QString::fromUtf8(zip_file_strerror(file.get())));
        });
    return result;
}

void GtfsArchive::readInPieces(GtfsTableBytes &result,
    const std::function<qint64(char *, qint64)> &read,
    const std::function<QString()> &readError) const
{
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const qint64 got = read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got < 0) {
            result.error = readError();
            break;
        }
        if (got == 0)
            break;
        if (result.bytes.size() + got > m_maxTableBytes) {
            result.error = tooBig();
            break;
        }
        result.bytes.append(chunk.data(), static_cast<qsizetype>(got));
    }
    if (!result.error.isEmpty())
        result.bytes.clear();
}
