#include "speech/mdlM_Tape.h"

#include "platform/OsInfo.h"
#include "sound/mdlSndAPI.h"
#include "speech/SpeechEngine.h"
#include "speech/TapeFile.h"

#include <QFile>

namespace {

const QString &vistaName()
{
    static const QString name = QStringLiteral("Windows Vista");
    return name;
}

} // namespace

mdlM_Tape::mdlM_Tape(mdlSndAPI &sound)
    : m_sound(sound)
    , m_osName([] { return GetOsInfo(); })
{ }

mdlM_Tape::~mdlM_Tape() = default;

void mdlM_Tape::setControls(Controls controls)
{
    m_controls = std::move(controls);
}

void mdlM_Tape::setSoundOptions(std::function<SoundOptions()> options)
{
    m_options = std::move(options);
}

void mdlM_Tape::setOsName(std::function<QString()> osName)
{
    m_osName = std::move(osName);
}

bool mdlM_Tape::onVista() const
{
    // The one system on which the speech control was known not to work.
    return m_osName && m_osName() == vistaName();
}

void mdlM_Tape::InitTape()
{
    // The engine's files decide now; its slow start waits until a list of
    // announcements is loaded, so that start-up does not pay for it.
    if (!onVista())
        m_engine = SpeechEngine::prepare([this] { speechFailed(); });
    m_speechAvailable = m_engine != nullptr;
    showSpeechState();
}

void mdlM_Tape::showSpeechState()
{
    if (m_controls.setFrameCaption)
        m_controls.setFrameCaption(
            m_speechAvailable ? QStringLiteral("音合使用可") : QStringLiteral("音合使用不可"));
    if (m_controls.setFrameEnabled)
        m_controls.setFrameEnabled(m_speechAvailable);
}

void mdlM_Tape::speechFailed()
{
    // As if the engine could not be created at all.
    m_speechAvailable = false;
    showSpeechState();
}

void mdlM_Tape::ReleaseTape()
{
    m_engine.reset();
}

void mdlM_Tape::loadFailed()
{
    if (m_controls.setFrameEnabled)
        m_controls.setFrameEnabled(false);
}

void mdlM_Tape::LoadTapeList(const QString &folder, const QString &route)
{
    if (onVista())
        return;

    // Nothing changes until the file has been read whole: a missing,
    // unreadable or oversized file leaves the previous route's list.
    const QString path = TapeFile::findFile(folder, route);
    if (path.isEmpty())
        return loadFailed();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > TapeFile::MaxFileBytes)
        return loadFailed();
    const QByteArray bytes = file.read(TapeFile::MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return loadFailed();
    const TapeFile::Result read = TapeFile::read(bytes);
    if (!read.ok() && read.errorLine == 0)
        return loadFailed();

    // The count and the list are replaced before the entries are read, so
    // a bad number leaves the entries before it and the position on it.
    m_tapeCount = qint32(read.lineCount);
    m_tapeList = QList<TapeEntry>(read.lineCount);
    m_tapePos = 0;
    for (qsizetype i = 0; i < read.entries.size() && i < m_tapeList.size(); ++i)
        m_tapeList[i] = read.entries[i];
    if (!read.ok()) {
        m_tapePos = qint32(read.errorLine);
        return loadFailed();
    }

    if (m_speechAvailable) {
        m_engine->warmUp();
        if (m_controls.setFrameEnabled)
            m_controls.setFrameEnabled(true);
        if (m_controls.enableButtons)
            m_controls.enableButtons();
    }
    m_tapePos = 0;
}

QString mdlM_Tape::flagSound(const SoundOptions &options, qint32 n) const
{
    const qint16 flag = GetTapeSoundFlag(n);
    if (flag >= 1 && flag <= 3)
        return options.flagSounds[std::size_t(flag - 1)];
    return {};
}

void mdlM_Tape::playChime(const QString &file, const QString &channel, qint16 sync)
{
    // An empty choice plays nothing; the player itself ignores missing files.
    if (!file.isEmpty())
        m_sound.PlaySnd(file, channel, sync, 0);
}

void mdlM_Tape::TapeNext()
{
    ++m_tapePos;
    if (m_tapePos > m_tapeCount) {
        m_tapePos = m_tapeCount;
        return;
    }
    const SoundOptions options = m_options ? m_options() : SoundOptions {};
    playChime(options.alwaysSameSound ? options.alwaysSound : flagSound(options, m_tapePos),
        QStringLiteral("S3"), options.sync);
    SpeakTape(m_tapePos);
}

void mdlM_Tape::TapeBack()
{
    --m_tapePos;
    if (m_tapePos < 1) {
        m_tapePos = 1;
        return;
    }
    const SoundOptions options = m_options ? m_options() : SoundOptions {};
    playChime(flagSound(options, m_tapePos), QStringLiteral("S2"), options.sync);
    SpeakTape(m_tapePos);
}

void mdlM_Tape::SpeakTape(qint32 n)
{
    if (!m_engine || n < 1 || n > m_tapeList.size())
        return;
    if (!m_engine->stop())
        return;
    if (!m_engine->speak(m_tapeList[n - 1].Text))
        return;
    if (m_engine->status() == -1)
        m_engine->stop();
}

void mdlM_Tape::StopTape()
{
    if (m_engine)
        m_engine->stop();
}

qint16 mdlM_Tape::GetTapeSoundFlag(qint32 n) const
{
    if (n < 1 || n > m_tapeCount || n > m_tapeList.size())
        return 0;
    return m_tapeList[n - 1].SoundFlag;
}

qint16 mdlM_Tape::GetTapeStepFlag(qint32 n) const
{
    if (n < 1 || n > m_tapeCount || n > m_tapeList.size())
        return 0;
    return m_tapeList[n - 1].StepFlag;
}
