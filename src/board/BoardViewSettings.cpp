/*
 * Stores and restores the state of the board view as four QSettings keys. load and save open the
 * file through UserConfigFile and leave the conversion to read and write, which need only a
 * QSettings object. Both sides share the same key constants, so changing one makes a value already
 * stored under the old key read as its default.
 */
#include "board/BoardViewSettings.h"

#include "board/BoardScale.h"

#include "platform/UserConfigFile.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString FactorKey = QStringLiteral("BoardView/factor");
const QString FitKey = QStringLiteral("BoardView/fitWindow");
const QString FullScreenKey = QStringLiteral("BoardView/fullScreen");
const QString ScreenKey = QStringLiteral("BoardView/screen");

// A bool passed to setValue also matches before it reaches the file, because its QVariant converts
// to the text true.
bool readFlag(const QSettings &settings, const QString &key)
{
    const QVariant v = settings.value(key);
    // Only the words the file itself writes count; anything else is the default.
    return v.isValid() && v.toString() == QLatin1String("true");
}

} // namespace

QString BoardViewSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/boardview.conf");
}

BoardViewSettings BoardViewSettings::load()
{
    UserConfigFile file(filePath());
    return read(file.settings());
}

bool BoardViewSettings::save() const
{
    UserConfigFile file(filePath());
    write(file.settings());
    return file.save().ok;
}

BoardViewSettings BoardViewSettings::read(const QSettings &settings)
{
    BoardViewSettings s;
    bool ok = false;
    // A missing key or a non-number leaves ok false; an out-of-range factor is dropped, not
    // clamped, so 2 stays.
    const int factor = settings.value(FactorKey).toInt(&ok);
    if (ok && factor >= BoardScale::MinFactor && factor <= BoardScale::MaxFactor)
        s.factor = factor;
    s.fitWindow = readFlag(settings, FitKey);
    s.fullScreen = readFlag(settings, FullScreenKey);
    s.screen = settings.value(ScreenKey).toString();
    return s;
}

void BoardViewSettings::write(QSettings &settings) const
{
    settings.setValue(FactorKey, factor);
    settings.setValue(FitKey, fitWindow);
    settings.setValue(FullScreenKey, fullScreen);
    settings.setValue(ScreenKey, screen);
}
