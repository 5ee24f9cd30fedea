#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The texts of the ticket-number labels for one numbering style, and where
// the first label sits. Label 1 may carry a word ("な し", "無 券") instead
// of a number; it is then set in a smaller face one pixel lower. A board of
// more boxes, or a later page of ticket numbers, continues the style's rule:
// the label of position k shows what label k would.
class SeirikenLabels
{
public:
    static constexpr int labelCount = 32;
    static constexpr int firstLabelPointSize = 11;

    // style is the numbering list's index (0..11, -1 for none); a nonzero
    // pad writes one-digit numbers with a leading zero.
    static SeirikenLabels forStyle(qint16 style, qint16 pad);
    // The same for `count` labels whose first stands at position offset + 1.
    static SeirikenLabels forStyle(qint16 style, qint16 pad, int count, int offset);

    // n in decimal (at least two digits when leadingZero), in full-width form.
    static QString numberText(int n, bool leadingZero);

    // Full-width form of the printable ASCII characters of text.
    static QString toFullWidth(const QString &text);

    // Top edge of label 1, in pixels from the top of the board.
    int firstLabelTop() const { return m_firstTop; }

    // The new text of label i (1 ... count), or nullopt when it keeps its text.
    std::optional<QString> text(int i) const;

private:
    int m_firstTop = 26;
    std::vector<std::optional<QString>> m_texts;
};
