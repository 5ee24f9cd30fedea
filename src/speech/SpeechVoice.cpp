/*
 * Limits voice settings to their valid ranges and carries them to and from a configuration file.
 * Loading and saving both pass through clamped(), so neither a file edited by hand nor a caller's
 * odd values get past the limits. Loading falls back to defaults, while saving reports failure to
 * the caller.
 */
#include "speech/SpeechVoice.h"

#include "platform/UserConfigFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

// A missing key or text that is no whole number clears ok and gives the fallback; a number out of
// range passes here and is left to clamped().
int readInt(const QSettings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

SpeechVoice SpeechVoice::clamped() const
{
    SpeechVoice out = *this;
    out.rate = std::clamp(rate, MinRate, MaxRate);
    out.pitch = std::clamp(pitch, MinPitch, MaxPitch);
    out.volume = std::clamp(volume, MinVolume, MaxVolume);
    // A variant names a file of the voice data: only a plain name is kept.
    static const auto plain = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
    };
    // A bad name is dropped whole, not shortened: "a/b" or a name of 41 characters becomes empty.
    // An empty name passes as it is.
    if (!std::all_of(out.variant.begin(), out.variant.end(), plain) || out.variant.size() > 40)
        out.variant.clear();
    return out;
}

QString SpeechVoice::defaultPath()
{
    // The program's own configuration folder, spelled out so that the
    // announcement tool finds the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/KirevoVoz4/speech.conf");
}

SpeechVoice SpeechVoice::load(const QString &path)
{
    SpeechVoice voice;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return voice;
    UserConfigFile file(path);
    const QSettings &settings = file.settings();
    // Each default serves as its own fallback, so one unreadable value does not cost the others.
    voice.rate = readInt(settings, QStringLiteral("voice/rate"), voice.rate);
    voice.pitch = readInt(settings, QStringLiteral("voice/pitch"), voice.pitch);
    voice.volume = readInt(settings, QStringLiteral("voice/volume"), voice.volume);
    voice.variant = settings.value(QStringLiteral("voice/variant")).toString();
    return voice.clamped();
}

bool SpeechVoice::save(const SpeechVoice &voice, const QString &path)
{
    // mkpath() also succeeds when the folder already exists, so false here means an empty path or
    // a folder that cannot be made.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    UserConfigFile file(path);
    QSettings &settings = file.settings();
    const SpeechVoice v = voice.clamped();
    settings.setValue(QStringLiteral("voice/rate"), v.rate);
    settings.setValue(QStringLiteral("voice/pitch"), v.pitch);
    settings.setValue(QStringLiteral("voice/volume"), v.volume);
    settings.setValue(QStringLiteral("voice/variant"), v.variant);
    return file.save().ok;
}
