/*
 * Builds WAV data in memory, the fixed header first and then the samples, with each number stored
 * low byte first whatever the machine's own order.
 */
#include "sound/WavFile.h"

#include <QtEndian>

namespace WavFile {

namespace {

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray header(quint32 sampleRate, quint32 channels, quint32 dataBytes)
{
    QByteArray out;
    out.reserve(44);
    out.append("RIFF", 4);
    // This size leaves out the tag before it and the field itself, 8 of the 44 header bytes: 200
    // data bytes give 236.
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ", 8);
    put32(out, 16); // size of the format chunk
    put16(out, 1); // PCM
    put16(out, quint16(channels));
    put32(out, sampleRate);
    put32(out, sampleRate * channels * 2); // bytes a second
    put16(out, quint16(channels * 2)); // bytes a frame
    put16(out, 16); // bits a sample
    out.append("data", 4);
    put32(out, dataBytes);
    return out;
}

QByteArray pcm16Mono(std::span<const qint16> samples, int sampleRate)
{
    // Two bytes a sample: 100 samples make 200 data bytes.
    const auto dataBytes = quint32(samples.size() * 2);
    QByteArray out = header(quint32(sampleRate), 1, dataBytes);
    out.reserve(44 + qsizetype(dataBytes));
    for (qint16 sample : samples)
        put16(out, quint16(sample));
    return out;
}

} // namespace WavFile
