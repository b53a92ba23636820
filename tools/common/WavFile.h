#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A small reader of RIFF WAVE files, enough to check the sounds the build
// makes: the format chunk's fields, the chunk names in order and the samples
// of 16-bit PCM.
struct WavFile
{
    QString error;  // empty when the file was read
    QStringList chunks;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;

    static WavFile read(const QByteArray& bytes);
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
    // The largest magnitude of samples [from, to), as a fraction of full scale.
    double peak(std::size_t from = 0, std::size_t to = SIZE_MAX) const;
    double peakDb() const;
};
