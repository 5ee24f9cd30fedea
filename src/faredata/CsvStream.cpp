/*
 * Cuts CSV into rows while pulling it through a buffer of fixed size. next() asks ensure() for
 * bytes, looks at them through current(), and has take() copy the values into row.data, where they
 * stay when the buffer is refilled. Since ensure() may move the buffer's contents, a pointer into
 * the buffer is good only until the next call of it. ensure() returns false both at the end of the
 * input and on a failed read, so next() checks m_error to tell the two apart. An error is final:
 * later calls of next() return false.
 */
#include "faredata/CsvStream.h"

#include <algorithm>
#include <cstring>

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

QString fieldTooLong()
{
    return QStringLiteral("値が長すぎます（%1 KiB まで）").arg(CsvStream::MaxFieldBytes / 1024);
}

QString rowTooLong()
{
    return QStringLiteral("行が長すぎます（%1 KiB まで）").arg(CsvStream::MaxRowBytes / 1024);
}

} // namespace

// The buffer never grows, so no call of ensure() may ask for more bytes than the minimum size set
// here.
CsvStream::CsvStream(Read read, qsizetype pieceBytes)
    : m_read(std::move(read))
    // A doubled quote and a byte order mark need a few bytes at once.
    , m_buffer(size_t(std::max<qsizetype>(pieceBytes, 4)))
{ }

bool CsvStream::ensure(qsizetype count)
{
    if (available() >= count)
        return true;
    if (m_atEnd)
        return false;
    // Moves the unread bytes to the front to make room behind them. With a buffer of 4 and one
    // unread byte at index 3, that byte goes to index 0 and three more can be read.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, size_t(available()));
        m_end -= m_pos;
        m_pos = 0;
    }
    const auto capacity = qsizetype(m_buffer.size());
    // m_pos is 0 here, so m_end is the number of unread bytes. A read may return less than asked
    // for, hence the loop.
    while (m_end < count) {
        const qint64 got = m_read(m_buffer.data() + m_end, capacity - m_end);
        if (got < 0) {
            m_atEnd = true;
            m_error = Error {Error::Kind::ReadFailed, QString(), m_line, -1};
            return false;
        }
        if (got == 0) {
            m_atEnd = true;
            return false;
        }
        // Capped at the room given, so that m_end stays inside the buffer even if the callback
        // reports more.
        m_end += std::min<qsizetype>(qsizetype(got), capacity - m_end);
    }
    return true;
}

// Returns false so that callers can record the error and leave in one statement.
bool CsvStream::fail(Error::Kind kind, const QString &message, qsizetype line, int field)
{
    m_error = Error {kind, message, line, field};
    return false;
}

// Both caps are checked before the append. A field of 65530 bytes refuses 10 more, as 65540 is
// over 65536. Quotes and separators are not seen here; next() adds them to m_rowBytes.
bool CsvStream::take(
    Row &row, const char *from, qsizetype count, qsizetype fieldStart, int field, qsizetype line)
{
    if (row.data.size() - fieldStart + count > MaxFieldBytes)
        return fail(Error::Kind::FieldTooLong, fieldTooLong(), line, field);
    if (m_rowBytes + count > MaxRowBytes)
        return fail(Error::Kind::RowTooLong, rowTooLong(), line, field);
    m_rowBytes += count;
    row.data.append(from, count);
    return true;
}

void CsvStream::skipLineBreak()
{
    // Remembered before moving on, as the LF may only come with the next piece.
    const bool cr = current() == '\r';
    ++m_pos;
    if (cr && ensure(1) && current() == '\n')
        ++m_pos;
    ++m_line;
}

