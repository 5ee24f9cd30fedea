#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The board models the program can show: the standard board of 32 fare
// boxes and larger LED boards built the same way, with more columns and
// rows of boxes. A model is its name, its box count and where each of its
// pieces stands, in logical pixels.
class BoardModel
{
public:
    enum class Id { Standard32, Led40, Led60, Led80, Led100, Led150 };

    // Every model, smallest first; the standard one is the first.
    static const QList<Id> &all();
    static BoardModel of(Id id);
    // The model that a stored key names, if any.
    static std::optional<Id> fromKey(const QString &key);
    // The smallest model whose boxes hold ticket numbers 1 ... highest.
    static Id smallestHolding(int highest);

    Id id() const { return m_id; }
    // How the model is kept in the user's configuration ("led32", "led150").
    QString key() const;
    // The name the menus show ("32コマ（標準）", "60コマ").
    QString name() const;
    int boxCount() const { return m_columns * m_rows; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    bool isStandard() const { return m_id == Id::Standard32; }

    QSize boardSize() const;
    // Fare box i (1 ... boxCount) and its ticket-number label; an empty
    // rectangle for any other i.
    QRect fareBoxRect(int i) const;
    QRect labelRect(int i) const;
    QRect stopNameRect() const;
    // Clock box i (0 hours, 1 minutes).
    QRect clockRect(int i) const;
    // Where the page mark ("1/2") stands: the right end of the top band.
    QRect pageMarkRect() const;

private:
    BoardModel(Id id, int columns, int rows);

    Id m_id;
    int m_columns;
    int m_rows;
};
