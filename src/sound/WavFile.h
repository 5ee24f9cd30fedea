#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <span>

// The bytes of a WAV file holding 16-bit PCM samples of one channel.
namespace WavFile {

QByteArray pcm16Mono(std::span<const qint16> samples, int sampleRate);

} // namespace WavFile
