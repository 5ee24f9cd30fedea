#include "TestSeams.h"

#include "platform/MessageBox.h"
#include "platform/SystemClock.h"

void SeamedTest::SetUp()
{
    MessageBox::setTestMode(true);
    MessageBox::clearTestState();
    sleeps.clear();
    SystemClock::setSleepHandler([this](int ms) { sleeps.append(ms); });
    SystemClock::setFixedNow(std::nullopt);
}

void SeamedTest::TearDown()
{
    MessageBox::clearTestState();
    SystemClock::setSleepHandler({});
    SystemClock::setFixedNow(std::nullopt);
}
