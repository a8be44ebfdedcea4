/*
 * Turns one sound stream of a movie into PCM on demand. open() picks the stream and gives the
 * decoder two callbacks, one for samples and one for silence, that append to the same deque and so
 * keep their order. read() feeds packets to the decoder until the deque holds enough, then copies
 * out. The deque is counted in values, two to a stereo sample frame, while read() takes and
 * returns sample frames.
 */
#include "qtkit/soundreader.h"

#include "qtkit/mediafile.h"
#include "qtkit/sounddecoder.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace QtKit {

using namespace detail;

namespace {

// Decoded sound not read yet: samples, or a stretch of silence kept as a
// count (a hole of an hour would otherwise be 700 MB of zeros).
struct Piece {
    std::vector<int16_t> samples;
    qint64 silence = 0; // values, when there are no samples
    qint64 read = 0;    // values already read
    qint64 size() const { return samples.empty() ? silence : qint64(samples.size()); }
};

} // namespace

// Invariant: queued is the sum of size() - read over the pieces. The decoder's callbacks hold this
// object's address, which stays the same when the unique_ptr to the reader is moved.
struct SoundReader::Private {
    std::unique_ptr<Demuxer> demuxer;
    int stream = -1;
    SoundDecoder decoder;
    PacketPtr packet;
    std::deque<Piece> pieces;
    qint64 queued = 0; // values in pieces, not read yet
    bool ended = false;
};

SoundReader::SoundReader() : d(std::make_unique<Private>()) {}
SoundReader::~SoundReader() = default;

std::unique_ptr<SoundReader> SoundReader::open(const QString &path, double origin, QString *error, int chosen) {
    quietLibav();
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<SoundReader>();
    };
    // Stays empty when MediaFile::open fails, hence the general reason below.
    QString why;
    auto file = MediaFile::open(path);
    auto demuxer = file ? Demuxer::open(file, &why) : nullptr;
    if (!demuxer)
        return failed(why.isEmpty() ? QStringLiteral("fichier illisible") : why);
    AVFormatContext *format = demuxer->context();
    int stream = chosen;
    if (stream < 0) {
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream < 0)
            return failed(QStringLiteral("aucun son"));
    } else if (stream >= int(format->nb_streams) || format->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        return failed(QStringLiteral("la piste son choisie est introuvable"));
    }
    // Spares the demuxer the pictures and other sounds. Discarding is a permission rather than a
    // promise, so read() still checks each packet's stream.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream *st = format->streams[stream];
    double start = origin;
    if (start < 0)
        start = st->start_time != AV_NOPTS_VALUE ? st->start_time * av_q2d(st->time_base) : 0.0;

    std::unique_ptr<SoundReader> reader(new SoundReader);
    Private *p = reader->d.get();
    p->stream = stream;
    p->packet = newPacket();
    // Copies the samples, since the decoder reuses its buffer for the next frame.
    const auto sink = [p](const char *data, qint64 size) {
        const auto *samples = reinterpret_cast<const int16_t *>(data);
        Piece piece;
        piece.samples.assign(samples, samples + size / qint64(sizeof(int16_t)));
        p->queued += piece.size();
        p->pieces.push_back(std::move(piece));
    };
    if (!p->packet || !p->decoder.open(st, kRate, kChannels, false, start, sink))
        return failed(QStringLiteral("son non décodable"));
    // Must come before the first packet is decoded. A hole of one second arrives as 192000 bytes
    // and is kept as a count of 96000 values.
    p->decoder.placeByTimestamps([p](qint64 size) {
        Piece piece;
        piece.silence = size / qint64(sizeof(int16_t));
        p->queued += piece.size();
        p->pieces.push_back(std::move(piece));
    });
    p->demuxer = std::move(demuxer);
    return reader;
}

int SoundReader::read(int16_t *out, int frames) {
    const qint64 wanted = qint64(std::max(frames, 0)) * kChannels;
    // A packet may yield no piece or several, so this goes by what is queued; any surplus waits
    // for the next call.
    while (d->queued < wanted && !d->ended) {
        const int r = av_read_frame(d->demuxer->context(), d->packet.get());
        if (r < 0) {
            // The end, or the rest is damaged: what the decoder holds comes out.
            d->decoder.decode(nullptr);
            d->ended = true;
            break;
        }
        if (d->packet->stream_index == d->stream)
            d->decoder.decode(d->packet.get());
        av_packet_unref(d->packet.get());
    }
    // Whole sample frames only: asked for 1920 (3840 values) with 1000 values left at the end, it
    // gives 500.
    const qint64 n = std::min(wanted, d->queued - d->queued % kChannels);
    for (qint64 done = 0; done < n;) {
        Piece &piece = d->pieces.front();
        const qint64 take = std::min(n - done, piece.size() - piece.read);
        if (piece.samples.empty())
            std::fill_n(out + done, take, int16_t(0));
        else
            std::copy_n(piece.samples.data() + piece.read, take, out + done);
        piece.read += take;
        done += take;
        // Also removes a piece of size zero, from which nothing was taken, so the loop moves on.
        if (piece.read == piece.size())
            d->pieces.pop_front();
    }
    d->queued -= n;
    return int(n / kChannels);
}

} // namespace QtKit
