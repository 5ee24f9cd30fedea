/*
 * Gives the tables of a feed the same stream form whether they lie in a folder or in a zip. A
 * successful open sets either m_folder or m_zip, and the later calls choose their way by whether
 * m_zip is set, so open has to succeed before a table is asked for. Each kind of table is checked
 * for presence and stated size, then readCapped wraps its raw read in a count of the bytes
 * delivered. Opening again closes the former archive, so streams taken from it must be finished by
 * then.
 */
#include "gtfs/GtfsArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <memory>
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
    // The text is copied into the QString before zip_error_fini, which may free the string that
    // libzip returned.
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
    // All three are cleared before the first check, so that nothing of an earlier feed stays
    // behind when this call fails.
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
            // libzip may return null for a name; it becomes an empty entry, which cannot match
            // below.
            const char *name = zip_get_name(m_zip.get(), static_cast<zip_uint64_t>(i), 0);
            const QByteArray entry = name ? QByteArray(name) : QByteArray();
            // sizeof counts the closing zero byte, so 9 bytes are cut and the slash stays:
            // "feed/stops.txt" gives "feed/", ready to have a table's name appended.
            if (entry.endsWith("/stops.txt"))
                found.push_back(entry.chopped(int(sizeof("stops.txt")) - 1));
        }
        // With several such folders none is preferred: the prefix stays empty and the tables are
        // looked up at the top of the archive.
        if (found.size() == 1)
            m_prefix = found.front();
    }
    return true;
}

GtfsTableStream GtfsArchive::table(const QString &name) const
{
    return m_zip ? zipTable(name) : folderTable(name);
}

qint64 GtfsArchive::tableSize(const QString &name) const
{
    if (!m_zip) {
        const QFileInfo info(QDir(m_folder).filePath(name));
        return info.isFile() ? info.size() : -1;
    }
    const QByteArray entry = m_prefix + name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip.get(), entry.constData(), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The index is tested first, since a negative one would turn into a huge number in the cast.
    // The size counts only when its bit in valid is set.
    if (index < 0 || zip_stat_index(m_zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0
        || !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    return static_cast<qint64>(stat.size);
}

QString GtfsArchive::tooBig() const
{
    constexpr qint64 mib = 1024 * 1024;
    // The default cap reads as "1024 MiB", while a cap of 1500 is no whole number of MiB and reads
    // as "1500 バイト".
    const QString limit = m_maxTableBytes % mib == 0
        ? QStringLiteral("%1 MiB").arg(m_maxTableBytes / mib)
        : QStringLiteral("%1 バイト").arg(m_maxTableBytes);
    return QStringLiteral("表が大きすぎます（展開後 %1 までしか読みません）").arg(limit);
}

GtfsTableStream GtfsArchive::folderTable(const QString &name) const
{
    GtfsTableStream result;
    const QString path = QDir(m_folder).filePath(name);
    const QFileInfo info(path);
    // A missing table returns without an error and before found is set, so the caller can decide
    // whether the feed needs it.
    if (!info.exists())
        return result;
    result.found = true;
    // A pipe or a device of that name could block or never end.
    if (!info.isFile()) {
        result.error = QStringLiteral("通常のファイルではありません");
        return result;
    }
    // Shared because both functions given to readCapped use the file after this method has
    // returned. A std::function must also be copyable, which rules out a unique_ptr in the
    // capture.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("読み込めません: %1").arg(file->errorString());
        return result;
    }
    // Refuses a large file before anything is read. A file that grows later is still caught by the
    // count in readCapped.
    if (file->size() > m_maxTableBytes) {
        result.error = tooBig();
        return result;
    }
    result.size = file->size();
    readCapped(
        result, [file](char *data, qint64 size) { return file->read(data, size); },
        [file] { return QStringLiteral("読み込めません: %1").arg(file->errorString()); });
    return result;
}

GtfsTableStream GtfsArchive::zipTable(const QString &name) const
{
    GtfsTableStream result;
    const QByteArray entry = m_prefix + name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip.get(), entry.constData(), 0);
    // As for a folder, a missing table is not an error.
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
    // actually read is what holds.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(m_maxTableBytes)) {
        result.error = tooBig();
        return result;
    }
    if (stat.valid & ZIP_STAT_SIZE)
        result.size = static_cast<qint64>(stat.size);
    const std::shared_ptr<zip_file_t> file(zip_fopen_index(m_zip.get(), at, 0), ZipFileCloser());
    if (!file) {
        result.error = QStringLiteral("zip の中で読めません: %1")
                           .arg(QString::fromUtf8(zip_strerror(m_zip.get())));
        return result;
    }
    // Both functions hold the open member, so it stays open as long as the stream keeps either of
    // them.
    readCapped(
        result,
        [file](char *data, qint64 size) {
            return qint64(zip_fread(file.get(), data, static_cast<zip_uint64_t>(size)));
        },
        [file] {
            return QStringLiteral("zip の中で読めません: %1")
                .arg(QString::fromUtf8(zip_file_strerror(file.get())));
        });
    return result;
}

void GtfsArchive::readCapped(GtfsTableStream &stream, std::function<qint64(char *, qint64)> read,
    std::function<QString()> readError) const
{
    // Shared by the two functions: the reason of a failure is the one the
    // read gave, or the cap.
    struct State
    {
        qint64 total = 0;
        bool overCap = false;
    };
    // The read function records here what the error function later needs to know, though the two
    // are stored separately in the stream.
    auto state = std::make_shared<State>();
    const qint64 cap = m_maxTableBytes;
    stream.read = [state, cap, read = std::move(read)](char *data, qint64 size) -> qint64 {
        if (state->overCap)
            return -1;
        // One byte beyond the cap is enough to tell that the table is larger.
        const qint64 wanted = std::min(size, cap - state->total + 1);
        // With a cap of 10 and 8 bytes read, a request for 100 asks for 3. If 2 come, the total is
        // exactly 10 and the table may still end there; if 3 come, it is too large.
        const qint64 got = wanted > 0 ? read(data, wanted) : 0;
        // A failed read leaves overCap unset, so that readError gives the reason of the read and
        // not the cap.
        if (got < 0)
            return got;
        state->total += got;
        // The flag stays set, so later reads fail too, without touching the source again.
        if (state->total > cap) {
            state->overCap = true;
            return -1;
        }
        return got;
    };
    // The text is made now and the cap was copied above, so a later setMaxTableBytes does not
    // change a stream already handed out.
    stream.readError = [state, tooBig = tooBig(), readError = std::move(readError)] {
        return state->overCap ? tooBig : readError();
    };
}
