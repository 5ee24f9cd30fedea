/*
 * Converts a Settings value to the bytes of the settings file and back. encode and decode both run
 * walk, then the box count, then walkFormats, with a Writer or a Reader as the target, so the
 * order of calls is the file layout. The Reader remembers its first failure and turns later reads
 * into no-ops, which lets decode go through the whole layout and look at the outcome once at the
 * end.
 */
#include "settings/IniRecords.h"

#include "platform/Cp932.h"
#include "settings/SoundSlot.h"

#include <QtEndian>

namespace IniRecords {

namespace {

class Writer
{
public:
    explicit Writer(QByteArray &out)
        : m_out(out)
    { }

    void integer(qint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void longValue(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void colour(quint32 v) { longValue(qint32(v)); }
    void text(const QString &t)
    {
        const QByteArray bytes = textBytes(t);
        char b[2];
        // textBytes returns at most 65535 bytes, so this cast cannot shorten the count.
        qToLittleEndian(quint16(bytes.size()), b);
        m_out.append(b, 2);
        m_out.append(bytes);
    }

private:
    QByteArray &m_out;
};

// Reads fields in order; once a field does not fit, every later read
// fails too and the offset of the first failure is kept.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    bool ok() const { return m_failedAt < 0; }
    qsizetype failedAt() const { return m_failedAt; }
    qsizetype offset() const { return m_pos; }

    void integer(qint16 &v)
    {
        // take has already moved past the field, hence the step back by its size. When it fails, v
        // keeps its value, so fields missing from a short file stay at their defaults.
        if (take(2))
            v = qFromLittleEndian<qint16>(m_bytes.data() + m_pos - 2);
    }
    void longValue(qint32 &v)
    {
        if (take(4))
            v = qFromLittleEndian<qint32>(m_bytes.data() + m_pos - 4);
    }
    void colour(quint32 &v)
    {
        if (take(4))
            v = qFromLittleEndian<quint32>(m_bytes.data() + m_pos - 4);
    }
    void text(QString &t)
    {
        const qsizetype start = m_pos;
        if (!take(2))
            return;
        const quint16 n = qFromLittleEndian<quint16>(m_bytes.data() + start);
        // With a count at offset 10 and too few bytes behind it, take notes 12 as the failure,
        // which is then set back to 10.
        if (!take(n)) {
            // The text is reported where its count stands.
            m_failedAt = start;
            return;
        }
        t = Cp932::decode(m_bytes.sliced(m_pos - n, n));
    }

private:
    bool take(qsizetype n)
    {
        if (!ok())
            return false;
        // Compares with the bytes left instead of adding to m_pos, so the sum cannot overflow; a
        // field ending exactly at the last byte still fits.
        if (n > m_bytes.size() - m_pos) {
            m_failedAt = m_pos;
            return false;
        }
        m_pos += n;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_failedAt = -1;
};

// One walk over the layout serves both directions, so that the writer and
// the reader cannot disagree about the order of a single field.
template <typename Io, typename S> void walk(Io &io, S &s)
{
    // S is const Settings for the Writer, whose methods take values, and plain Settings for the
    // Reader, whose methods take references. Moving, adding or dropping a call shifts the fields
    // behind it, and files already written would be misread.
    io.text(s.folder.Text2[0]);
    io.text(s.folder.Text2[1]);

    auto &p = s.panel;
    io.integer(p.Check1);
    for (auto &c : p.Command5)
        io.colour(c);
    io.integer(p.Combo2);
    io.integer(p.Check2);
    // File order is not index order: the third value stored belongs to Option3[7], the fourth to
    // Option3[6].
    for (int i : {0, 1, 7, 6, 3, 2, 4, 5})
        io.integer(p.Option3[std::size_t(i)]);
    for (auto &t : p.txtSelectPanel)
        io.text(t);

    auto &d = s.degit;
    for (auto &c : d.Command8)
        io.colour(c);
    io.integer(d.Check3[0]);
    io.integer(d.Combo4[0]);
    io.integer(d.Check3[4]);
    io.integer(d.Check3[1]);
    io.integer(d.Combo4[1]);
    io.integer(d.Check3[2]);
    io.integer(d.Combo4[2]);
    io.integer(d.Check3[3]);
    // Here too the order is the file's own, with element 4 ahead of element 3.
    io.integer(d.Combo4[4]);
    io.integer(d.Combo4[3]);

    auto &c = s.chimei;
    io.colour(c.Command9[0]);
    io.colour(c.Command9[1]);
    io.integer(c.Combo3);
    io.integer(c.Check4);

    auto &so = s.sound;
    const auto sound = [&so](SoundSlot slot) -> auto &
    {
        return so.txtSelectSound[soundIndex(slot)];
    };
    io.text(sound(SoundSlot::RouteSetting));
    io.text(sound(SoundSlot::Reset));
    io.integer(so.Option2[0]);
    io.integer(so.Option2[1]);
    io.integer(so.Option6[0]);
    io.integer(so.Option6[1]);
    io.text(sound(SoundSlot::Step));
    io.integer(so.Combo1);
    for (const SoundSlot slot : StepValueSounds)
        io.text(sound(slot));
    io.integer(so.Option2[2]);
    io.integer(so.Option2[3]);
    io.integer(so.Option7[0]);
    io.integer(so.Option7[1]);
    io.text(sound(SoundSlot::BeforeAnnouncement));
    for (const SoundSlot slot : AnnouncementFlagSounds)
        io.text(sound(slot));

    auto &se = s.seiriken;
    io.integer(se.chkUseSeiriPrev);
    io.text(se.txtSeiriPlgDir);
    for (auto &o : se.Option4)
        io.integer(o);
    io.text(se.Label10);

    auto &ct = s.ctrl;
    io.integer(ct.EntryPanel);
    io.longValue(ct.HScroll1[0]);
    io.longValue(ct.HScroll1[1]);
    io.integer(ct.Check2);
    io.integer(ct.Check4);
    io.longValue(ct.Left);
    io.longValue(ct.Top);

    io.longValue(s.form.Left);
    io.longValue(s.form.Top);

    for (auto &colour : s.custColors)
        io.colour(colour);
}

template <typename Io, typename S> void walkFormats(Io &io, S &s)
{
    for (auto &f : s.formats) {
        io.integer(f.Shift);
        io.integer(f.ZeroMode);
        io.integer(f.FillZero);
    }
}

} // namespace

QByteArray textBytes(const QString &text)
{
    bool ok = true;
    QByteArray whole = Cp932::encode(text, &ok);
    if (ok && whole.size() <= MaxTextBytes)
        return whole;

    // Character by character: what CP932 lacks becomes "?", and the text
    // ends before the character that would not fit whole.
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so one that CP932 lacks gives a single "?"
        // and not two.
        const qsizetype n
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
            ? 2
            : 1;
        bool charOk = true;
        QByteArray bytes = Cp932::encode(QStringView(text).sliced(i, n), &charOk);
        if (!charOk)
            bytes = QByteArrayLiteral("?");
        // Stops instead of skipping, so that a shorter character further on cannot slip in after
        // the gap. With 65534 bytes held, a two-byte character would make 65536, so the text ends
        // at 65534.
        if (out.size() + bytes.size() > MaxTextBytes)
            break;
        out += bytes;
        i += n;
    }
    return out;
}

TextCheck checkText(const QString &text)
{
    TextCheck check;
    check.lost = Cp932::lostCharacters(text);
    // Measured uncut, unlike textBytes, so the length can exceed MaxTextBytes and make fits()
    // false. While characters are lost it stays 0 and says nothing about the size.
    if (check.lost.isEmpty())
        check.bytes = Cp932::encode(text).size();
    return check;
}

QByteArray encode(const Settings &settings)
{
    QByteArray out;
    out.reserve(EmptyFileBytes + 512);
    Writer w(out);
    walk(w, settings);
    // With every text empty this count lies at offset 236: it takes 2 of the 430 bytes, and the 32
    // formats of three 16-bit integers behind it take 192.
    w.integer(BoxCount);
    walkFormats(w, settings);
    return out;
}

DecodeResult decode(QByteArrayView bytes)
{
    DecodeResult result;
    Reader r(bytes);
    walk(r, result.settings);
    qint16 count = 0;
    r.integer(count); // always 32 formats follow, whatever it says
    walkFormats(r, result.settings);
    // After a failure the settings still hold the fields read before it, so ok has to be checked
    // before they are taken as complete.
    result.ok = r.ok();
    result.failedAt = r.failedAt();
    result.endOffset = r.offset();
    return result;
}

} // namespace IniRecords