bool CsvStream::next(Row &row)
{
    row.fields.clear();
    row.data.resize(0);
    m_spans.clear();
    m_rowBytes = 0;
    if (m_error)
        return false;
    if (!m_started) {
        m_started = true;
        // An input of fewer than three bytes has no mark, and its bytes stay unread for the first
        // row.
        if (ensure(3) && std::memcmp(m_buffer.data() + m_pos, "\xEF\xBB\xBF", 3) == 0)
            m_pos += 3;
    }
    if (!ensure(1))
        return false;

    row.line = m_line;
    for (;;) {
        const int index = int(m_spans.size());
        const qsizetype fieldLine = m_line;
        const qsizetype start = row.data.size();
        Field field;
        field.line = fieldLine;
        if (current() == '"') {
            field.quoted = true;
            ++m_pos;
            ++m_rowBytes;
            for (;;) {
                if (!ensure(1)) {
                    if (m_error)
                        return false;
                    return fail(Error::Kind::Syntax, QStringLiteral("引用符が閉じていません"),
                        fieldLine, index);
                }
                // Copies the longest plain run the buffer holds in one go. A run of length 0 means
                // that a quote or a line break is next.
                const char *run = m_buffer.data() + m_pos;
                const qsizetype size = available();
                qsizetype n = 0;
                while (n < size && run[n] != '"' && !isLineBreak(run[n]))
                    ++n;
                if (n > 0) {
                    if (!take(row, run, n, start, index, fieldLine))
                        return false;
                    m_pos += n;
                    continue;
                }
                if (current() == '"') {
                    // The second quote may lie in the next piece. At the end of the input there is
                    // none, and this quote closes the field.
                    if (ensure(2) && m_buffer[size_t(m_pos + 1)] == '"') {
                        // A doubled quote stands for one.
                        if (!take(row, "\"", 1, start, index, fieldLine))
                            return false;
                        // take() counted one byte; the row's cap counts both quotes as they stand
                        // in the input.
                        ++m_rowBytes;
                        m_pos += 2;
                        continue;
                    }
                    // After a failed read it is unknown whether the quote was doubled, so the
                    // field is not ended here.
                    if (m_error)
                        return false;
                    break;
                }
                // A line break inside quotes is part of the value, as written.
                const bool cr = current() == '\r';
                if (!take(row, run, 1, start, index, fieldLine))
                    return false;
                ++m_pos;
                if (cr && ensure(1) && current() == '\n') {
                    if (!take(row, "\n", 1, start, index, fieldLine))
                        return false;
                    ++m_pos;
                }
                if (m_error)
                    return false;
                ++m_line;
            }
            ++m_pos; // the closing quote
            ++m_rowBytes;
            // The end of the input right after the closing quote is a valid end of the row.
            if (ensure(1) && current() != ',' && !isLineBreak(current()))
                return fail(Error::Kind::Syntax, QStringLiteral("閉じた引用符の後に文字があります"),
                    m_line, index);
            if (m_error)
                return false;
        } else {
            while (ensure(1)) {
                const char *run = m_buffer.data() + m_pos;
                const qsizetype size = available();
                qsizetype n = 0;
                while (n < size && run[n] != ',' && !isLineBreak(run[n]))
                    ++n;
                if (n > 0 && !take(row, run, n, start, index, fieldLine))
                    return false;
                m_pos += n;
                // Stopped at a comma or line break. Otherwise the piece is used up and the field
                // may go on in the next one.
                if (n < size)
                    break;
            }
            if (m_error)
                return false;
        }
        row.fields.push_back(field);
        m_spans.push_back(Span {start, row.data.size() - start});
        // Both branches above have called ensure(1), so no available bytes means the end of the
        // input.
        if (available() > 0 && current() == ',') {
            // Every separator counts, so that a row of commas alone is capped too.
            if (m_rowBytes + 1 > MaxRowBytes)
                return fail(Error::Kind::RowTooLong, rowTooLong(), m_line, index + 1);
            ++m_pos;
            ++m_rowBytes;
            // The top of the loop calls current(), which needs a byte, so the end of the input has
            // to be caught here.
            if (!ensure(1)) {
                if (m_error)
                    return false;
                // A comma at the very end leaves one empty field after it.
                row.fields.push_back(Field {QByteArrayView(), m_line, false});
                m_spans.push_back(Span {row.data.size(), 0});
                break;
            }
            continue;
        }
        if (available() > 0)
            skipLineBreak();
        // A read that fails while looking for the LF after a CR drops the row, although its fields
        // are complete.
        if (m_error)
            return false;
        break;
    }

    // Only now that data has stopped growing may views point into it.
    const QByteArrayView bytes(row.data);
    for (size_t i = 0; i < row.fields.size(); ++i)
        row.fields[i].bytes = bytes.sliced(m_spans[i].begin, m_spans[i].size);
    return true;
}
