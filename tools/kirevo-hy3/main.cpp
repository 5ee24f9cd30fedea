// kirevo-hy3: makes fare data files (.hy3) from CSV and turns them back.
//
// Exit codes: 0 done, 1 the input or output failed (one line on stderr),
// 2 the command line was wrong (usage on stderr).

#include "fare/FareCsv.h"
#include "fare/FareFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-hy3 import ROUTE.csv OUT.hy3   CSV から運賃データファイルを作る\n"
      "                                        (make a fare data file from CSV)\n"
      "  kirevo-hy3 export IN.hy3              運賃データファイルを CSV で標準出力へ\n"
      "                                        (write a fare data file as CSV to stdout)\n"
      "  kirevo-hy3 --help                     この説明 (this text)\n";

void printLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int fail(const QString &file, const QString &message)
{
    printLine(stderr, QStringLiteral("kirevo-hy3: %1: %2").arg(file, message));
    return ExitFailure;
}

int failAt(const QString &file, const FareCsv::Error &error)
{
    if (error.line > 0)
        return fail(QStringLiteral("%1:%2").arg(file).arg(error.line), error.message);
    if (error.offset >= 0)
        return fail(file, QStringLiteral("バイト位置 %1: %2").arg(error.offset).arg(error.message));
    return fail(file, error.message);
}

int usage()
{
    std::fputs(Usage, stderr);
    return ExitUsage;
}

bool readAll(const QString &path, QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return false;
    }
    return true;
}

int importCommand(const QString &csvPath, const QString &outPath)
{
    QByteArray csv;
    QString error;
    if (!readAll(csvPath, csv, error))
        return fail(csvPath, error);
    const FareCsv::ImportResult imported = FareCsv::importCsv(csv);
    if (!imported.ok)
        return failAt(csvPath, imported.error);
    const FareFile::WriteResult written = FareFile::write(imported.records);
    if (!written.ok())
        return fail(csvPath, written.error);

    // Whole or not at all: an existing file stays as it was on any failure.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(outPath, QStringLiteral("書き込めません: %1").arg(out.errorString()));
    if (out.write(written.bytes) != written.bytes.size() || !out.commit()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(outPath, QStringLiteral("書き込めません: %1").arg(reason));
    }
    return 0;
}

int exportCommand(const QString &hy3Path)
{
    QByteArray bytes;
    QString error;
    if (!readAll(hy3Path, bytes, error))
        return fail(hy3Path, error);
    const FareCsv::ExportResult exported = FareCsv::exportCsv(bytes);
    if (!exported.ok)
        return failAt(hy3Path, exported.error);
    const auto size = static_cast<size_t>(exported.csv.size());
    if (std::fwrite(exported.csv.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        return fail(QStringLiteral("stdout"), QStringLiteral("書き込めません"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (args.size() == 1
        && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("import"))
        return importCommand(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("export"))
        return exportCommand(args[1]);
    return usage();
}
