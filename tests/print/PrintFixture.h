#pragma once

#include "print/FareTableLayout.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// Routes made for the printed fare table, and the PDF read back with
// poppler's tools as a reader would.
namespace PrintFixture {

// The fare from ticket k to stop n (both 1-based) is 200 n + k: every fare
// of a route up to 150 stops is different, so a fare in the wrong cell shows.
inline qint16 fareOf(int k, int n)
{
    return static_cast<qint16>(200 * n + k);
}

inline QString stopName(int count, int n)
{
    static const QStringList small = {QStringLiteral("駅前"), QStringLiteral("市役所前"),
        QStringLiteral("中央公園"), QStringLiteral("県立病院"), QStringLiteral("バスターミナル")};
    if (count <= small.size())
        return small[n - 1];
    return QStringLiteral("停留所%1").arg(n, 3, 10, QLatin1Char('0'));
}

inline FareTableSource route(int count, const QString &number = QStringLiteral("12"))
{
    FareTableSource source;
    source.routeNo = number;
    source.routeName = QStringLiteral("駅前循環線");
    source.date = QDate(2025, 4, 1);
    for (int n = 1; n <= count; ++n) {
        FareRecord stop;
        stop.name = stopName(count, n);
        stop.ticketNo = static_cast<qint16>(n);
        for (int k = 1; k < n; ++k)
            stop.fares[static_cast<size_t>(k - 1)] = fareOf(k, n);
        source.stops.push_back(stop);
    }
    return source;
}

// The tool's output, or nullopt when it failed; a missing tool skips.
inline std::optional<QString> run(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: "
                      << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

struct PageSize
{
    double width = 0, height = 0; // points
    QString name; // as pdfinfo names the size, "A4" or "A3"
};

// Every page's size.
inline std::vector<PageSize> pageSizes(const QString &pdf)
{
    std::vector<PageSize> sizes;
    const std::optional<QString> info = run(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"),
            pdf});
    if (!info)
        return sizes;
    static const QRegularExpression line(
        QStringLiteral(R"(^Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+)\s+pts(?:\s+\((\w+)\))?)"),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(*info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return sizes;
}

// The text of each page, laid out as on paper.
inline QStringList pageTexts(const QString &pdf)
{
    const std::optional<QString> text
        = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text)
        return {};
    QStringList pages = text->split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace PrintFixture
