#include <gtest/gtest.h>

#include "ToolFixture.h"

#include <QFileInfo>

namespace {

// Each tool that prints its result to standard output, with the output going
// to a device that is always full, as a full disk would be.
class ToolStdoutTest : public ToolFixture, public ::testing::WithParamInterface<QStringList>
{
protected:
    ToolStdoutTest()
        : ToolFixture(GetParam().first())
    { }
};

QString demo(const char *name)
{
    return QStringLiteral(KIREVO_SOURCE_DIR "/demo/") + QString::fromUtf8(name);
}

} // namespace

TEST_P(ToolStdoutTest, AFailedWriteIsAnErrorNotSuccess)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
    QStringList arguments = GetParam().mid(1);
    if (GetParam().first() == QStringLiteral("kirevo-in4")) {
        // The settings file to print is made first, with the same tool.
        const ToolRun made = run(
            {QStringLiteral("make"), demo("KirevoVoz4.in4.txt"), path(QStringLiteral("s.in4"))});
        ASSERT_EQ(made.exitCode, 0) << made.errText().toStdString();
        arguments << path(QStringLiteral("s.in4"));
    }
    // The same run succeeds when the output has room.
    const ToolRun fine = run(arguments);
    ASSERT_EQ(fine.exitCode, 0) << fine.errText().toStdString();
    ASSERT_FALSE(fine.out.isEmpty());

    stdoutFile = QStringLiteral("/dev/full");
    const ToolRun full = run(arguments);
    EXPECT_EQ(full.exitCode, 1);
    const QString err = full.errText();
    EXPECT_TRUE(err.startsWith(GetParam().first() + QStringLiteral(": stdout: ")))
        << err.toStdString();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolStdoutTest,
    ::testing::Values(
        QStringList {QStringLiteral("kirevo-hy3"), QStringLiteral("export"), demo("1.hy3")},
        QStringList {QStringLiteral("kirevo-in4"), QStringLiteral("dump")},
        QStringList {
            QStringLiteral("kirevo-ticket"), QStringLiteral("check"), demo("plugins/sakurano.4SP")},
        QStringList {QStringLiteral("kirevo-tape"), QStringLiteral("check"), demo("1tp.csv")}),
    [](const ::testing::TestParamInfo<QStringList> &info) {
        // Named after the tool, with the dash that test names cannot hold.
        return QString(info.param.first())
            .replace(QLatin1Char('-'), QLatin1Char('_'))
            .toStdString();
    });
