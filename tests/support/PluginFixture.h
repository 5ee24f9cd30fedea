#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Small ticket plug-ins for the tests, built as JSON so that each test
// changes only what its case is about.
namespace PluginFixture {

// 120 x 60, prints date, time and stop name, no barcode, no company.
inline QJsonObject plain()
{
    return QJsonObject {
        {QStringLiteral("format"), QStringLiteral("kirevo-ticket-plugin")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("width"), 120},
        {QStringLiteral("height"), 60},
        {QStringLiteral("prints"),
            QJsonObject {{QStringLiteral("date"), true}, {QStringLiteral("time"), true},
                {QStringLiteral("routeNumber"), false}, {QStringLiteral("stopName"), true},
                {QStringLiteral("barcode"), false}}},
        {QStringLiteral("comment"), QStringLiteral("試験用")},
        {QStringLiteral("items"), QJsonArray {}},
    };
}

// 200 x 90 with two companies, a large ticket number in the box
// x 150 ... 199, y 0 ... 39, and one barcode A + route(3) + ticket(3) + B
// at the bottom.
inline QJsonObject withBarcode()
{
    QJsonObject p = plain();
    p[QStringLiteral("width")] = 200;
    p[QStringLiteral("height")] = 90;
    QJsonObject prints = p[QStringLiteral("prints")].toObject();
    prints[QStringLiteral("routeNumber")] = true;
    prints[QStringLiteral("barcode")] = true;
    p[QStringLiteral("prints")] = prints;
    p[QStringLiteral("barcode")] = QJsonObject {{QStringLiteral("count"), 1},
        {QStringLiteral("scheme"), 2}, {QStringLiteral("routeMax"), 999},
        {QStringLiteral("firstStop"), 1}, {QStringLiteral("lastStop"), 250}};
    p[QStringLiteral("companies")]
        = QJsonArray {QStringLiteral("甲交通"), QStringLiteral("乙観光")};
    p[QStringLiteral("items")] = QJsonArray {
        QJsonObject {{QStringLiteral("type"), QStringLiteral("field")},
            {QStringLiteral("field"), QStringLiteral("ticketNumber")}, {QStringLiteral("x"), 199},
            {QStringLiteral("y"), 0}, {QStringLiteral("size"), 36},
            {QStringLiteral("weight"), QStringLiteral("bold")},
            {QStringLiteral("align"), QStringLiteral("right")}},
        QJsonObject {{QStringLiteral("type"), QStringLiteral("barcode")}, {QStringLiteral("x"), 0},
            {QStringLiteral("y"), 50}, {QStringLiteral("height"), 30},
            {QStringLiteral("narrow"), 1}, {QStringLiteral("ratio"), 3.0},
            {QStringLiteral("start"), QStringLiteral("A")},
            {QStringLiteral("stop"), QStringLiteral("B")},
            {QStringLiteral("parts"),
                QJsonArray {QJsonObject {{QStringLiteral("field"), QStringLiteral("routeNumber")},
                                {QStringLiteral("width"), 3}},
                    QJsonObject {{QStringLiteral("field"), QStringLiteral("ticketNumber")},
                        {QStringLiteral("width"), 3}}}}},
    };
    return p;
}

inline QByteArray bytes(const QJsonObject &plugin)
{
    return QJsonDocument(plugin).toJson();
}

inline bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace PluginFixture
