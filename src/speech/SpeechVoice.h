#pragma once

#include <QString>

// The speech engine's own settings: how fast, how high and how loud it
// speaks, and which variant of the Japanese voice. Kept between runs in a
// small file of the engine's own in the user's configuration folder.
struct SpeechVoice
{
    static constexpr int MinRate = 80;
    static constexpr int MaxRate = 450;
    static constexpr int MinPitch = 0;
    static constexpr int MaxPitch = 99;
    static constexpr int MinVolume = 0;
    static constexpr int MaxVolume = 200;

    int rate = 175; // words a minute, in the voice's own measure
    int pitch = 50;
    int volume = 100; // 100 is the voice's normal loudness
    QString variant; // empty: the voice as it is

    bool operator==(const SpeechVoice &) const = default;

    // The same settings with every value inside its range.
    SpeechVoice clamped() const;

    // The file the settings live in.
    static QString defaultPath();
    // Reads the file; missing or damaged values take their defaults.
    static SpeechVoice load(const QString &path);
    // Writes the file whole; false when it could not be written.
    static bool save(const SpeechVoice &voice, const QString &path);
};
