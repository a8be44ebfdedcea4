#include "qtkit/frameconverter.h"
#include "qtkit/ffmpegptr.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mem.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace QtKit::detail {

Orientation orientationOfMatrix(const int32_t *m) {
    Orientation o;
    if (!m)
        return o;
    // The clockwise turn, as ffmpeg reads it; the signs of the matrix tell a
    // mirrored picture from a turned one.
    double theta = -std::round(av_display_rotation_get(m));
    if (std::isnan(theta))
        return o;
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    QTransform &t = o.transform;
    if (std::fabs(theta - 90) < 1.0)
        t = m[3] > 0 ? QTransform(0, 1, 1, 0, 0, 0) : QTransform().rotate(90);
    else if (std::fabs(theta - 180) < 1.0)
        t = QTransform::fromScale(m[0] < 0 ? -1 : 1, m[4] < 0 ? -1 : 1);
    else if (std::fabs(theta - 270) < 1.0)
        t = m[3] < 0 ? QTransform(0, -1, -1, 0, 0, 0) : QTransform().rotate(270);
    else if (std::fabs(theta) < 1.0 && m[4] < 0)
        t = QTransform::fromScale(1, -1);
    // Exact entries: rotate() leaves rounding dust where zeros belong.
    t = QTransform(std::round(t.m11()), std::round(t.m12()), std::round(t.m21()), std::round(t.m22()), 0, 0);
    return o;
}

Orientation orientationOf(const AVStream *stream) {
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return orientationOfMatrix(data && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t *>(data) : nullptr);
}

FrameConverter::~FrameConverter() {
    sws_freeContext(m_sws);
}

// The older full-range formats name their range in the format itself.
static AVPixelFormat plainFormat(AVPixelFormat f, bool *fullRange) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return f;
    }
}

// The scaler for this frame and output, made anew only when one of them changed.
SwsContext *FrameConverter::scaler(const AVFrame *frame, int format, QSize size, int flags) {
    const Key key{frame->width, frame->height, format, size.width(), size.height(), flags, m_threads};
    if (m_sws && key == m_key)
        return m_sws;
    sws_freeContext(m_sws);
    m_sws = sws_alloc_context();
    if (!m_sws)
        return nullptr;
    av_opt_set_int(m_sws, "srcw", frame->width, 0);
    av_opt_set_int(m_sws, "srch", frame->height, 0);
    av_opt_set_int(m_sws, "src_format", format, 0);
    av_opt_set_int(m_sws, "dstw", size.width(), 0);
    av_opt_set_int(m_sws, "dsth", size.height(), 0);
    av_opt_set_int(m_sws, "dst_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set_int(m_sws, "sws_flags", flags, 0);
    av_opt_set_int(m_sws, "threads", m_threads, 0);
    if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
        sws_freeContext(m_sws);
        m_sws = nullptr;
        return nullptr;
    }
    m_key = key;
    return m_sws;
}

namespace {
void keepBuffer(void *, uint8_t *) {} // the image owns it
} // namespace

QImage FrameConverter::convert(const AVFrame *frame, QSize size) {
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return QImage();
    // The scaler writes the picture as decoded, at the size it takes before turning.
    size = (!size.isValid() || size.isEmpty()) ? QSize(frame->width, frame->height) : m_orientation.decoded(size);
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(AVPixelFormat(frame->format), &fullRange);
    const bool sameSize = size.width() == frame->width && size.height() == frame->height;
    if (!scaler(frame, source, size, sameSize ? SWS_POINT : SWS_BILINEAR))
        return QImage();
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(source);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB))
        sws_setColorspaceDetails(m_sws, sws_getCoefficients(space), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    // The scaler's vector code writes whole blocks of pixels, so a line whose
    // width is no multiple of the block (a portrait 1080) runs past its end:
    // each line, the last one too, gets room to spare.
    const int stride = FFALIGN(size.width() * 4, 64) + 64;
    auto *buffer = static_cast<uchar *>(av_malloc(size_t(stride) * size.height() + 64));
    if (!buffer)
        return QImage();
    QImage image(buffer, size.width(), size.height(), stride, QImage::Format_RGB32, av_free, buffer);
    if (image.isNull()) {
        av_free(buffer);
        return QImage();
    }
    if (m_threads != 1 && frame->buf[0]) {
        // The threaded scaler works on whole frames, the output one included.
        FramePtr out = newFrame();
        if (!out)
            return QImage();
        out->buf[0] = av_buffer_create(image.bits(), size_t(stride) * size.height(), keepBuffer, nullptr, 0);
        if (!out->buf[0])
            return QImage();
        out->data[0] = image.bits();
        out->linesize[0] = int(image.bytesPerLine());
        out->width = size.width();
        out->height = size.height();
        out->format = AV_PIX_FMT_RGB32;
        AVFrame in = *frame; // the format named plainly, as the scaler was made for
        in.format = source;
        in.extended_data = in.data;
        if (sws_scale_frame(m_sws, out.get(), &in) < 0)
            return QImage();
    } else {
        uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
            return QImage();
    }
    if (m_orientation.isIdentity())
        return image;
    const QTransform &t = m_orientation.transform;
    if (!m_orientation.swapsSides())
        return image.mirrored(t.m11() < 0, t.m22() < 0);
    return image.transformed(t);
}

} // namespace QtKit::detail
