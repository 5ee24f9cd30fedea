/*
 * Turns the JSON text of a ticket plug-in into a TicketPlugin, stopping at the first fault and
 * telling where it is. load() checks the file on disk and hands its bytes to read(), which parses
 * them and runs a PluginReader over the root. That reader wraps each JSON object in an
 * ObjectReader, which checks types and ranges and refuses keys left unread. The picture's size and
 * the barcode facts are read before the items, because items are checked against them. Faults are
 * thrown inside the reader and become a ReadResult in read().
 */
#include "ticket/TicketPlugin.h"

#include "platform/TextExcerpt.h"
#include "ticket/Nw7.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Upper bounds on what one plug-in may hold; text lengths count UTF-16 units, as QString::size()
// does.
constexpr int MaxItems = 1000;
constexpr int MaxCompanies = 100;
constexpr int MaxNameLength = 100;
constexpr int MaxTextLength = 1000;
constexpr int MaxCommentLength = 10000;
constexpr int MaxBarcodeParts = 40;
// Shared by the digits of a number field and the width of a number in a barcode.
constexpr int MaxFieldWidth = 10;

// Raised inside the reader and turned into its result at the top.
struct Fault
{
    // The path starts at $ for the root and adds keys and indexes, as in $.items[3].size.
    QString path;
    QString message;
};

// Being noreturn, it lets the functions below end in a fault without a return value.
[[noreturn]] void fault(const QString &path, const QString &message)
{
    throw Fault {path, message};
}

// One allowed word of a choice and the value it stands for.
template <typename T> struct Choice
{
    const char *name;
    T value;
};

// Reads one JSON object, remembering which keys it used so that any key
// left over is refused: a misspelt optional key must not pass unnoticed.
class ObjectReader
{
public:
    // A value that is missing or of another type is refused here, so the other methods can rely on
    // having an object.
    ObjectReader(const QJsonValue &value, QString path)
        : m_path(std::move(path))
    {
        if (!value.isObject())
            fault(m_path, QStringLiteral("オブジェクトではありません"));
        m_object = value.toObject();
    }

    const QString &path() const { return m_path; }
    QString pathOf(const QString &key) const { return m_path + QLatin1Char('.') + key; }
    // Does not mark the key as used: a key that is only asked about is still refused by finish().
    bool has(const QString &key) const { return m_object.contains(key); }

    // Every typed read goes through here, which is what marks its key as used. A missing optional
    // key comes back as undefined, and the caller puts its fallback in place; a null in the file
    // is not undefined and fails the type check.
    QJsonValue take(const QString &key, bool required)
    {
        m_used.insert(key);
        QJsonValue value = m_object.value(key);
        if (value.isUndefined() && required)
            fault(pathOf(key), QStringLiteral("必要な項目がありません"));
        return value;
    }

    // Without a fallback the key is required, so *fallback is reached only when there is one. The
    // same holds for boolean(), string() and choice().
    qint64 integer(const QString &key, qint64 min, qint64 max, std::optional<qint64> fallback = {})
    {
        const QJsonValue value = take(key, !fallback);
        if (value.isUndefined())
            return *fallback;
        // JSON numbers are read as doubles, so 12 and 12.0 both pass while 12.5 is refused. The
        // bounds passed in this code fit 32 bits and are exact as doubles.
        const double d = value.toDouble();
        if (!value.isDouble() || !std::isfinite(d) || d != std::floor(d))
            fault(pathOf(key), QStringLiteral("整数ではありません"));
        if (d < double(min) || d > double(max))
            fault(pathOf(key),
                QStringLiteral("%1 から %2 の範囲にありません（%3）")
                    .arg(min)
                    .arg(max)
                    .arg(d, 0, 'g', 17));
        return qint64(d);
    }

    // Always optional, and fractions are allowed; both bounds are inside the range.
    double number(const QString &key, double min, double max, double fallback)
    {
        const QJsonValue value = take(key, false);
        if (value.isUndefined())
            return fallback;
        const double d = value.toDouble();
        if (!value.isDouble() || !std::isfinite(d))
            fault(pathOf(key), QStringLiteral("数ではありません"));
        if (d < min || d > max)
            fault(pathOf(key),
                QStringLiteral("%1 から %2 の範囲にありません（%3）").arg(min).arg(max).arg(d));
        return d;
    }

