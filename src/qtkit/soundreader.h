#pragma once
// Reads a movie's sound (one sound stream: the one asked for, else the one
// libavformat deems best) as PCM signed 16-bit, 48 kHz, stereo, interleaved,
// in order, once, each piece where its timestamps put it (silence in holes,
// overlaps cut): the join puts every source's sound into one track of that
// format.
//
//   auto sound = QtKit::SoundReader::open(path, reader->firstTime());
//   std::vector<int16_t> pcm(2 * 1920);
//   int got = sound->read(pcm.data(), 1920);   // fewer at the end
//
// Not thread-safe; a reader may be made on one thread and used on another.

#include <QString>

#include <cstdint>
#include <memory>

namespace QtKit {

class SoundReader {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    // origin: the file's time, in seconds, that becomes the sound's start
    // (the first picture's, so that pictures and sound keep together);
    // negative: the sound stream's own start. stream: the file's stream
    // number to read (libavformat's), negative for the best sound stream.
    // Null, with a French reason, when that sound does not decode.
    static std::unique_ptr<SoundReader> open(const QString &path, double origin = -1, QString *error = nullptr,
                                             int stream = -1);
    ~SoundReader();
    SoundReader(const SoundReader &) = delete;
    SoundReader &operator=(const SoundReader &) = delete;

    // Reads up to `frames` sample frames (kChannels values each) into out;
    // the count read, fewer than asked only at the end of the sound.
    int read(int16_t *out, int frames);

    struct Private;

private:
    SoundReader();
    std::unique_ptr<Private> d;
};

} // namespace QtKit
