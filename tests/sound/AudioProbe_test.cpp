/*
 * Checks what the program prints when no sound output can be found. The second test starts this
 * same executable again with an environment that leads to no sound server and no card, lets it run
 * only the disabled test, and then counts the messages in its error output.
 */
#include <gtest/gtest.h>

#include "sound/GstSoundModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

// Run by the test below in a process of its own: the output is looked for
// once per process, however often sound is prepared.
TEST(AudioProbe, DISABLED_LooksForTheOutput)
{
    std::unique_ptr<SoundDevice> device = GstSoundModule::makeDevice();
    ASSERT_NE(device, nullptr);
    device->prepare({SoundType::WaveAudio});
    // Repeated on purpose: the parent expects the message once, not once for each call.
    device->prepare({SoundType::WaveAudio});
}

TEST(AudioProbe, WithoutADeviceSaysSoundIsOffInOneLineAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A machine whose sound servers are gone and whose ALSA knows no card.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString noCards = dir.filePath(QStringLiteral("alsa.conf"));
    // The temporary QFile closes at the end of the statement and leaves an empty configuration
    // behind.
    QFile(noCards).open(QIODevice::WriteOnly);
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), noCards);
    env.insert(QStringLiteral("PULSE_SERVER"),
        QStringLiteral("unix:") + dir.filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("PIPEWIRE_REMOTE"), dir.filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // A log level inherited from the caller could add lines to the output.
    env.remove(QStringLiteral("ALSOFT_LOGLEVEL"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=AudioProbe.DISABLED_LooksForTheOutput"),
            QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    // Comes before the skip below, so a child that crashes fails the test even without the
    // message.
    ASSERT_EQ(child.exitCode(), 0) << err.toStdString();
    if (!err.contains(QStringLiteral("sound is off")))
        GTEST_SKIP() << "this machine has a sound output the test cannot hide";
    EXPECT_FALSE(err.contains(QStringLiteral("ALSA lib"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("AL lib"))) << err.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("sound is off")), 1) << err.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("音は鳴りません")), 1) << err.toStdString();
}
