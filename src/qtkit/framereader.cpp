#include "qtkit/framereader.h"

#include "qtkit/frameconverter.h"
#include "qtkit/mediafile.h"
#include "qtkit/videodecoder.h"

namespace QtKit {

using namespace detail;

struct FrameReader::Private {
    std::unique_ptr<VideoDecoder> decoder;
    FrameConverter converter;
    Orientation orientation;
    QSize shown;
    AVRational aspect{0, 1};
    QSize size;
    AVRational timeBase{1, 1};
    int64_t firstPts = 0;
    double rate = 0;
    double duration = 0;
    long long index = -1;
    const AVFrame *frame = nullptr;
};

FrameReader::FrameReader() : d(std::make_unique<Private>()) {}
FrameReader::~FrameReader() = default;

std::unique_ptr<FrameReader> FrameReader::open(const QString &path, QString *error) {
    quietLibav();
    auto file = MediaFile::open(path);
    if (!file) {
        if (error)
            *error = QStringLiteral("impossible d'ouvrir le fichier");
        return nullptr;
    }
    VideoDecoder::Options options;
    options.singleFrames = false; // a long run: frame threads throughout
    QString why;
    auto decoder = VideoDecoder::open(file, options, &why);
    if (!decoder) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("aucune image ne peut être décodée") : why;
        return nullptr;
    }
    std::unique_ptr<FrameReader> reader(new FrameReader);
    Private &p = *reader->d;
    AVStream *st = decoder->stream();
    p.orientation = orientationOf(st);
    p.converter.setOrientation(p.orientation);
    p.shown = p.orientation.shown(QSize(decoder->width(), decoder->height()));
    p.aspect = decoder->sampleAspect();
    if (p.aspect.num > 0 && p.aspect.den > 0 && p.orientation.swapsSides())
        p.aspect = av_inv_q(p.aspect);
    if (p.aspect.num <= 0 || p.aspect.den <= 0)
        p.aspect = AVRational{0, 1};
    p.size = squareSize(p.shown, p.aspect);
    p.timeBase = st->time_base;
    p.firstPts = decoder->firstPts();
    p.rate = decoder->frameRate().num > 0 ? av_q2d(decoder->frameRate()) : 0.0;
    const AVFormatContext *format = decoder->format();
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        p.duration = st->duration * av_q2d(st->time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        p.duration = format->duration / double(AV_TIME_BASE);
    p.decoder = std::move(decoder);
    return reader;
}

QSize FrameReader::squareSize(QSize shown, AVRational pixelAspect) {
    if (pixelAspect.num <= 0 || pixelAspect.den <= 0 || pixelAspect.num == pixelAspect.den)
        return shown;
    int height = int(int64_t(shown.height()) * pixelAspect.den / pixelAspect.num);
    height -= height % 2;
    return QSize(shown.width(), std::max(2, height));
}

QSize FrameReader::squareSize() const { return squareSize(d->shown, d->aspect); }
QSize FrameReader::shownSize() const { return d->shown; }
AVRational FrameReader::pixelAspect() const { return d->aspect; }
QSize FrameReader::size() const { return d->size; }
void FrameReader::setSize(QSize size) {
    if (size.isValid() && !size.isEmpty())
        d->size = size;
}
double FrameReader::frameRate() const { return d->rate; }
double FrameReader::duration() const { return d->duration; }
double FrameReader::firstTime() const { return d->firstPts * av_q2d(d->timeBase); }
long long FrameReader::index() const { return d->index; }

bool FrameReader::next() {
    const AVFrame *f = d->index < 0 ? d->decoder->current() : d->decoder->nextFrame();
    if (!f)
        return false;
    d->frame = f;
    ++d->index;
    return true;
}

QImage FrameReader::picture() {
    return d->frame ? d->converter.convert(d->frame, d->size) : QImage();
}

double FrameReader::time() const {
    if (!d->frame)
        return 0.0;
    if (d->frame->pts == AV_NOPTS_VALUE)
        return d->rate > 0 ? d->index / d->rate : 0.0;
    return (d->frame->pts - d->firstPts) * av_q2d(d->timeBase);
}

} // namespace QtKit
