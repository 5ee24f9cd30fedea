#include "board/BoardModel.h"

#include "board/BuiltInPanel.h"

namespace {

// The larger boards repeat the standard board's cell: a box every 58 pixels
// across and every 46 down, its label above it, the margins of the standard.
constexpr int kFirstBoxX = 83;
constexpr int kFirstBoxY = 44;
constexpr int kPitchX = 58;
constexpr int kPitchY = 46;
constexpr QSize kBox(51, 26);
constexpr QSize kLabel(54, 21);
constexpr int kRightMargin = 23;
constexpr int kBottomMargin = 26;
constexpr int kStandardHeight = 234;

} // namespace

const QList<BoardModel::Id> &BoardModel::all()
{
    static const QList<Id> models {
        Id::Standard32, Id::Led40, Id::Led60, Id::Led80, Id::Led100, Id::Led150};
    return models;
}

BoardModel::BoardModel(Id id, int columns, int rows)
    : m_id(id)
    , m_columns(columns)
    , m_rows(rows)
{ }

BoardModel BoardModel::of(Id id)
{
    // Wide rather than tall, as the boards over a bus's windscreen are.
    switch (id) {
    case Id::Standard32: break;
    case Id::Led40: return {id, 10, 4};
    case Id::Led60: return {id, 15, 4};
    case Id::Led80: return {id, 20, 4};
    case Id::Led100: return {id, 20, 5};
    case Id::Led150: return {id, 25, 6};
    }
    return {Id::Standard32, 8, 4};
}

std::optional<BoardModel::Id> BoardModel::fromKey(const QString &key)
{
    for (Id id : all()) {
        if (of(id).key() == key)
            return id;
    }
    return std::nullopt;
}

BoardModel::Id BoardModel::smallestHolding(int highest)
{
    for (Id id : all()) {
        if (of(id).boxCount() >= highest)
            return id;
    }
    return all().back();
}

QString BoardModel::key() const
{
    return QStringLiteral("led%1").arg(boxCount());
}

QString BoardModel::name() const
{
    if (isStandard())
        return QStringLiteral("32コマ（標準）");
    return QStringLiteral("%1コマ").arg(boxCount());
}

QSize BoardModel::boardSize() const
{
    if (isStandard())
        return BuiltInPanel::boardSize();
    const QRect last = fareBoxRect(boxCount());
    return {last.right() + 1 + kRightMargin, last.bottom() + 1 + kBottomMargin};
}

QRect BoardModel::fareBoxRect(int i) const
{
    if (i < 1 || i > boxCount())
        return {};
    if (isStandard())
        return BuiltInPanel::fareBoxRect(i);
    const int row = (i - 1) / m_columns, column = (i - 1) % m_columns;
    return {QPoint(kFirstBoxX + column * kPitchX, kFirstBoxY + row * kPitchY), kBox};
}

QRect BoardModel::labelRect(int i) const
{
    if (i < 1 || i > boxCount())
        return {};
    if (isStandard())
        return BuiltInPanel::labelRect(i);
    const QRect box = fareBoxRect(i);
    // The first row's labels start where the standard board's do, so that
    // the first label's top follows the same rule on every model.
    const int above = box.top() == kFirstBoxY ? 18 : 17;
    return {QPoint(box.left() - 1, box.top() - above), kLabel};
}

QRect BoardModel::stopNameRect() const
{
    const QRect standard = BuiltInPanel::stopNameRect();
    // On a taller board the column stands in the middle of its side.
    return standard.translated(0, (boardSize().height() - kStandardHeight) / 2);
}

QRect BoardModel::clockRect(int i) const
{
    return BuiltInPanel::clockRect(i);
}

QRect BoardModel::pageMarkRect() const
{
    const QRect last = fareBoxRect(m_columns);
    return {last.right() + 1 - 56, 3, 56, 18};
}
