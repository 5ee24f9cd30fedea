/*
 * Turns the board's settings into keys of one configuration file and back. load() and save()
 * handle the whole record through read() and write(), while loadFareRules() and saveFareRules()
 * touch only the two rule keys, sharing readRules() and writeRules() with the full path so that
 * both agree on the format. Reading starts from the defaults and replaces a value only when the
 * stored one is understood, so one bad entry does not spoil the others.
 */
#include "board/BoardModelSettings.h"

#include "platform/UserConfigFile.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString ModelKey = QStringLiteral("BoardModel/model");
const QString PagesKey = QStringLiteral("BoardModel/pages");
const QString SecondsKey = QStringLiteral("BoardModel/pageSeconds");
const QString ChildRuleKey = QStringLiteral("FareKinds/childFromAdult");
const QString IcRuleKey = QStringLiteral("FareKinds/icFromCash");

// Only the word the file itself writes turns an option on.
bool isOn(const QSettings &settings, const QString &key)
{
    // A missing key gives an empty string and so means off; "1" or "TRUE" also count as off.
    return settings.value(key).toString() == QLatin1String("true");
}

FareKinds::Rules readRules(const QSettings &settings)
{
    FareKinds::Rules rules;
    rules.childFromAdult = isOn(settings, ChildRuleKey);
    rules.icFromCash = isOn(settings, IcRuleKey);
    return rules;
}

void writeRules(QSettings &settings, const FareKinds::Rules &rules)
{
    settings.setValue(ChildRuleKey, rules.childFromAdult);
    settings.setValue(IcRuleKey, rules.icFromCash);
}
const QString FaresKey = QStringLiteral("FareDisplay/fares");
const QString FareRowsKey = QStringLiteral("FareDisplay/rows");
const QString FourDigitsKey = QStringLiteral("FareDisplay/fourDigits");

QString &fileOverride()
{
    // Created on the first call, so it is ready whoever asks first. An empty path means that no
    // override is set.
    static QString path;
    return path;
}

} // namespace

QString BoardModelSettings::filePath()
{
    if (!fileOverride().isEmpty())
        return fileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/boardmodel.conf");
}

void BoardModelSettings::setFileOverride(const QString &path)
{
    fileOverride() = path;
}

BoardModelSettings BoardModelSettings::load()
{
    UserConfigFile file(filePath());
    return read(file.settings());
}

bool BoardModelSettings::save() const
{
    UserConfigFile file(filePath());
    write(file.settings());
    return file.save().ok;
}

BoardModelSettings BoardModelSettings::read(const QSettings &settings)
{
    BoardModelSettings s;
    // An absent or unknown key matches no model and leaves Standard32 in place; "led60" gives
    // Led60, whose 15 columns and 4 rows make 60 boxes.
    if (const auto id = BoardModel::fromKey(settings.value(ModelKey).toString()))
        s.model = *id;
    s.pages = isOn(settings, PagesKey);
    bool ok = false;
    const int seconds = settings.value(SecondsKey).toInt(&ok);
    // An interval outside the limits is dropped for the default, not moved to the nearest limit as
    // the dialog's spin box does.
    if (ok && seconds >= PageTurner::MinSeconds && seconds <= PageTurner::MaxSeconds)
        s.pageSeconds = seconds;
    s.fareRules = readRules(settings);
    if (const auto fares = FareDisplay::choiceFromKey(settings.value(FaresKey).toString()))
        s.fares = *fares;
    if (const auto rows = FareDisplay::rowsFromKey(settings.value(FareRowsKey).toString()))
        s.fareRows = *rows;
    s.fourDigits = settings.value(FourDigitsKey).toString() == QLatin1String("true");
    return s;
}

void BoardModelSettings::write(QSettings &settings) const
{
    // The model is stored by its box count, not its enum number, so the enum can be reordered
    // without changing what old files mean. Changing a model's columns or rows changes its key.
    settings.setValue(ModelKey, BoardModel::of(model).key());
    settings.setValue(PagesKey, pages);
    settings.setValue(SecondsKey, pageSeconds);
    settings.setValue(FaresKey, FareDisplay::key(fares));
    settings.setValue(FareRowsKey, FareDisplay::key(fareRows));
    settings.setValue(FourDigitsKey, fourDigits);
    writeRules(settings, fareRules);
}

FareKinds::Rules BoardModelSettings::loadFareRules()
{
    UserConfigFile file(filePath());
    return readRules(file.settings());
}

bool BoardModelSettings::saveFareRules(const FareKinds::Rules &rules)
{
    // The file is opened afresh and only the two rule keys are set before saving, so no full
    // record has to be loaded first.
    UserConfigFile file(filePath());
    writeRules(file.settings(), rules);
    return file.save().ok;
}
