/*
 * Keeps the live recording's scale and frame rate in a small settings file of their own; load()
 * and save() open that file and leave the keys and the checks to read() and write().
 */
#include "record/RecordingChoice.h"

#include "platform/UserConfigFile.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString ScaleKey = QStringLiteral("LiveRecording/scale");
const QString FpsKey = QStringLiteral("LiveRecording/fps");

} // namespace

int RecordingChoice::scaleFor(int viewFactor) const
{
    // With the automatic scale a view factor of 6 gives 4, and a factor of 0 gives 2.
    if (scale != AutomaticScale)
        return scale;
    return viewFactor > 0 ? std::clamp(viewFactor, 1, MaxScale) : DefaultScale;
}

QString RecordingChoice::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/recording.conf");
}

RecordingChoice RecordingChoice::load()
{
    UserConfigFile file(filePath());
    return read(file.settings());
}

bool RecordingChoice::save() const
{
    UserConfigFile file(filePath());
    write(file.settings());
    return file.save().ok;
}

RecordingChoice RecordingChoice::read(const QSettings &settings)
{
    RecordingChoice c;
    bool ok = false;
    const int scale = settings.value(ScaleKey).toInt(&ok);
    // Each value is checked alone, so a bad scale does not lose a good fps; a missing key leaves
    // ok false.
    if (ok && scale >= AutomaticScale && scale <= MaxScale)
        c.scale = scale;
    const int fps = settings.value(FpsKey).toInt(&ok);
    if (ok && (fps == 30 || fps == 60))
        c.fps = fps;
    return c;
}

void RecordingChoice::write(QSettings &settings) const
{
    settings.setValue(ScaleKey, scale);
    settings.setValue(FpsKey, fps);
}