    bool boolean(const QString &key, std::optional<bool> fallback = {})
    {
        const QJsonValue value = take(key, !fallback);
        if (value.isUndefined())
            return *fallback;
        if (!value.isBool())
            fault(pathOf(key), QStringLiteral("true か false ではありません"));
        return value.toBool();
    }

    // An empty string passes; callers that need text check for that themselves.
    QString string(const QString &key, int maxLength, std::optional<QString> fallback = {})
    {
        const QJsonValue value = take(key, !fallback);
        if (value.isUndefined())
            return *fallback;
        if (!value.isString())
            fault(pathOf(key), QStringLiteral("文字列ではありません"));
        QString text = value.toString();
        if (text.size() > maxLength)
            fault(pathOf(key), QStringLiteral("長すぎます（%1 文字まで）").arg(maxLength));
        return text;
    }

    // Callers name T themselves, since it cannot be deduced from the braced list. A value that is
    // not a string matches no name and gets the same message, which lists the names allowed.
    template <typename T>
    T choice(const QString &key, std::initializer_list<Choice<T>> choices,
        std::optional<T> fallback = {})
    {
        const QJsonValue value = take(key, !fallback);
        if (value.isUndefined())
            return *fallback;
        QStringList names;
        for (const Choice<T> &c : choices) {
            if (value.isString() && value.toString() == QLatin1String(c.name))
                return c.value;
            names << QLatin1String(c.name);
        }
        fault(pathOf(key),
            QStringLiteral("次のどれかではありません: %1").arg(names.join(QStringLiteral(", "))));
    }

    // A missing optional array reads as an empty one.
    QJsonArray array(const QString &key, int maxCount, bool required)
    {
        const QJsonValue value = take(key, required);
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            fault(pathOf(key), QStringLiteral("配列ではありません"));
        QJsonArray list = value.toArray();
        if (list.size() > maxCount)
            fault(pathOf(key), QStringLiteral("多すぎます（%1 個まで）").arg(maxCount));
        return list;
    }

    // Refuses the first key that no read asked for.
    void finish() const
    {
        // Call this after the last read of the object, or keys still to be read would be refused
        // as unknown. The key comes from the file and may be very long, so it is cut for the
        // message.
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!m_used.contains(it.key()))
                fault(pathOf(TextExcerpt::cut(it.key())), QStringLiteral("知らない項目です"));
        }
    }

private:
    QString m_path;
    QJsonObject m_object;
    QSet<QString> m_used;
};

