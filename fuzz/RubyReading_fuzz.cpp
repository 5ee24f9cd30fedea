// Feeds arbitrary UTF-8 to the ruby reader and to the analyser with the
// rubies held to their readings: the words must lie in order inside the
// text without marks, the analyser must never give up on the process, and
// what the voice is given must be katakana and pauses only.

#include "speech/MecabTagger.h"
#include "speech/RubyText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool spoken(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || u == u'、' || u == u'。';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An announcement is one line of a small file.
    if (size > 4096)
        return 0;
    static const std::unique_ptr<MecabTagger> tagger = MecabTagger::open();
    if (!tagger)
        std::abort(); // the fuzz run needs mecab-ipadic-utf8
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const RubyText::Parsed parsed = RubyText::parse(text);
    qsizetype end = 0;
    for (const RubyText::Ruby &ruby : parsed.rubies) {
        if (ruby.begin < end || ruby.length <= 0 || ruby.begin + ruby.length > parsed.plain.size()
            || ruby.reading.isEmpty())
            std::abort();
        end = ruby.begin + ruby.length;
    }
    if (parsed.plain.size() > text.size())
        std::abort();
    for (QChar c : tagger->reading(text)) {
        if (!spoken(c))
            std::abort();
    }
    return 0;
}
