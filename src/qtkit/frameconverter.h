#pragma once
// Turns decoded frames into QImages (32-bit RGB) the way they are meant to be
// seen: with the frame's own colour matrix and range (untagged frames as
// ffmpeg treats them), turned upright by the stream's display matrix (phones
// store portrait video lying on its side), and straight at the size shown, so
// a huge frame never exists in RGB at its full size.

#include <QImage>
#include <QSize>
#include <QTransform>

struct AVFrame;
struct AVStream;
struct SwsContext;

namespace QtKit::detail {

// What turns a decoded picture upright: a quarter turn or half turn, possibly
// with a mirror, as ffmpeg's automatic rotation applies for its conversions.
struct Orientation {
    QTransform transform; // maps the decoded picture onto the shown one
    bool swapsSides() const { return transform.m11() == 0; }
    bool isIdentity() const { return transform.isIdentity(); }
    // The shown size of a decoded size, and back.
    QSize shown(QSize decoded) const { return swapsSides() ? decoded.transposed() : decoded; }
    QSize decoded(QSize shown) const { return swapsSides() ? shown.transposed() : shown; }
};

// From the stream's display matrix (upright when it has none).
Orientation orientationOf(const AVStream *stream);
// From a display matrix itself (nine 16.16 and 2.30 fixed-point numbers).
Orientation orientationOfMatrix(const int32_t *matrix);

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    void setOrientation(const Orientation &orientation) { m_orientation = orientation; }
    // Threads for the conversion of one frame: 1 (the default) for a
    // caller that converts now and then, 0 for as many as the machine has,
    // for one that converts a whole movie as fast as it can.
    void setThreads(int threads) { m_threads = threads; }

    // The whole frame turned upright, at its own size or straight at the
    // shown size asked for (no aspect kept: the caller chooses the size). A
    // null image when the frame cannot be converted.
    QImage convert(const AVFrame *frame, QSize size = QSize());

private:
    SwsContext *scaler(const AVFrame *frame, int format, QSize size, int flags);

    SwsContext *m_sws = nullptr;
    Orientation m_orientation;
    int m_threads = 1;
    struct Key {
        int width = 0, height = 0, format = -1, outWidth = 0, outHeight = 0, flags = 0, threads = 1;
        bool operator==(const Key &) const = default;
    } m_key;
};

} // namespace QtKit::detail