QString indexPath(const QString &path, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

// Builds up m_plugin while reading, and later checks lean on what is already in it; a reader
// therefore serves one read() only.
class PluginReader
{
public:
    TicketPlugin read(const QJsonValue &root)
    {
        ObjectReader top(root, QStringLiteral("$"));
        // The format is checked before anything else, so that some other JSON file is refused for
        // what it is and not for a missing width. A value that is not a string gives an empty text
        // and fails too.
        const QJsonValue format = top.take(QStringLiteral("format"), true);
        if (format.toString() != QLatin1String("kirevo-ticket-plugin"))
            fault(top.pathOf(QStringLiteral("format")),
                QStringLiteral("\"kirevo-ticket-plugin\" ではありません"));
        // The range 1 to 1 accepts this one version; the value itself is not kept.
        top.integer(QStringLiteral("version"), 1, 1);

        // At least 1 each, so the coordinate ranges 0 to width - 1 and 0 to height - 1 used by the
        // items are never empty.
        m_plugin.width = int(top.integer(QStringLiteral("width"), 1, TicketPlugin::MaxSide));
        m_plugin.height = int(top.integer(QStringLiteral("height"), 1, TicketPlugin::MaxSide));

        ObjectReader prints(
            top.take(QStringLiteral("prints"), true), top.pathOf(QStringLiteral("prints")));
        // These flags have no fallback: a plug-in must say yes or no to each of the five.
        m_plugin.printsDate = prints.boolean(QStringLiteral("date"));
        m_plugin.printsTime = prints.boolean(QStringLiteral("time"));
        m_plugin.printsRouteNumber = prints.boolean(QStringLiteral("routeNumber"));
        m_plugin.printsStopName = prints.boolean(QStringLiteral("stopName"));
        const bool barcodes = prints.boolean(QStringLiteral("barcode"));
        prints.finish();

        // The barcode object is required exactly when prints.barcode is true and refused
        // otherwise. Setting m_plugin.barcode here, before the items, is what lets item() accept
        // barcode items.
        if (barcodes)
            m_plugin.barcode = barcodeFacts(
                top.take(QStringLiteral("barcode"), true), top.pathOf(QStringLiteral("barcode")));
        else if (top.has(QStringLiteral("barcode")))
            fault(top.pathOf(QStringLiteral("barcode")),
                QStringLiteral("prints.barcode が false のときは書けません"));
        top.take(QStringLiteral("barcode"), false);

        m_plugin.comment = top.string(QStringLiteral("comment"), MaxCommentLength, QString());
        const QJsonArray companies = top.array(QStringLiteral("companies"), MaxCompanies, false);
        for (qsizetype i = 0; i < companies.size(); ++i) {
            const QString path = indexPath(top.pathOf(QStringLiteral("companies")), i);
            if (!companies[i].isString())
                fault(path, QStringLiteral("文字列ではありません"));
            const QString name = companies[i].toString();
            // Company names may not be empty, unlike the comment.
            if (name.isEmpty() || name.size() > MaxNameLength)
                fault(
                    path, QStringLiteral("1 から %1 文字の社名ではありません").arg(MaxNameLength));
            m_plugin.companies << name;
        }

        const QJsonArray items = top.array(QStringLiteral("items"), MaxItems, true);
        int stopItems = 0;
        qint64 stopArea = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString path = indexPath(top.pathOf(QStringLiteral("items")), i);
            // Appended before the checks on the totals; if one fails, the whole plug-in is dropped
            // with the exception.
            m_plugin.items.append(item(items[i], path));
            // The limits below concern only what is drawn again at each stop; texts, lines, boxes
            // and company names pass without them.
            if (!TicketPlugin::changesPerStop(m_plugin.items.last()))
                continue;
            // Null for a barcode, which has no text size to check.
            const auto *field = std::get_if<TicketPlugin::FieldText>(&m_plugin.items.last());
            if (field != nullptr && field->style.size > TicketPlugin::MaxStopTextSize)
                fault(path + QStringLiteral(".size"),
                    QStringLiteral("停留所ごとに変わる項目の文字の大きさは %1 までです（%2）")
                        .arg(TicketPlugin::MaxStopTextSize)
                        .arg(field->style.size));
            // Counts first and compares after, so exactly MaxStopItems are allowed.
            if (++stopItems > TicketPlugin::MaxStopItems)
                fault(path,
                    QStringLiteral("停留所ごとに変わる項目（社名のほかの field と barcode）は %1 "
                                   "個までです")
                        .arg(TicketPlugin::MaxStopItems));
            // A running sum, so the fault names the item that took it past the limit, even if an
            // earlier one was larger. stopArea() uses the picture's width, which is known by now.
            stopArea += m_plugin.stopArea(m_plugin.items.last());
            if (stopArea > TicketPlugin::MaxStopArea)
                fault(path,
                    QStringLiteral("停留所ごとに変わる項目の広さの合計が %1 を超えます（ここまでで "
                                   "%2）")
                        .arg(TicketPlugin::MaxStopArea)
                        .arg(stopArea));
        }
        // Only now have all keys of the root been asked for.
        top.finish();
        return m_plugin;
    }

private:
    static TicketPlugin::BarcodeFacts barcodeFacts(const QJsonValue &value, const QString &path)
    {
        ObjectReader r(value, path);
        TicketPlugin::BarcodeFacts facts;
        facts.count = int(r.integer(QStringLiteral("count"), 1, 16));
        // Any 32-bit value is accepted and handed on unchanged by info().
        facts.scheme = int(r.integer(QStringLiteral("scheme"), std::numeric_limits<qint32>::min(),
            std::numeric_limits<qint32>::max()));
        facts.routeMax
            = int(r.integer(QStringLiteral("routeMax"), 1, std::numeric_limits<qint32>::max()));
        facts.firstStop = int(r.integer(QStringLiteral("firstStop"), 0, 32767));
        // Starts at firstStop, so the range of stops is never reversed; a single stop is allowed.
        facts.lastStop = int(r.integer(QStringLiteral("lastStop"), facts.firstStop, 32767));
        r.finish();
        return facts;
    }

    // Each kind reads its own keys through the same ObjectReader, so finish() refuses keys that
    // belong to another kind, such as fill on a line.
    TicketPlugin::Item item(const QJsonValue &value, const QString &path)
    {
        ObjectReader r(value, path);
        const QJsonValue type = r.take(QStringLiteral("type"), true);
        if (!type.isString())
            fault(r.pathOf(QStringLiteral("type")), QStringLiteral("文字列ではありません"));
        const QString kind = type.toString();
        TicketPlugin::Item result;
        if (kind == QLatin1String("text")) {
            TicketPlugin::Text text;
            text.style = style(r);
            text.text = r.string(QStringLiteral("text"), MaxTextLength);
            result = text;
        } else if (kind == QLatin1String("field")) {
            result = field(r);
        } else if (kind == QLatin1String("line")) {
            result = line(r);
        } else if (kind == QLatin1String("box")) {
            result = box(r);
        } else if (kind == QLatin1String("barcode")) {
            if (!m_plugin.barcode)
                fault(r.pathOf(QStringLiteral("type")),
                    QStringLiteral("prints.barcode が false のときは使えません"));
            result = barcode(r);
        } else {
            fault(r.pathOf(QStringLiteral("type")),
                QStringLiteral("知らない種類です: %1").arg(TextExcerpt::cut(kind)));
        }
        r.finish();
        return result;
    }

    // Shared by text and field items; it leaves the reader open for the caller's further keys.
    TicketPlugin::TextStyle style(ObjectReader &r) const
    {
        using Face = TicketPlugin::Face;
        using Align = TicketPlugin::Align;
        TicketPlugin::TextStyle s;
        // The anchor must lie on the picture, but the text may run past its edge; its length is
        // not checked here.
        s.x = int(r.integer(QStringLiteral("x"), 0, m_plugin.width - 1));
        s.y = int(r.integer(QStringLiteral("y"), 0, m_plugin.height - 1));
        s.face = r.choice<Face>(QStringLiteral("font"),
            {{"gothic", Face::Gothic}, {"mincho", Face::Mincho}, {"pgothic", Face::PGothic}},
            Face::Gothic);
        s.size = int(r.integer(QStringLiteral("size"), 4, 200, 12));
        s.bold
            = r.choice<bool>(QStringLiteral("weight"), {{"normal", false}, {"bold", true}}, false);
        s.align = r.choice<Align>(QStringLiteral("align"),
            {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}},
            Align::Left);
        // 0, the fallback, means no limit of its own.
        s.maxWidth = int(r.integer(QStringLiteral("maxWidth"), 0, TicketPlugin::MaxSide, 0));
        return s;
    }

    TicketPlugin::FieldText field(ObjectReader &r) const
    {
        using Field = TicketPlugin::Field;
        TicketPlugin::FieldText f;
        f.style = style(r);
        // No fallback is given, so a field item must name its field.
        f.field = r.choice<Field>(QStringLiteral("field"),
            {{"stopName", Field::StopName}, {"date", Field::Date}, {"time", Field::Time},
                {"routeNumber", Field::RouteNumber}, {"ticketNumber", Field::TicketNumber},
                {"stopNumber", Field::StopNumber}, {"companyName", Field::CompanyName}});
        if (TicketPlugin::isNumberField(f.field)) {
            f.digits = int(r.integer(QStringLiteral("digits"), 0, MaxFieldWidth, 0));
            f.zeroFill = r.boolean(QStringLiteral("zeroFill"), false);
        } else {
            // finish() would refuse these keys anyway as unknown; checking them here gives a
            // message that says where they are allowed.
            for (const QString &key : {QStringLiteral("digits"), QStringLiteral("zeroFill")}) {
                if (r.has(key))
                    fault(r.pathOf(key),
                        QStringLiteral(
                            "数の項目 (routeNumber, ticketNumber, stopNumber) にだけ書けます"));
            }
        }
        f.prefix = r.string(QStringLiteral("prefix"), TicketPlugin::MaxAffixLength, QString());
        f.suffix = r.string(QStringLiteral("suffix"), TicketPlugin::MaxAffixLength, QString());
        return f;
    }

    // Both ends must lie on the picture. They may coincide, and the width is not counted against
    // the edges.
    TicketPlugin::Line line(ObjectReader &r) const
    {
        TicketPlugin::Line l;
        l.x1 = int(r.integer(QStringLiteral("x1"), 0, m_plugin.width - 1));
        l.y1 = int(r.integer(QStringLiteral("y1"), 0, m_plugin.height - 1));
        l.x2 = int(r.integer(QStringLiteral("x2"), 0, m_plugin.width - 1));
        l.y2 = int(r.integer(QStringLiteral("y2"), 0, m_plugin.height - 1));
        l.width = int(r.integer(QStringLiteral("width"), 1, 20, 1));
        return l;
    }

    TicketPlugin::Box box(ObjectReader &r) const
    {
        TicketPlugin::Box b;
        b.x = int(r.integer(QStringLiteral("x"), 0, m_plugin.width - 1));
        b.y = int(r.integer(QStringLiteral("y"), 0, m_plugin.height - 1));
        // The limit depends on x, so x is read first: on a picture 300 wide with x 250, the width
        // may be 1 to 50.
        b.width = int(r.integer(QStringLiteral("width"), 1, m_plugin.width - b.x));
        b.height = int(r.integer(QStringLiteral("height"), 1, m_plugin.height - b.y));
        b.lineWidth = int(r.integer(QStringLiteral("lineWidth"), 1, 20, 1));
        b.fill = r.boolean(QStringLiteral("fill"), false);
        return b;
    }

    // Reads the measures and parts first and checks the width of the finished symbol last, since
    // that needs all of them.
    TicketPlugin::Barcode barcode(ObjectReader &r) const
    {
        using Field = TicketPlugin::Field;
        TicketPlugin::Barcode b;
        b.x = int(r.integer(QStringLiteral("x"), 0, m_plugin.width - 1));
        b.y = int(r.integer(QStringLiteral("y"), 0, m_plugin.height - 1));
        b.height = int(r.integer(QStringLiteral("height"), 1, m_plugin.height - b.y));
        b.narrow = int(r.integer(QStringLiteral("narrow"), 1, 10, 1));
        b.ratio = r.number(QStringLiteral("ratio"), 2.0, 3.0, 2.5);
        // Counted in narrow elements, not pixels: 10 with narrow 2 leaves 20 pixels on each side.
        b.quietZone = int(r.integer(QStringLiteral("quietZone"), 10, 100, 10));
        b.start = startStop(r, QStringLiteral("start"));
        b.stop = startStop(r, QStringLiteral("stop"));

        const QJsonArray parts = r.array(QStringLiteral("parts"), MaxBarcodeParts, true);
        if (parts.isEmpty())
            fault(r.pathOf(QStringLiteral("parts")), QStringLiteral("空です"));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            ObjectReader p(parts[i], indexPath(r.pathOf(QStringLiteral("parts")), i));
            TicketPlugin::BarcodePart part;
            // Equal answers mean both keys or neither, so this one test refuses both mistakes.
            if (p.has(QStringLiteral("text")) == p.has(QStringLiteral("field")))
                fault(p.path(), QStringLiteral("text か field のどちらか一つを書きます"));
            if (p.has(QStringLiteral("text"))) {
                part.fixed = p.string(QStringLiteral("text"), 60);
                if (part.fixed.isEmpty())
                    fault(p.pathOf(QStringLiteral("text")), QStringLiteral("空です"));
                // Checked here because Nw7::pattern() gives an empty pattern for a text it cannot
                // encode, and the width computed from it would then be too small.
                for (const QChar c : std::as_const(part.fixed)) {
                    if (!Nw7::isDataCharacter(c))
                        fault(p.pathOf(QStringLiteral("text")),
                            QStringLiteral(
                                "NW-7 で表せない文字です: \"%1\"（使えるのは 0-9 - $ : / . +）")
                                .arg(c));
                }
            } else {
                // Only number fields are offered, since names and dates could hold characters NW-7
                // lacks. The width is required, because the symbol's size has to be known before
                // any number is.
                part.field = p.choice<Field>(QStringLiteral("field"),
                    {{"routeNumber", Field::RouteNumber}, {"ticketNumber", Field::TicketNumber},
                        {"stopNumber", Field::StopNumber}});
                part.width = int(p.integer(QStringLiteral("width"), 1, MaxFieldWidth));
            }
            p.finish();
            b.parts.append(part);
        }
        // The right edge is exclusive, so a symbol ending exactly at the picture's width fits. The
        // limits on parts, lengths and element widths keep this sum far inside an int.
        const int right = b.x + b.totalWidth();
        if (right > m_plugin.width)
            fault(r.path(),
                QStringLiteral("絵の外にはみ出します（静止区間を含めて幅 %1、右端 %2 > 絵の幅 %3）")
                    .arg(b.totalWidth())
                    .arg(right)
                    .arg(m_plugin.width));
        return b;
    }

    // Strings of 2 to 10 characters and the empty one get the message about the four letters;
    // longer ones are refused by string() as too long.
    static QChar startStop(ObjectReader &r, const QString &key)
    {
        const QString text = r.string(key, 10);
        if (text.size() != 1 || !Nw7::isStartStop(text[0]))
            fault(r.pathOf(key), QStringLiteral("A, B, C, D のどれか一文字ではありません"));
        return text[0];
    }

    TicketPlugin m_plugin;
};

