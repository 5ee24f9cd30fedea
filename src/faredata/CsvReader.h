#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// Splits UTF-8 CSV bytes into rows of fields, RFC 4180 style: quoted fields
// may hold commas, doubled quotes and line breaks; a line ends with CR LF,
// LF or a lone CR. It reads one row at a time, so that a table of millions
// of lines never has to be held as text.
class CsvReader
{
public:
    struct Field
    {
        QByteArrayView bytes; // without the quotes, doubled quotes made single
        qsizetype line = 0; // the line the field starts on, from 1
        bool quoted = false;
    };

    // The fields' views point into the reader's input or into unescaped;
    // they hold until the row is read into again.
    struct Row
    {
        std::vector<Field> fields;
        QByteArray unescaped;
        qsizetype line = 0;
    };

    struct Error
    {
        QString message;
        qsizetype line = 0;
    };

    explicit CsvReader(QByteArrayView bytes);

    // Reads the next row; false at the end of the input or at an error.
    bool next(Row &row);

    // Set once next() has stopped at a fault of the input.
    const std::optional<Error> &error() const { return m_error; }

    // The bytes without a leading UTF-8 byte order mark.
    static QByteArrayView withoutBom(QByteArrayView bytes);

    // The first line (from 1) that is not valid UTF-8; 0 when all are.
    static qsizetype firstBadUtf8Line(QByteArrayView bytes);

private:
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = 0;
        bool unescaped = false;
    };

    void skipLineBreak();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_line = 1;
    std::vector<Span> m_spans;
    std::optional<Error> m_error;
};
