#include "gtfs/GtfsArchive.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The shared libraries the loader maps at exec, and those they bring in
// turn, as ldd lists them.
QString linkedLibraries(const QString &binary)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {binary});
    if (!ldd.waitForFinished(30000) || ldd.exitStatus() != QProcess::NormalExit
        || ldd.exitCode() != 0)
        return QStringLiteral("<ldd failed: %1>")
            .arg(QString::fromLocal8Bit(ldd.readAllStandardError()));
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

} // namespace

// libzip brings the crypto library, more than a megabyte resident: neither
// may be mapped when the program or a tool starts, only once the zip module
// is loaded for a .zip feed.
TEST(GtfsZipModuleTest, NothingBuiltWithTheLibraryLinksLibzipAtExec)
{
    const char *const programs[] = {"KirevoVoz4", "kirevo-hy3", "kirevo-in4"};
    for (const char *program : programs) {
        SCOPED_TRACE(program);
        const QString libraries
            = linkedLibraries(QStringLiteral(KIREVO_BINARY_DIR "/") + QLatin1String(program));
        // The list was read: the program links Qt.
        ASSERT_TRUE(libraries.contains(QLatin1String("libQt6Core"))) << libraries.toStdString();
        EXPECT_FALSE(libraries.contains(QLatin1String("libzip"))) << libraries.toStdString();
        EXPECT_FALSE(libraries.contains(QLatin1String("libcrypto"))) << libraries.toStdString();
    }

    // The module itself does link it, so the reading above would see it.
    const QString module = linkedLibraries(QStringLiteral(KIREVO_BINARY_DIR "/lib/")
        + QLatin1String(GtfsArchive::zipModuleFileName()));
    EXPECT_TRUE(module.contains(QLatin1String("libzip"))) << module.toStdString();
}
