#include "gtfs/GtfsArchive.h"

#include "gtfs/GtfsZipReader.h"
#include "platform/RuntimeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using MakeZipReader = GtfsZipReader *(*)();

struct ZipModule
{
    MakeZipReader make = nullptr;
    QString error; // why it could not be loaded
};

// Loaded once, on the first .zip, and kept for the life of the process.
const ZipModule &zipModule()
{
    static ZipModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        // Along the run path first, then the two places the build knows, as
        // for the sound module.
        const QByteArray name = GtfsArchive::zipModuleFileName();
        const QByteArray candidates[]
            = {name, QByteArrayLiteral(KIREVO_SOUND_MODULE_BUILD_DIR "/") + name,
                QByteArrayLiteral(KIREVO_SOUND_MODULE_INSTALL_DIR "/") + name};
        QString missing;
        for (const QByteArray &path : candidates) {
            if (void *handle = RuntimeLibrary::open(path.constData())) {
                if (RuntimeLibrary::resolve(handle, "kirevo_make_gtfs_zip_reader", module.make))
                    return;
                module.error = QStringLiteral("%1 に読み出しの入口がありません")
                                   .arg(QString::fromUtf8(path));
                continue;
            }
            // A module that is there but cannot be loaded (its libzip is
            // missing, say) says more than one that is not there at all.
            const QString reason = QString::fromLocal8Bit(dlerror());
            if (!reason.contains(QLatin1String("No such file")))
                module.error = reason;
            else if (missing.isEmpty())
                missing = reason;
        }
        if (module.error.isEmpty())
            module.error = missing;
    });
    return module;
}

} // namespace

GtfsArchive::GtfsArchive() = default;
GtfsArchive::~GtfsArchive() = default;

const char *GtfsArchive::zipModuleFileName()
{
    return "libkirevo-zip.so";
}

bool GtfsArchive::open(const QString &path, QString &error)
{
    m_folder.clear();
    m_zip.reset();
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("ありません");
        return false;
    }
    if (info.isDir()) {
        m_folder = path;
        return true;
    }
    const ZipModule &module = zipModule();
    if (!module.make) {
        error = QStringLiteral("zip を読むモジュール %1 を読み込めません: %2")
                    .arg(QString::fromLatin1(zipModuleFileName()), module.error);
        return false;
    }
    std::unique_ptr<GtfsZipReader> reader(module.make());
    if (!reader->open(path, error))
        return false;
    m_zip = std::move(reader);
    return true;
}

GtfsTableStream GtfsArchive::table(const QString &name) const
{
    return m_zip ? zipTable(name) : folderTable(name);
}

qint64 GtfsArchive::tableSize(const QString &name) const
{
    if (m_zip)
        return m_zip->tableSize(name);
    const QFileInfo info(QDir(m_folder).filePath(name));
    return info.isFile() ? info.size() : -1;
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
    GtfsTableStream result = m_zip->table(name);
    if (!result.read)
        return result;
    // The size the archive states is only a first check: the count of bytes
    // actually read is what holds.
    if (result.size > m_maxTableBytes) {
        GtfsTableStream refused;
        refused.found = true;
        refused.error = tooBig();
        return refused;
    }
    CsvStream::Read read = std::move(result.read);
    std::function<QString()> readError = std::move(result.readError);
    readCapped(result, std::move(read), std::move(readError));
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
