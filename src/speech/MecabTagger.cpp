#include "speech/MecabTagger.h"

#include <QFileInfo>

#include "speech/MecabLibrary.h"
#include "speech/RubyText.h"

#include <array>

namespace {

// Where Debian installs the UTF-8 build of the IPA dictionary; the system
// default may be the EUC-JP build, whose features would not decode.
constexpr const char *kIpadicUtf8 = "/var/lib/mecab/dic/ipadic-utf8";

// What the analyser is shown in place of a word with a reading of its own:
// a place name of its dictionary, held to one word of that kind, so that the
// words around it are cut as around a place name whatever the word is
// (七色温泉郷行き: the suffix ゆき, not the verb), and never merge with it.
// It must be a word of the dictionary: a hold that only the constraint
// makes a word gives the words after it no context, and after blanks the
// analyser ends the whole process over it.
constexpr const char *kStandIn = "東京";
constexpr const char *kPlaceName = "名詞,固有名詞,地域,一般";

bool isUtf8(mecab_t *tagger)
{
    const mecab_dictionary_info_t *info = MecabLibrary::get()->dictionaryInfo(tagger);
    if (!info || !info->charset)
        return false;
    const QByteArray charset = QByteArray(info->charset).toLower().replace("-", "");
    return charset == "utf8";
}

} // namespace

void MecabTagger::Deleter::operator()(mecab_t *tagger) const
{
    MecabLibrary::get()->destroy(tagger);
}

void MecabTagger::LatticeDeleter::operator()(mecab_lattice_t *lattice) const
{
    MecabLibrary::get()->latticeDestroy(lattice);
}

MecabTagger::MecabTagger(std::unique_ptr<mecab_t, Deleter> tagger)
    : m_tagger(std::move(tagger))
{ }

MecabTagger::~MecabTagger() = default;

QString MecabTagger::utf8DictionaryDir()
{
    return QString::fromLatin1(kIpadicUtf8);
}

std::unique_ptr<MecabTagger> MecabTagger::open()
{
    // The dictionary goes in as an argument value, never through a parsed
    // command line.
    const MecabLibrary *lib = MecabLibrary::get();
    if (!lib)
        return nullptr;
    std::unique_ptr<mecab_t, Deleter> tagger;
    if (QFileInfo::exists(QString::fromLatin1(kIpadicUtf8) + QStringLiteral("/sys.dic"))) {
        std::array<char *, 3> args = {
            const_cast<char *>("mecab"), const_cast<char *>("-d"), const_cast<char *>(kIpadicUtf8)};
        tagger.reset(lib->create(int(args.size()), args.data()));
    }
    if (!tagger) {
        std::array<char *, 1> args = {const_cast<char *>("mecab")};
        tagger.reset(lib->create(int(args.size()), args.data()));
    }
    if (!tagger || !isUtf8(tagger.get()))
        return nullptr;
    return std::unique_ptr<MecabTagger>(new MecabTagger(std::move(tagger)));
}

QList<JapaneseReading::Token> MecabTagger::tokens(const QString &text)
{
    // The words whose reading the text gives are said by that reading; the
    // analyser sees a place name of its own in their place.
    const RubyText::Parsed parsed = RubyText::parse(text);
    struct Held
    {
        size_t begin = 0; // in bytes of the analyser's input
        size_t end = 0;
        QString word;
        QString reading;
    };
    QByteArray bytes;
    QList<Held> held;
    qsizetype at = 0;
    for (const RubyText::Ruby &ruby : parsed.rubies) {
        const QString before = parsed.plain.sliced(at, ruby.begin - at);
        const QString word = parsed.plain.sliced(ruby.begin, ruby.length);
        const QString reading = JapaneseReading::asWritten(ruby.reading);
        at = ruby.begin + ruby.length;
        // A reading with nothing the voice can say leaves the word to the
        // analyser.
        if (reading.isEmpty()) {
            bytes += JapaneseReading::normalized(before + word).toUtf8();
            continue;
        }
        bytes += JapaneseReading::normalized(before).toUtf8();
        const size_t begin = size_t(bytes.size());
        bytes += kStandIn;
        held.append({begin, size_t(bytes.size()), JapaneseReading::normalized(word), reading});
    }
    bytes += JapaneseReading::normalized(parsed.plain.sliced(at)).toUtf8();

    QList<JapaneseReading::Token> out;
    const MecabLibrary *lib = MecabLibrary::get();
    const std::unique_ptr<mecab_lattice_t, LatticeDeleter> lattice(lib->latticeNew());
    if (!lattice)
        return out;
    lib->latticeSetSentence(lattice.get(), bytes.constData(), size_t(bytes.size()));
    for (const Held &h : held) {
        lib->latticeSetBoundary(lattice.get(), h.begin, MECAB_TOKEN_BOUNDARY);
        for (size_t inside = h.begin + 1; inside < h.end; ++inside)
            lib->latticeSetBoundary(lattice.get(), inside, MECAB_INSIDE_TOKEN);
        lib->latticeSetBoundary(lattice.get(), h.end, MECAB_TOKEN_BOUNDARY);
        lib->latticeSetFeature(lattice.get(), h.begin, h.end, kPlaceName);
    }
    const std::lock_guard lock(m_mutex);
    if (!lib->parseLattice(m_tagger.get(), lattice.get()))
        return out;
    qsizetype next = 0; // the first held word not yet passed
    for (const mecab_node_t *node = lib->latticeBosNode(lattice.get()); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        JapaneseReading::Token token;
        token.surface = QString::fromUtf8(node->surface, node->length);
        token.features = QString::fromUtf8(node->feature).split(QLatin1Char(','));
        // The analyser counts the blanks before a word into its raw length.
        token.spaceBefore = node->rlength > node->length && !out.isEmpty();
        const size_t begin = size_t(node->surface - bytes.constData());
        while (next < held.size() && held[next].end <= begin)
            ++next;
        if (next < held.size() && held[next].begin == begin
            && held[next].end == begin + node->length) {
            const Held &h = held[next];
            token.surface = h.word;
            token.features = QStringList {QStringLiteral("名詞"), QStringLiteral("固有名詞"),
                QStringLiteral("地域"), QStringLiteral("一般"), QStringLiteral("*"),
                QStringLiteral("*"), h.word, h.reading, h.reading};
        }
        out.append(std::move(token));
    }
    return out;
}

QString MecabTagger::reading(const QString &text)
{
    return JapaneseReading::katakana(tokens(text));
}