// The characters of a barcode with every number at its full width; the
// width of the symbol depends only on these.
QString widestCharacters(const TicketPlugin::Barcode &barcode)
{
    QString text(barcode.start);
    // Zeros can stand for any number, because in NW-7 each digit has two wide elements out of
    // seven and so the same width.
    for (const TicketPlugin::BarcodePart &part : barcode.parts)
        text += part.field ? QString(part.width, QLatin1Char('0')) : part.fixed;
    return text + barcode.stop;
}

} // namespace

int TicketPlugin::Barcode::wide() const
{
    // Rounded to whole pixels, halves upward: narrow 1 with ratio 2.5 gives 3, narrow 2 gives 5
    // and narrow 3 gives 8.
    return int(std::lround(narrow * ratio));
}

// Quiet zones on both sides plus all bars, spaces and gaps. For A, four digits and B with quiet
// zone 10, narrow 1 and wide 3 that is 20 + 2 × 13 + 4 × 11 + 5 gaps = 95.
int TicketPlugin::Barcode::totalWidth() const
{
    int total = 2 * quietZone * narrow;
    for (const int w : Nw7::elementWidths(Nw7::pattern(widestCharacters(*this)), narrow, wide()))
        total += w;
    return total;
}

bool TicketPlugin::isNumberField(Field field)
{
    return field == Field::RouteNumber || field == Field::TicketNumber
        || field == Field::StopNumber;
}

