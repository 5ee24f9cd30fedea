#include "TestSeams.h"

#include "app/SettingsLocation.h"
#include "platform/DigitSettingsDialog.h"
#include "platform/MessageBox.h"
#include "platform/SystemClock.h"
#include "platform/VersionBox.h"

void SeamedTest::SetUp()
{
    MessageBox::setTestMode(true);
    MessageBox::clearTestState();
    sleeps.clear();
    SystemClock::setSleepHandler([this](int ms) { sleeps.append(ms); });
    SystemClock::setFixedNow(std::nullopt);
    settingsDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(settingsDir->isValid());
    SettingsLocation::setFolderOverride(settingsDir->path());
}

void SeamedTest::TearDown()
{
    MessageBox::clearTestState();
    setCall_dlg100Handler({});
    setCall_dlg110Handler({});
    SystemClock::setSleepHandler({});
    SystemClock::setFixedNow(std::nullopt);
    SettingsLocation::setFolderOverride({});
    settingsDir.reset();
}
