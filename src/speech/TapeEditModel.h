#pragma once

#include "speech/TapeEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// A route's announcements as the editor changes them. It remembers how the
// file was written (its encoding, its line ends, whether it ended with one,
// and each line's own bytes), so that saving changes only the lines the
// user changed and the board reads the file as before.
class TapeEditModel
{
public:
    enum class Encoding { Cp932, Utf8WithMark };

    // An empty list, laid out as a new file is: Shift-JIS with CR LF.
    TapeEditModel() = default;

    // Reads a file's bytes; false with `error` (and the 1-based line, or 0)
    // when the file cannot be read as an announcement file.
    bool load(QByteArrayView bytes, QString &error, qsizetype &errorLine);

    qsizetype size() const { return m_lines.size(); }
    const TapeEntry &entry(qsizetype i) const { return m_lines[i].entry; }
    QList<TapeEntry> entries() const;

    void setEntry(qsizetype i, const TapeEntry &entry);
    // Inserts an entry before `at` (size() appends).
    void insert(qsizetype at, const TapeEntry &entry);
    void remove(qsizetype i);
    // Moves an entry from one place to another; both within the list.
    void move(qsizetype from, qsizetype to);

    // Whether the list differs from what was loaded or last saved.
    bool modified() const { return entries() != m_saved; }

    // The file's bytes in its own layout; false with `error` and the
    // 1-based line when a text cannot be written in the file's encoding.
    bool encode(QByteArray &bytes, QString &error, qsizetype &errorLine) const;
    // What encode() gave has been written: the list is no longer modified.
    void markSaved();

    Encoding encoding() const { return m_encoding; }
    QByteArray lineEnd() const { return m_lineEnd; }

    // The text with the reading given to the `length` characters at
    // `start`, written ｜word《reading》. False with `error` when the
    // selection is empty, crosses a ruby's marks or the reading is unusable.
    static bool addRuby(QString &text, qsizetype start, qsizetype length, const QString &reading,
        QString &error);

private:
    struct Line
    {
        TapeEntry entry;
        // The line as the file had it, without its end; written back as it
        // was while the entry is unchanged.
        QByteArray original;
        TapeEntry originalEntry;
        bool hasOriginal = false;
    };

    QByteArray formatLine(const TapeEntry &entry, bool &ok) const;

    QList<Line> m_lines;
    QList<TapeEntry> m_saved;
    Encoding m_encoding = Encoding::Cp932;
    QByteArray m_lineEnd = "\r\n";
    bool m_endsWithLineEnd = true;
};
