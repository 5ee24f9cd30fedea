/*
 * Cuts CSV bytes held in memory into rows, copying a field's text only when doubled quotes have to
 * be made single. next() moves m_pos through the input and notes a span per field, an offset into
 * the input or into row.unescaped, then turns the spans into views once the row is complete.
 * m_line advances with the line breaks passed, so that errors can name a line. Once m_error is
 * set, later calls return false. The input bytes must outlive the reader and the rows read from
 * it.
 */
#include "faredata/CsvReader.h"

#include <QStringDecoder>

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

CsvReader::CsvReader(QByteArrayView bytes)
    : m_bytes(bytes)
{ }

// next() does not look for a mark itself: left in, it would join the first field, and a quote
// after it would no longer open a quoted field.
QByteArrayView CsvReader::withoutBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

qsizetype CsvReader::firstBadUtf8Line(QByteArrayView bytes)
{
    // Nearly every file is valid: check it whole first, and look for the
    // line only when there is one to find.
    if (bytes.isValidUtf8())
        return 0;
    qsizetype line = 1;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Stateless makes a character cut short at the end of the line an error instead of one to
        // be continued later.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoding happens when the result is converted to a QString; without that hasError()
        // would have nothing to report.
        const QString ignored = decoder.decode(bytes.sliced(start, end - start));
        if (decoder.hasError())
            return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

// Needs m_pos to be at a CR or LF.
void CsvReader::skipLineBreak()
{
    if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n')
        ++m_pos;
    ++m_pos;
    ++m_line;
}

bool CsvReader::next(Row &row)
{
    row.fields.clear();
    row.unescaped.resize(0);
    m_spans.clear();
    const qsizetype n = m_bytes.size();
    // A line break at the very end of the input thus starts no extra row, while an empty line
    // gives a row of one empty field.
    if (m_error || m_pos >= n)
        return false;

    row.line = m_line;
    for (;;) {
        Field field;
        field.line = m_line;
        Span span;
        if (m_pos < n && m_bytes[m_pos] == '"') {
            field.quoted = true;
            ++m_pos;
            qsizetype from = m_pos;
            qsizetype unescapedStart = -1;
            for (;;) {
                if (m_pos >= n) {
                    // m_line may be many lines further on by now, so the line of the opening quote
                    // is reported.
                    m_error = Error {QStringLiteral("引用符が閉じていません"), field.line};
                    return false;
                }
                const char c = m_bytes[m_pos];
                if (c == '"') {
                    if (m_pos + 1 < n && m_bytes[m_pos + 1] == '"') {
                        // A doubled quote: from here on the field is a copy.
                        if (unescapedStart < 0)
                            unescapedStart = row.unescaped.size();
                        // Takes the text so far with the first of the two quotes: "a""b" appends
                        // a" here and b at the closing quote, giving a"b.
                        row.unescaped.append(m_bytes.sliced(from, m_pos + 1 - from));
                        m_pos += 2;
                        from = m_pos;
                        continue;
                    }
                    break;
                }
                if (isLineBreak(c)) {
                    skipLineBreak();
                    continue;
                }
                ++m_pos;
            }
            if (unescapedStart >= 0) {
                row.unescaped.append(m_bytes.sliced(from, m_pos - from));
                span = Span {unescapedStart, row.unescaped.size() - unescapedStart, true};
            } else {
                span = Span {from, m_pos - from, false};
            }
            ++m_pos; // the closing quote
            if (m_pos < n && m_bytes[m_pos] != ',' && !isLineBreak(m_bytes[m_pos])) {
                m_error = Error {QStringLiteral("閉じた引用符の後に文字があります"), m_line};
                return false;
            }
        } else {
            const qsizetype from = m_pos;
            // A quote that is not the field's first byte is ordinary text here.
            while (m_pos < n && m_bytes[m_pos] != ',' && !isLineBreak(m_bytes[m_pos]))
                ++m_pos;
            span = Span {from, m_pos - from, false};
        }
        row.fields.push_back(field);
        m_spans.push_back(span);
        if (m_pos < n && m_bytes[m_pos] == ',') {
            // The loop runs again even at the end of the input, so "a," gives two fields, the
            // second empty.
            ++m_pos;
            continue;
        }
        if (m_pos < n)
            skipLineBreak();
        break;
    }

    // Only now that unescaped has stopped growing may views point into it.
    const QByteArrayView copies(row.unescaped);
    for (size_t i = 0; i < row.fields.size(); ++i) {
        const Span &span = m_spans[i];
        row.fields[i].bytes = (span.unescaped ? copies : m_bytes).sliced(span.begin, span.size);
    }
    return true;
}
