#include "TestSeams.h"

#include "board/DigitSettingsDialog.h"
#include "dialogs/DateDialog.h"
#include "dialogs/KirevoChooseColor.h"
#include "dialogs/KirevoFileDlg.h"
#include "dialogs/KirevoFolderDlg.h"
#include "dialogs/MessageBox.h"
#include "dialogs/VersionBox.h"
#include "platform/OpenFolder.h"
#include "platform/SystemClock.h"
#include "settings/SettingsLocation.h"
#include "speech/SpeechEngine.h"

#include <QFile>
#include <QUrl>

void SeamedTest::SetUp()
{
    MessageBox::setTestMode(true);
    MessageBox::clearTestState();
    sleeps.clear();
    SystemClock::setSleepHandler([this](int ms) { sleeps.append(ms); });
    SystemClock::setFixedNow(std::nullopt);
    SystemClock::setElapsedSource({});
    settingsDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(settingsDir->isValid());
    SettingsLocation::setFolderOverride(settingsDir->path());
    configDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(configDir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir->path()));
    // A picker that a test did not expect would wait for a user for ever,
    // and a folder opened in a test would start a file manager: both fail
    // the test and give the cancelled answer instead.
    setKirevoFileDlgHandler([](QWidget *, qint32, const QString &, const QString &,
                                const QString &title, const QString &) {
        ADD_FAILURE() << "unexpected file picker: " << title.toStdString();
        return QString();
    });
    setKirevoFolderDlgHandler([](QWidget *, const QString &title, const QString &) {
        ADD_FAILURE() << "unexpected folder picker: " << title.toStdString();
        return QString();
    });
    setKirevoChooseColorHandler([](QWidget *, quint32 &, std::array<quint32, 17> &) {
        ADD_FAILURE() << "unexpected colour picker";
        return 0;
    });
    setCall_dlg111Handler([](QWidget *, SystemTime &) {
        ADD_FAILURE() << "unexpected date picker";
        return 0;
    });
    setOpenFolderHandler([](const QUrl &url) {
        ADD_FAILURE() << "unexpected folder opened: " << url.toString().toStdString();
        return false;
    });
    // As on a machine without speech, unless a test brings its own engine.
    SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
}

void SeamedTest::TearDown()
{
    MessageBox::clearTestState();
    setCall_dlg100Handler({});
    setCall_dlg110Handler({});
    setKirevoFileDlgHandler({});
    setKirevoFolderDlgHandler({});
    setKirevoChooseColorHandler({});
    setCall_dlg111Handler({});
    setOpenFolderHandler({});
    SystemClock::setSleepHandler({});
    SystemClock::setFixedNow(std::nullopt);
    SystemClock::setElapsedSource({});
    SettingsLocation::setFolderOverride({});
    // Back to the program's own folder in the temporary home of TestMain.
    qputenv("XDG_CONFIG_HOME", qgetenv("KIREVO_TEST_CONFIG_HOME"));
    configDir.reset();
    settingsDir.reset();
    SpeechEngine::setFactory({});
}
