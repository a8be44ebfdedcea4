#include "qtkit/framepool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <QMutex>
#include <QMutexLocker>
#include <climits>
#include <list>

namespace QtKit::detail {

namespace {

// Room the decoders' vector code may read past a plane's end, as libavcodec
// leaves it.
constexpr int kPadding = 16 + 64 - 1;
// The picture sizes whose buffers stay: the import's one after the other, the
// player's and a poster's.
constexpr std::size_t kSizesKept = 4;

struct SizedPool {
    int size = 0;
    AVBufferPool *pool = nullptr;
};

class Pools {
public:
    ~Pools() {
        for (SizedPool &p : m_pools)
            av_buffer_pool_uninit(&p.pool);
    }
    AVBufferRef *get(int size) {
        QMutexLocker lock(&m_mutex);
        auto it = m_pools.begin();
        while (it != m_pools.end() && it->size != size)
            ++it;
        if (it == m_pools.end()) {
            // Not zeroed: a decoder writes every pixel it shows.
            AVBufferPool *pool = av_buffer_pool_init(size, av_buffer_alloc);
            if (!pool)
                return nullptr;
            m_pools.push_front({size, pool});
            // A pool let go frees its buffers as their frames return them.
            while (m_pools.size() > kSizesKept) {
                av_buffer_pool_uninit(&m_pools.back().pool);
                m_pools.pop_back();
            }
        } else if (it != m_pools.begin()) {
            m_pools.splice(m_pools.begin(), m_pools, it);
        }
        return av_buffer_pool_get(m_pools.front().pool);
    }

private:
    QMutex m_mutex;
    std::list<SizedPool> m_pools;
};

Pools &pools() {
    static Pools p;
    return p;
}

} // namespace

int PooledGetBuffer(AVCodecContext *s, AVFrame *frame, int flags) {
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!s->codec || !(s->codec->capabilities & AV_CODEC_CAP_DR1) || !desc || s->hw_frames_ctx ||
        (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        frame->width <= 0 || frame->height <= 0)
        return avcodec_default_get_buffer2(s, frame, flags);

    // The same layout libavcodec's own pool gives: dimensions aligned for the
    // codec, line sizes that all meet their alignment together.
    int w = frame->width, h = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(s, &w, &h, strideAlign);
    int linesize[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(linesize, AVPixelFormat(frame->format), w) < 0)
            return avcodec_default_get_buffer2(s, frame, flags);
        int unaligned = 0;
        for (int i = 0; i < 4; ++i)
            unaligned |= strideAlign[i] > 0 ? linesize[i] % strideAlign[i] : 0;
        if (!unaligned)
            break;
        w += w & ~(w - 1);
    }
    ptrdiff_t linesizes[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, AVPixelFormat(frame->format), h, linesizes) < 0)
        return avcodec_default_get_buffer2(s, frame, flags);

    int i = 0;
    for (; i < 4 && sizes[i]; ++i) {
        if (sizes[i] > size_t(INT_MAX - kPadding))
            return AVERROR(ENOMEM);
        frame->buf[i] = pools().get(int(sizes[i]) + kPadding);
        if (!frame->buf[i]) {
            for (int j = 0; j < i; ++j)
                av_buffer_unref(&frame->buf[j]);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = linesize[i];
    }
    for (; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace QtKit::detail
