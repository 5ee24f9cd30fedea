#include "sound/mdlSndAPI.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "platform/SystemClock.h"
#include "sound/AsyncSoundDevice.h"
#include "sound/GstSoundModule.h"

namespace {

const QStringList &channelNames()
{
    static const QStringList names {
        QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4")};
    return names;
}

QString executableBaseName()
{
    QString name;
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("KirevoVoz4") : name;
}

// Only blanks are trimmed from the extension, as a file name may end in
// other characters that must not turn into a known type.
QString trimBlanks(QString text)
{
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

mdlSndAPI::mdlSndAPI(QObject *parent)
    : mdlSndAPI(std::make_unique<AsyncSoundDevice>(&GstSoundModule::makeDevice), parent)
{ }

mdlSndAPI::mdlSndAPI(std::unique_ptr<SoundDevice> device, QObject *parent)
    : QObject(parent)
    , m_device(std::move(device))
    , m_aliasBase(executableBaseName())
{ }

mdlSndAPI::~mdlSndAPI() = default;

QString mdlSndAPI::aliasOf(const QString &channel) const
{
    return m_aliasBase + channel;
}

std::optional<SoundType> mdlSndAPI::typeOf(const QString &file)
{
    const QString ext = trimBlanks(file.right(3).toUpper());
    if (ext == QLatin1String("WAV"))
        return SoundType::WaveAudio;
    if (ext == QLatin1String("MP3"))
        return SoundType::MpegVideo;
    if (ext == QLatin1String("MID"))
        return SoundType::Sequencer;
    return std::nullopt;
}

void mdlSndAPI::PlaySnd(const QString &file, const QString &channel, int sync, int pauseMs)
{
    // Only the four channels exist; another name would open a device that
    // nothing ever closes.
    const QString name = channel.toUpper();
    if (!channelNames().contains(name))
        return;
    // A missing file leaves the channel alone, so a sound already playing
    // on it goes on.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;

    const QString alias = aliasOf(name);
    m_device->close(alias);
    if (m_observer)
        m_observer(QString(), name);

    const std::optional<SoundType> type = typeOf(file);
    if (!type)
        return;
    if (!m_device->open(alias, file, *type))
        return;
    if (m_observer)
        m_observer(file, name);

    if (sync != 0) {
        m_device->play(alias, true);
        // A negative pause would otherwise be read as a wait without end.
        SystemClock::Sleep(std::max(pauseMs, 0));
    } else {
        m_device->stop(alias);
        m_device->play(alias, false);
        SystemClock::Sleep(0);
    }
}

void mdlSndAPI::prepare(const QStringList &files)
{
    QList<SoundType> types;
    for (const QString &file : files) {
        const std::optional<SoundType> type = typeOf(file);
        if (type && !types.contains(*type) && !file.isEmpty() && QFileInfo(file).isFile())
            types.append(*type);
    }
    if (!types.isEmpty())
        m_device->prepare(types);
}

void mdlSndAPI::CloseAllSnd()
{
    for (const QString &channel : channelNames()) {
        m_device->close(aliasOf(channel));
        if (m_observer)
            m_observer(QString(), channel);
    }
}
