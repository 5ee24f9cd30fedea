#pragma once

#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "app/KirevoApp.h"
#include "board/BoardModelSettings.h"
#include "board/Form1.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "record/BoardFrame.h"
#include "settings/IniRecords.h"
#include "sound/SoundDevice.h"
#include "sound/WavFile.h"
#include "sound/mdlSndAPI.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

class SilentDevice : public SoundDevice
{
public:
    void close(const QString &) override { }
    bool open(const QString &, const QString &, SoundType) override { return true; }
    void play(const QString &, bool) override { }
    void stop(const QString &) override { }
    bool isOpen(const QString &) const override { return false; }
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }
};

// A route of four stops in a folder of its own, a step sound of known
// samples and a settings file that names them; the third stop's name is
// long enough to scroll.
class RecordFixture : public SeamedTest
{
protected:
    static constexpr int StepSoundFrames = 9600; // 0.2 s at 48 kHz

    static QString stopName(int n)
    {
        static const char *names[] = {"一番町", "二番町", "中央図書館前東口通り", "終点"};
        return QString::fromUtf8(names[n - 1]);
    }
    // The fare of ticket k at stop n.
    static int fare(int n, int k) { return k <= n ? 100 * n + 10 * k : 0; }

    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(data.isValid());
        QByteArray route = Hy3Bytes::le16(4);
        for (int n = 1; n <= 4; ++n) {
            QByteArray rec = Hy3Bytes::record(Cp932::encode(stopName(n)), n, {});
            const qsizetype fares = rec.size() - 300;
            for (int k = 1; k <= 150; ++k)
                rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(fare(n, k)));
            route += rec;
        }
        write(QStringLiteral("7.hy3"), route);
        write(QStringLiteral("step.wav"), WavFile::pcm16Mono(stepSamples(), 48000));
    }

    // A 480 Hz tone, with no offset that a lossy encoder would smear.
    static std::vector<qint16> stepSamples()
    {
        std::vector<qint16> s(StepSoundFrames);
        for (int i = 0; i < StepSoundFrames; ++i)
            s[std::size_t(i)] = qint16(std::lround(8000 * std::sin(2 * M_PI * i / 100.0)));
        return s;
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // The settings file, made by the settings tool from readable lines.
    QString settings(const QStringList &extra = {}) const
    {
        QStringList lines {QStringLiteral("Text2(0) = ") + data.path(),
            QStringLiteral("Text2(1) = ") + data.path(),
            QStringLiteral("txtSelectSound(7) = ") + data.filePath(QStringLiteral("step.wav"))};
        lines += extra;
        write(QStringLiteral("settings.txt"), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        const QString out = data.filePath(QStringLiteral("KirevoVoz4.in4"));
        QFile::remove(out);
        QProcess p;
        p.start(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-in4"),
            {QStringLiteral("make"), data.filePath(QStringLiteral("settings.txt")), out});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return out;
    }

    // The board of a program driven by hand to stop n of the route, after
    // the board's menu entries `chosen` (by their names) were triggered.
    QImage boardAt(int n, const QStringList &chosen = {})
    {
        // Each board starts from the defaults, whatever an earlier one chose.
        QFile::remove(BoardModelSettings::filePath());
        KirevoApp app(std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
        app.setExitHandler([] {});
        app.start();
        for (const QString &name : chosen) {
            QAction *entry = app.board().findChild<QAction *>(name);
            EXPECT_TRUE(entry) << name.toStdString();
            if (entry)
                entry->trigger();
        }
        IniRecords::Settings records = app.optionValues();
        records.folder.Text2[0] = data.path();
        app.SetOptionInfo(records);
        frmCtl &panel = app.panel();
        for (QPushButton *key : {panel.CommandButton1[10], panel.CommandButton1[7],
                 panel.CommandButton1[11], panel.CommandButton1[1], panel.Command1[1]})
            QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(10, 10));
        for (int i = 1; i < n; ++i)
            QTest::mouseClick(panel.Command2[1], Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
        return BoardFrame::render(app.board(), 1);
    }

    QTemporaryDir data;
};
