// Reads a file's streams as ffprobe's JSON report gives them, in process: a
// test probes hundreds of outputs, and each ffprobe start costs a quarter of
// a second of loading its libraries.

#include "support/clips.h"

#include "qtkit/ffmpegptr.h"

#include <memory>

namespace TestSupport {

namespace {

using namespace QtKit::detail;

// Lets a unique_ptr own an opened input. The pointer arrives by value, so avformat_close_input
// nulls only this local copy.
struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};

// A missing time becomes 0 instead of a huge negative number. Otherwise ticks are multiplied by
// the base: 180000 ticks at 1/90000 give 2 s.
double seconds(int64_t value, AVRational base) {
    return value == AV_NOPTS_VALUE ? 0 : value * av_q2d(base);
}

// A zero denominator gives 0 instead of a division by zero, and probe() takes 0 as "rate not
// known".
double rateOf(AVRational r) {
    return r.den ? av_q2d(r) : 0;
}

QString fieldOrderName(AVFieldOrder order) {
    switch (order) {
    case AV_FIELD_PROGRESSIVE: return QStringLiteral("progressive");
    case AV_FIELD_TT: return QStringLiteral("tt");
    case AV_FIELD_BB: return QStringLiteral("bb");
    case AV_FIELD_TB: return QStringLiteral("tb");
    case AV_FIELD_BT: return QStringLiteral("bt");
    default: return QString(); // ffprobe's JSON leaves "unknown" out
    }
}

// Decodes the whole stream, as ffprobe's -count_frames does; the packets
// read while finding the stream information come first.
qint64 countFrames(AVFormatContext *in, int index) {
    const AVCodecParameters *par = in->streams[index]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return 0;
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0 || avcodec_open2(dec.get(), codec, nullptr) < 0)
        return 0;
    PacketPtr packet = newPacket();
    FramePtr frame = newFrame();
    qint64 frames = 0;
    // One packet may yield no frame or several, so the decoder is emptied after each packet. The
    // loop also ends when the decoder merely wants more input.
    auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            ++frames;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(in, packet.get()) >= 0) {
        // Packets of other streams are dropped, and one the decoder rejects is skipped without
        // ending the count.
        if (packet->stream_index == index && avcodec_send_packet(dec.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    // A null packet starts the flush: frames held back for reordering come out only now, and
    // without it the count would fall short.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    return frames;
}

} // namespace

ProbeInfo probe(const QString &path, bool countFramesToo) {
    ProbeInfo info;
    AVFormatContext *raw = nullptr;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "scan_all_pmts", "1", 0); // as ffprobe sets it for transport streams
    const int opened = avformat_open_input(&raw, path.toUtf8().constData(), nullptr, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed before the
    // result is tested, on success and failure alike.
    av_dict_free(&options);
    if (opened < 0)
        return info;
    // Ownership starts only after a successful open, since a failed avformat_open_input has
    // already freed the context.
    std::unique_ptr<AVFormatContext, InputCloser> in(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0)
        return info;
    info.ok = true;
    info.formatName = QString::fromUtf8(in->iformat->name);
    info.duration = seconds(in->duration, AV_TIME_BASE_Q);
    int firstVideo = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *st = in->streams[i];
        const AVCodecParameters *par = st->codecpar;
        StreamInfo s;
        const char *type = av_get_media_type_string(par->codec_type);
        s.type = type ? QString::fromLatin1(type) : QString();
        const AVCodecDescriptor *d = avcodec_descriptor_get(par->codec_id);
        s.codec = d ? QString::fromLatin1(d->name) : QStringLiteral("unknown");
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            s.width = par->width;
            s.height = par->height;
            s.fieldOrder = fieldOrderName(par->field_order);
            const AVRational sar = av_guess_sample_aspect_ratio(in.get(), const_cast<AVStream *>(st), nullptr);
            // An unknown ratio has a zero numerator; the field is then left as it was.
            if (sar.num > 0 && sar.den > 0)
                s.sampleAspect = QStringLiteral("%1/%2").arg(sar.num).arg(sar.den);
        }
        if (in->iformat->flags & AVFMT_SHOW_IDS)
            s.id = st->id;
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        s.tag = QString::fromLatin1(av_fourcc_make_string(tag, par->codec_tag));
        s.rate = QStringLiteral("%1/%2").arg(st->r_frame_rate.num).arg(st->r_frame_rate.den);
        s.duration = seconds(st->duration, st->time_base);
        // The test is on the rate, not on firstVideo: a video stream with no known rate gives way
        // to the next one, which also becomes the stream counted.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && info.frameRate == 0) {
            info.frameRate = rateOf(st->avg_frame_rate);
            if (info.frameRate == 0)
                info.frameRate = rateOf(st->r_frame_rate);
            firstVideo = int(i);
        }
        info.streams << s;
    }
    // Counting comes last because it reads the input to its end.
    if (countFramesToo && firstVideo >= 0)
        info.frames = countFrames(in.get(), firstVideo);
    return info;
}

} // namespace TestSupport
