#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <span>

// The bytes of a WAV file holding 16-bit PCM samples of one channel.
namespace WavFile {

// The 44-byte header of a WAV file of 16-bit samples.
QByteArray header(quint32 sampleRate, quint32 channels, quint32 dataBytes);

QByteArray pcm16Mono(std::span<const qint16> samples, int sampleRate);

} // namespace WavFile
