/*
 * Turns the typed route and section texts into numbers, decides from a record count whether a
 * route can run, and builds the Japanese texts shown when it cannot. The functions keep no state
 * and open no message box themselves. Both text conversions go through leadingNumber, and the
 * section they yield is what checkCount weighs the count against.
 */
#include "panel/RouteSetting.h"

#include "faredata/DataIo.h"
#include "faredata/RouteFiles.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace RouteSetting {

qint64 leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Parsing stops at the first character outside ASCII 0 to 9, so "12a" gives 12 and full-width
    // digits count as none.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        // Saturate instead of overflowing; any such number is out of range anyway.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            value = std::numeric_limits<qint64>::max() / 10;
        else
            value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

qint16 startSectionFrom(const QString &sectionText)
{
    const qint64 value = leadingNumber(sectionText);
    if (value <= 0)
        return 1;
    if (value >= 301)
        return 300;
    // The checks above leave 1 to 300, so the narrowing loses nothing.
    return qint16(value);
}

QString routeNumberString(const QString &routeText)
{
    return QString::number(leadingNumber(routeText));
}

Refusal checkCount(qint16 count, qint16 startSection)
{
    // Tested first because a count of 0 would also meet the next condition and get the wrong
    // message.
    if (count == 0)
        return Refusal::ZeroCount;
    // The count must exceed the section: section 5 is refused with 5 records and accepted with 6.
    // A negative count also ends here.
    if (count <= startSection)
        return Refusal::SectionTooHigh;
    if (count > DataIo::RowCount)
        return Refusal::TooManyStops;
    return Refusal::None;
}

QString refusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::ZeroCount:
        return QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
    case Refusal::SectionTooHigh:
        return QStringLiteral(
            "指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
    case Refusal::TooManyStops:
        return QStringLiteral("指定した系統のデータが多すぎます（最大301件）...");
    case Refusal::None: break;
    }
    return {};
}

QString missingFileMessage()
{
    return QStringLiteral("指定した系統のデータがありません...");
}

QString missingFileDetail(const QString &fareFolder, const QString &routeNumber)
{
    const QFileInfo file(
        RouteFiles::fareFilePath(RouteFiles::folderOf(fareFolder), routeNumber));
    QString detail = QStringLiteral("探したファイル：%1\n探したフォルダー：%2")
                         .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                             QDir::toNativeSeparators(file.absolutePath()));
    if (fareFolder.isEmpty())
        detail += QStringLiteral(
            "\n運賃データのフォルダーが指定されていないため、作業フォルダーを探しました。");
    detail += QStringLiteral("\n（ファイル名の大文字と小文字の違いは問いません）");
    return detail;
}

QString refusedFileDetail(const QString &path, qint16 count)
{
    return QStringLiteral("運賃データファイル：%1\n停留所の件数：%2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
        .arg(count);
}

QString truncatedMessage(const QString &path, qint16 count, qsizetype complete)
{
    // The path goes in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("運賃データが途中で切れています（%1件中%2件が完全）：%3")
        .arg(count)
        .arg(complete)
        .arg(path);
}

} // namespace RouteSetting
