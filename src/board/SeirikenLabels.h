#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The texts of the 32 ticket-number labels for one numbering style, and
// where the first label sits. Label 1 may carry a word ("な し", "無 券")
// instead of a number; it is then set in a smaller face one pixel lower.
class SeirikenLabels
{
public:
    static constexpr int labelCount = 32;
    static constexpr int firstLabelPointSize = 11;

    // style is the numbering list's index (0..11, -1 for none); a nonzero
    // pad writes one-digit numbers with a leading zero.
    static SeirikenLabels forStyle(qint16 style, qint16 pad);

    // n in decimal (at least two digits when leadingZero), in full-width form.
    static QString numberText(int n, bool leadingZero);

    // Full-width form of the printable ASCII characters of text.
    static QString toFullWidth(const QString &text);

    // Top edge of label 1, in pixels from the top of the board.
    int firstLabelTop() const { return m_firstTop; }

    // The new text of label i (1..32), or nullopt when it keeps its text.
    std::optional<QString> text(int i) const;

private:
    int m_firstTop = 26;
    std::array<std::optional<QString>, labelCount + 1> m_texts {};
};
