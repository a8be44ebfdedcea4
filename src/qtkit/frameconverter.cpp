#include "qtkit/frameconverter.h"
#include "qtkit/ffmpegptr.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace QtKit::detail {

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

QImage FrameConverter::convert(const AVFrame *frame, QSize size) {
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return QImage();
    if (!size.isValid() || size.isEmpty())
        size = QSize(frame->width, frame->height);
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(AVPixelFormat(frame->format), &fullRange);
    const bool sameSize = size.width() == frame->width && size.height() == frame->height;
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, source, size.width(), size.height(),
                                 AV_PIX_FMT_RGB32, sameSize ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws)
        return QImage();
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(source);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB))
        sws_setColorspaceDetails(m_sws, sws_getCoefficients(space), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return QImage();
    return image;
}

} // namespace QtKit::detail
