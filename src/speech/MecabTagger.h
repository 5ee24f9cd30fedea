#pragma once

#include "speech/JapaneseReading.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>

struct mecab_t;
struct mecab_lattice_t;

// The morphological analyser with the UTF-8 IPA dictionary: it cuts a
// sentence into words and gives each its features, pronunciation among
// them. One analyser may be used from several threads; calls take turns.
class MecabTagger
{
public:
    // Empty when the analyser or a UTF-8 IPA dictionary is missing.
    static std::unique_ptr<MecabTagger> open();
    // Where the UTF-8 build of the IPA dictionary is looked for first.
    static QString utf8DictionaryDir();
    ~MecabTagger();
    MecabTagger(const MecabTagger &) = delete;
    MecabTagger &operator=(const MecabTagger &) = delete;

    // The words of a sentence. A word given a ruby reading (｜母恋駅前《ぼこいえきまえ》)
    // is one word of a place name whose pronunciation is that reading.
    QList<JapaneseReading::Token> tokens(const QString &text);

    // The katakana the voice is given for a sentence.
    QString reading(const QString &text);

private:
    struct Deleter
    {
        void operator()(mecab_t *tagger) const;
    };
    struct LatticeDeleter
    {
        void operator()(mecab_lattice_t *lattice) const;
    };

    explicit MecabTagger(std::unique_ptr<mecab_t, Deleter> tagger);

    std::unique_ptr<mecab_t, Deleter> m_tagger;
    std::mutex m_mutex;
};