// The company name is the one field that counts as part of the fixed form, as it changes only when
// another company is chosen. Other fields and all barcodes are drawn anew at a stop.
bool TicketPlugin::changesPerStop(const Item &item)
{
    if (const auto *field = std::get_if<FieldText>(&item))
        return field->field != Field::CompanyName;
    return std::holds_alternative<Barcode>(item);
}

// An upper estimate in square pixels, used by the reader to limit the work of one step. It is 0
// for items other than fields and barcodes; changesPerStop() is not asked here, so a company name
// would get an area too.
qint64 TicketPlugin::stopArea(const Item &item) const
{
    if (const auto *barcode = std::get_if<Barcode>(&item))
        return qint64(barcode->totalWidth()) * barcode->height;
    const auto *field = std::get_if<FieldText>(&item);
    if (field == nullptr)
        return 0;
    // The picture's edges cut a text however long it is; so does maxWidth.
    const TextStyle &style = field->style;
    // The widest a text can be inside the picture, by alignment. On a picture 300 wide with x 20,
    // a left-aligned text reaches 280 pixels, a right-aligned one 21 (columns 0 to 20), and a
    // centred one is counted at the full 300.
    qint64 reach = width - style.x;
    if (style.align == Align::Right)
        reach = style.x + 1;
    else if (style.align == Align::Center)
        reach = width;
    // maxWidth can only lower the reach: 280 with maxWidth 100 and size 12 gives 100 × 12 = 1200.
    if (style.maxWidth > 0)
        reach = std::min<qint64>(reach, style.maxWidth);
    return reach * style.size;
}

