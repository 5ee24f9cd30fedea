#pragma once

#include "Hy3Bytes.h"
#include "TestSeams.h"
#include "platform/Cp932.h"
#include "sound/WavFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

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

    // A ramp that no other sound of the ride could make by chance.
    static std::vector<qint16> stepSamples()
    {
        std::vector<qint16> s(StepSoundFrames);
        for (int i = 0; i < StepSoundFrames; ++i)
            s[std::size_t(i)] = qint16(1000 + (i % 200) * 50);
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

    QTemporaryDir data;
};
