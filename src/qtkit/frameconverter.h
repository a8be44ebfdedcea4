#pragma once
// Turns decoded frames into QImages (32-bit RGB), scaled when asked, with the
// frame's own colour matrix and range (untagged frames as ffmpeg treats them).

#include <QImage>
#include <QSize>

struct AVFrame;
struct SwsContext;

namespace QtKit::detail {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // The whole frame at its coded size, or scaled to size (no aspect kept:
    // the caller chooses the size). A null image when the frame cannot be converted.
    QImage convert(const AVFrame *frame, QSize size = QSize());

private:
    SwsContext *m_sws = nullptr;
};

} // namespace QtKit::detail
