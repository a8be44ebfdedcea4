#include "qtkit/soundreader.h"

#include "qtkit/mediafile.h"
#include "qtkit/sounddecoder.h"

#include <cstring>
#include <deque>

namespace QtKit {

using namespace detail;

struct SoundReader::Private {
    std::unique_ptr<Demuxer> demuxer;
    int stream = -1;
    SoundDecoder decoder;
    PacketPtr packet;
    std::deque<int16_t> pcm; // decoded, not read yet
    bool ended = false;
};

SoundReader::SoundReader() : d(std::make_unique<Private>()) {}
SoundReader::~SoundReader() = default;

std::unique_ptr<SoundReader> SoundReader::open(const QString &path, double origin, QString *error) {
    quietLibav();
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<SoundReader>();
    };
    QString why;
    auto file = MediaFile::open(path);
    auto demuxer = file ? Demuxer::open(file, &why) : nullptr;
    if (!demuxer)
        return failed(why.isEmpty() ? QStringLiteral("fichier illisible") : why);
    AVFormatContext *format = demuxer->context();
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        return failed(QStringLiteral("aucun son"));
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
    const auto sink = [p](const char *data, qint64 size) {
        const auto *samples = reinterpret_cast<const int16_t *>(data);
        p->pcm.insert(p->pcm.end(), samples, samples + size / qint64(sizeof(int16_t)));
    };
    if (!p->packet || !p->decoder.open(st, kRate, kChannels, false, start, sink))
        return failed(QStringLiteral("son non décodable"));
    p->demuxer = std::move(demuxer);
    return reader;
}

int SoundReader::read(int16_t *out, int frames) {
    const size_t wanted = size_t(std::max(frames, 0)) * kChannels;
    while (d->pcm.size() < wanted && !d->ended) {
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
    const size_t n = std::min(wanted, d->pcm.size() - d->pcm.size() % kChannels);
    std::copy_n(d->pcm.begin(), n, out);
    d->pcm.erase(d->pcm.begin(), d->pcm.begin() + qsizetype(n));
    return int(n / kChannels);
}

} // namespace QtKit