// Fills the fixed record other code reads. Without barcodes the six barcode fields keep the 0 they
// start with.
PlgInfo TicketPlugin::info() const
{
    PlgInfo info;
    info.width = width;
    info.height = height;
    info.date = printsDate ? 1 : 0;
    info.time = printsTime ? 1 : 0;
    info.routeNumber = printsRouteNumber ? 1 : 0;
    info.stopName = printsStopName ? 1 : 0;
    if (barcode) {
        info.barcode = 1;
        info.barcodeCount = barcode->count;
        info.routeMax = barcode->routeMax;
        info.barcodeScheme = barcode->scheme;
        info.firstStop = barcode->firstStop;
        info.lastStop = barcode->lastStop;
    }
    // The reader allows at most MaxCompanies names, so the count fits.
    info.companyCount = qint32(companies.size());
    return info;
}

QString TicketPlugin::Error::text() const
{
    QString where = path;
    // A byte position replaces the path: it is set when the JSON could not be parsed, and then
    // there is no path. With neither, as for a missing file, the message stands alone.
    if (offset >= 0)
        where = QStringLiteral("バイト位置 %1").arg(offset);
    return where.isEmpty() ? message : where + QStringLiteral(": ") + message;
}

// Does not throw a Fault to its caller; the result carries either the plug-in or an error.
TicketPlugin::ReadResult TicketPlugin::read(QByteArrayView bytes)
{
    ReadResult result;
    // Repeats load()'s check, since bytes can also come from elsewhere and a file can grow. A byte
    // order mark counts toward the limit.
    if (bytes.size() > MaxFileSize) {
        result.error.message = QStringLiteral("大きすぎます（%1 バイトまで）").arg(MaxFileSize);
        return result;
    }
    // Editors on other systems often start UTF-8 text with a byte order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error.offset = parseError.offset;
        result.error.message
            = QStringLiteral("JSON として読めません（%1）").arg(parseError.errorString());
        return result;
    }
    try {
        PluginReader reader;
        // An array at the root is passed on as well, so that ObjectReader refuses it with the path
        // $. When a fault is thrown, the assignment never happens and result.plugin keeps its
        // initial state.
        result.plugin = reader.read(
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    } catch (const Fault &f) {
        result.error.path = f.path;
        result.error.message = f.message;
    }
    return result;
}

// The checks run from cheapest to dearest, and the file is opened only once it is known to be a
// regular one of allowed size.
TicketPlugin::ReadResult TicketPlugin::load(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        result.error.message = QStringLiteral("ファイルがありません");
        return result;
    }
    // A FIFO or a device would block the reader or never end.
    if (!info.isFile()) {
        result.error.message = QStringLiteral("普通のファイルではありません");
        return result;
    }
    // Refuses a large file before any of it is read into memory.
    if (info.size() > MaxFileSize) {
        result.error.message = QStringLiteral("大きすぎます（%1 バイトまで）").arg(MaxFileSize);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error.message = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return result;
    }
    // One byte more than the limit shows a file that grew after the check.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    // read() returns the bytes it got even when it failed part way, so without this test a cut-off
    // file would be reported as bad JSON.
    if (file.error() != QFileDevice::NoError) {
        result.error.message = QStringLiteral("読み込めません: %1").arg(file.errorString());
        return result;
    }
    return read(bytes);
}
