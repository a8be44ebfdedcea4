/*
 * Walks a movie's pictures in order, turning each decoded frame into an upright image, either on
 * the caller's thread or ahead of it through a bounded queue. open() prepares the decoder, size
 * and timing; next() then advances, and picture(), time() and index() describe where it stopped.
 * Whether the thread was started decides which state answers: frame and index without it, picture,
 * pictureTime and pictureIndex with it. Once it runs, the decoder, converter, frame and index
 * belong to that thread, and the mutex guards the queue, ended and quit.
 */
#include "qtkit/framereader.h"

#include "qtkit/frameconverter.h"
#include "qtkit/mediafile.h"
#include "qtkit/videodecoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

    // Decoding ahead: pictures with their times, made by a thread of their own.
    struct Ahead {
        QImage picture;
        double time;
    };
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Ahead> queue;
    int depth = 0;
    bool ended = false;
    bool quit = false;
    QImage picture;      // the current picture when prefetching
    double pictureTime = 0;
    long long pictureIndex = -1;

    // The first call takes the picture the decoder already holds, since asking for the next one
    // would skip it. On failure frame and index stay on the last picture.
    bool step() {
        const AVFrame *f = index < 0 ? decoder->current() : decoder->nextFrame();
        if (!f)
            return false;
        frame = f;
        ++index;
        return true;
    }
    double frameTime() const {
        if (!frame)
            return 0.0;
        // A picture without a timestamp is placed by its number: index 50 at 25 pictures a second
        // gives 2.0 s.
        if (frame->pts == AV_NOPTS_VALUE)
            return rate > 0 ? index / rate : 0.0;
        return (frame->pts - firstPts) * av_q2d(timeBase);
    }
    void run() {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                // This thread alone adds to the queue, so one test before decoding is enough to
                // keep it within depth.
                changed.wait(lock, [this] { return quit || int(queue.size()) < depth; });
                if (quit)
                    return;
            }
            const bool more = step();
            // Decoding and converting happen outside the lock, so next() can take finished
            // pictures meanwhile.
            Ahead a{more ? converter.convert(frame, size) : QImage(), more ? frameTime() : 0.0};
            std::lock_guard lock(mutex);
            if (!more) {
                ended = true;
                changed.notify_all();
                return;
            }
            queue.push_back(std::move(a));
            changed.notify_all();
        }
    }
    ~Private() {
        if (thread.joinable()) {
            {
                // Set under the mutex so that the thread cannot miss it between testing quit and
                // falling asleep. The join then comes before the decoder and converter it uses are
                // destroyed.
                std::lock_guard lock(mutex);
                quit = true;
            }
            changed.notify_all();
            thread.join();
        }
    }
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
    p.converter.setThreads(0); // a whole movie, as fast as it goes
    p.shown = p.orientation.shown(QSize(decoder->width(), decoder->height()));
    p.aspect = decoder->sampleAspect();
    // A quarter turn swaps the sides of each pixel too: 16/15 as stored becomes 15/16 as shown.
    if (p.aspect.num > 0 && p.aspect.den > 0 && p.orientation.swapsSides())
        p.aspect = av_inv_q(p.aspect);
    if (p.aspect.num <= 0 || p.aspect.den <= 0)
        p.aspect = AVRational{0, 1};
    p.size = squareSize(p.shown, p.aspect);
    p.timeBase = st->time_base;
    p.firstPts = decoder->firstPts();
    p.rate = decoder->frameRate().num > 0 ? av_q2d(decoder->frameRate()) : 0.0;
    const AVFormatContext *format = decoder->format();
    // The stream's own duration comes first; the container's, counted in AV_TIME_BASE units, only
    // stands in for it.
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
    // For 720 × 576 at 64/45 this gives 405, made even as 404. The product is 64-bit so that it
    // cannot overflow an int.
    int height = int(int64_t(shown.height()) * pixelAspect.den / pixelAspect.num);
    height -= height % 2;
    return QSize(shown.width(), std::max(2, height));
}

QSize FrameReader::squareSize() const { return squareSize(d->shown, d->aspect); }
QSize FrameReader::shownSize() const { return d->shown; }
AVRational FrameReader::pixelAspect() const { return d->aspect; }
QSize FrameReader::size() const { return d->size; }
void FrameReader::setSize(QSize size) {
    // Ignored once the thread runs, because it reads size without the lock.
    if (size.isValid() && !size.isEmpty() && !d->thread.joinable())
        d->size = size;
}
double FrameReader::frameRate() const { return d->rate; }
double FrameReader::duration() const { return d->duration; }
double FrameReader::firstTime() const { return d->firstPts * av_q2d(d->timeBase); }
long long FrameReader::index() const { return d->thread.joinable() ? d->pictureIndex : d->index; }

void FrameReader::prefetch(int frames) {
    // Too late after the first next(), which has already moved the decoder on the caller's thread.
    if (d->thread.joinable() || d->index >= 0 || frames <= 0)
        return;
    d->depth = frames;
    d->thread = std::thread([p = d.get()] { p->run(); });
}

bool FrameReader::next() {
    if (!d->thread.joinable())
        return d->step();
    std::unique_lock lock(d->mutex);
    d->changed.wait(lock, [this] { return !d->queue.empty() || d->ended; });
    // Empty here means ended as well: pictures queued before the end are all handed out first.
    if (d->queue.empty())
        return false;
    d->picture = std::move(d->queue.front().picture);
    d->pictureTime = d->queue.front().time;
    d->queue.pop_front();
    ++d->pictureIndex;
    d->changed.notify_all();
    return true;
}

QImage FrameReader::picture() {
    if (d->thread.joinable())
        return d->picture;
    // Without the thread every call converts the frame again, so a caller needing the image twice
    // should keep it.
    return d->frame ? d->converter.convert(d->frame, d->size) : QImage();
}

double FrameReader::time() const {
    return d->thread.joinable() ? d->pictureTime : d->frameTime();
}

} // namespace QtKit
