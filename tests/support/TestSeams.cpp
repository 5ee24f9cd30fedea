#include "TestSeams.h"

#include "platform/DigitSettingsDialog.h"
#include "platform/MessageBox.h"
#include "platform/SpeechEngine.h"
#include "platform/SystemClock.h"
#include "platform/VersionBox.h"

void SeamedTest::SetUp()
{
    MessageBox::setTestMode(true);
    MessageBox::clearTestState();
    sleeps.clear();
    SystemClock::setSleepHandler([this](int ms) { sleeps.append(ms); });
    SystemClock::setFixedNow(std::nullopt);
    // As on a machine without speech, unless a test brings its own engine.
    SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
}

void SeamedTest::TearDown()
{
    MessageBox::clearTestState();
    setCall_dlg100Handler({});
    setCall_dlg110Handler({});
    SystemClock::setSleepHandler({});
    SystemClock::setFixedNow(std::nullopt);
    SpeechEngine::setFactory({});
}
