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

// withBarcode() with a printed form around what changes: a frame, a title,
// the company's name and a rule, and the stop name, date, time, route
// number and stop number in the empty top-left corner.
inline QJsonObject withForm()
{
    QJsonObject p = withBarcode();
    const auto text = [](const char *field, int x, int y) {
        return QJsonObject {{QStringLiteral("type"), QStringLiteral("field")},
            {QStringLiteral("field"), QString::fromLatin1(field)}, {QStringLiteral("x"), x},
            {QStringLiteral("y"), y}, {QStringLiteral("size"), 11}};
    };
    QJsonArray items {
        QJsonObject {{QStringLiteral("type"), QStringLiteral("box")}, {QStringLiteral("x"), 0},
            {QStringLiteral("y"), 0}, {QStringLiteral("width"), 200},
            {QStringLiteral("height"), 90}},
        QJsonObject {{QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("text"), QStringLiteral("整理券")}, {QStringLiteral("x"), 100},
            {QStringLiteral("y"), 2}, {QStringLiteral("size"), 10}},
        text("companyName", 4, 2),
        QJsonObject {{QStringLiteral("type"), QStringLiteral("line")}, {QStringLiteral("x1"), 2},
            {QStringLiteral("y1"), 46}, {QStringLiteral("x2"), 140}, {QStringLiteral("y2"), 46}},
        text("stopName", 4, 14),
        text("date", 4, 30),
        text("time", 70, 30),
        text("routeNumber", 110, 14),
        text("stopNumber", 110, 30),
    };
    for (const QJsonValue &item : p[QStringLiteral("items")].toArray())
        items.append(item);
    p[QStringLiteral("items")] = items;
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
