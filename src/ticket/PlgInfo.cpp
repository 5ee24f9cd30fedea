/*
 * Words a plug-in's information record as Japanese lines that say what it can print, with the
 * barcode details added only when it prints barcodes.
 */
#include "ticket/PlgInfo.h"

namespace {

QString mark(bool can)
{
    return can ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可");
}

} // namespace

QStringList PlgInfo::capabilityLines() const
{
    QStringList lines;
    // Only exactly 1 means yes; another nonzero value reads as not possible.
    lines << QStringLiteral("日付の印字 ") + mark(date == 1)
          << QStringLiteral("時刻の印字 ") + mark(time == 1)
          << QStringLiteral("系統番号の印字 ") + mark(routeNumber == 1)
          << QStringLiteral("停名の印字 ") + mark(stopName == 1)
          << QStringLiteral("バーコード印字 ") + mark(barcode == 1);
    if (barcode == 1) {
        lines << QStringLiteral("バーコード本数 ---> %1").arg(barcodeCount)
              << QStringLiteral("バーコード系統方式 ")
                + (barcodeScheme == 1 ? QStringLiteral("---> 連番式")
                                      : QStringLiteral("---> 系統番号＋往復フラグ"))
              << QStringLiteral("設定可能な系統範囲 ---> 1 ～ %1").arg(routeMax)
              << QStringLiteral("停留所認識範囲 ---> %1 ～ %2").arg(firstStop).arg(lastStop);
    }
    // This field is a count, so 1 and above all mean yes, unlike the flags above.
    lines << QStringLiteral("社名切り替え:") + mark(companyCount >= 1);
    return lines;
}
