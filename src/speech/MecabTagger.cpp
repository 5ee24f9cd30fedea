#include "speech/MecabTagger.h"

#include <QFileInfo>

#include "speech/MecabLibrary.h"

#include <array>

namespace {

// Where Debian installs the UTF-8 build of the IPA dictionary; the system
// default may be the EUC-JP build, whose features would not decode.
constexpr const char *kIpadicUtf8 = "/var/lib/mecab/dic/ipadic-utf8";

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
    QList<JapaneseReading::Token> out;
    const QByteArray bytes = JapaneseReading::normalized(text).toUtf8();
    const std::lock_guard lock(m_mutex);
    const mecab_node_t *node = MecabLibrary::get()->sparseToNode(
        m_tagger.get(), bytes.constData(), size_t(bytes.size()));
    for (; node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        JapaneseReading::Token token;
        token.surface = QString::fromUtf8(node->surface, node->length);
        token.features = QString::fromUtf8(node->feature).split(QLatin1Char(','));
        // The analyser counts the blanks before a word into its raw length.
        token.spaceBefore = node->rlength > node->length && !out.isEmpty();
        out.append(std::move(token));
    }
    return out;
}

QString MecabTagger::reading(const QString &text)
{
    return JapaneseReading::katakana(tokens(text));
}
