/*
 * Converts a job-list record to a fixed 162-byte block and back, builds the first record for a new
 * row, and turns a record for rotated video. Write and Read each pass once through the fields with
 * a small helper that moves along the bytes. Nothing in the block names a field, so the order of
 * the calls is the format: a field added, moved or resized in one must change in the other too.
 * TurnToUpright edits a record already filled in, since it compares the sizes stored there.
 */
#include "medialist/infofile.h"

#include "medialist/mediasummary.h"

#include <QtEndian>
#include <cstring>
#include <utility>

namespace Module1 {

namespace {

// Appends and takes fields in their packed little-endian form.
class Packer {
public:
    explicit Packer(QByteArray &out) : m_out(out) {}
    void text(const QString &s, int size) {
        // The limit counts UTF-8 bytes, not characters. A 36-character ASCII Guid fills its field
        // exactly and leaves no closing zero; one of 30 gets six zero bytes.
        QByteArray bytes = s.toUtf8().left(size);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        m_out.append(bytes);
    }
    void int32(int32_t v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        m_out.append(b, 4);
    }
    void boolean(bool v) { m_out.append(v ? '\1' : '\0'); }
    void real(double v) {
        quint64 bits;
        // Copying the bits keeps the exact value and avoids reading a double through an integer
        // pointer, which C++ does not allow.
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian<quint64>(bits, b);
        m_out.append(b, 8);
    }

private:
    QByteArray &m_out;
};

class Unpacker {
public:
    // Holds a view, not a copy, so the bytes must outlive this object. The takes below rely on
    // Read having checked the total length.
    explicit Unpacker(QByteArrayView in) : m_in(in) {}
    QString text(int size) {
        QByteArrayView field = m_in.sliced(m_at, size);
        m_at += size;
        // Without a zero byte the text fills the whole field; otherwise it ends at the first one,
        // which drops the padding.
        const qsizetype nul = field.indexOf('\0');
        return QString::fromUtf8(nul < 0 ? field : field.first(nul));
    }
    int32_t int32() {
        const auto v = qFromLittleEndian<qint32>(m_in.data() + m_at);
        m_at += 4;
        return v;
    }
    bool boolean() { return m_in.at(m_at++) != '\0'; }
    double real() {
        // Reals fall on unaligned offsets, the first at byte 89, so they are read through a byte
        // pointer rather than as a double in place.
        const auto bits = qFromLittleEndian<quint64>(m_in.data() + m_at);
        m_at += 8;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    QByteArrayView m_in;
    qsizetype m_at = 0;
};

} // namespace

QByteArray Infofile::Write() const {
    QByteArray out;
    out.reserve(PackedSize);
    Packer p(out);
    p.text(Guid, GuidSize);
    p.int32(SourceWidth);
    p.int32(SourceHeight);
    p.int32(TargetWidth);
    p.int32(TargetHeight);
    p.int32(SizeMode);
    p.boolean(KeepAspect);
    p.boolean(FlipVertical);
    p.boolean(FlipHorizontal);
    p.boolean(Deinterlace);
    p.boolean(Unsharp);
    p.int32(DenoiseMode);
    p.int32(DenoiseStrength);
    p.int32(CropLeft);
    p.int32(CropTop);
    p.int32(CropRight);
    p.int32(CropBottom);
    p.int32(SizePreset);
    p.real(PixelAspect);
    p.real(DisplayAspect);
    p.boolean(PadMode);
    p.real(DurationMs);
    p.real(FrameRate);
    p.int32(VideoBitrate);
    p.int32(AudioLastIndex);
    p.int32(AudioStream);
    p.int32(SubtitleLastIndex);
    p.int32(SubtitleStream);
    p.int32(VideoStreamID);
    p.int32(AudioStreamID);
    p.int32(SubtitleStreamID);
    p.int32(VideoLastIndex);
    p.int32(VideoStream);
    // 36 bytes of Guid, 22 integers (88), 6 Booleans and 4 reals (32) make 162. A field written
    // without raising PackedSize stops a debug build here.
    Q_ASSERT(out.size() == PackedSize);
    return out;
}

std::optional<Infofile> Infofile::Read(QByteArrayView bytes) {
    // Longer input is accepted and the bytes past the record are ignored.
    if (bytes.size() < PackedSize)
        return std::nullopt;
    Unpacker u(bytes);
    Infofile r;
    r.Guid = u.text(GuidSize);
    r.SourceWidth = u.int32();
    r.SourceHeight = u.int32();
    r.TargetWidth = u.int32();
    r.TargetHeight = u.int32();
    r.SizeMode = u.int32();
    r.KeepAspect = u.boolean();
    r.FlipVertical = u.boolean();
    r.FlipHorizontal = u.boolean();
    r.Deinterlace = u.boolean();
    r.Unsharp = u.boolean();
    r.DenoiseMode = u.int32();
    r.DenoiseStrength = u.int32();
    r.CropLeft = u.int32();
    r.CropTop = u.int32();
    r.CropRight = u.int32();
    r.CropBottom = u.int32();
    r.SizePreset = u.int32();
    r.PixelAspect = u.real();
    r.DisplayAspect = u.real();
    r.PadMode = u.boolean();
    r.DurationMs = u.real();
    r.FrameRate = u.real();
    r.VideoBitrate = u.int32();
    r.AudioLastIndex = u.int32();
    r.AudioStream = u.int32();
    r.SubtitleLastIndex = u.int32();
    r.SubtitleStream = u.int32();
    r.VideoStreamID = u.int32();
    r.AudioStreamID = u.int32();
    r.SubtitleStreamID = u.int32();
    r.VideoLastIndex = u.int32();
    r.VideoStream = u.int32();
    return r;
}

Infofile MakeInfofile(const QString &guid, const QString &mediaSummary,
                      const QStringList &audioStreams, const QStringList &subtitleStreams,
                      const QStringList &videoStreams) {
    Infofile r; // every field not named below starts at zero
    r.Guid = guid;
    r.SourceWidth = ToInt32(MediaSummary::Number(mediaSummary, MediaSummary::Width));
    r.SourceHeight = ToInt32(MediaSummary::Number(mediaSummary, MediaSummary::Height));
    r.TargetWidth = r.SourceWidth;
    r.TargetHeight = r.SourceHeight;
    r.SizeMode = 0;
    r.KeepAspect = true;
    r.PixelAspect = MediaSummary::Tail(mediaSummary, QStringLiteral("par"));
    // A summary that gives no pixel aspect yields 0, and square pixels are assumed. DisplayAspect
    // has no such default and stays 0.
    if (r.PixelAspect == 0)
        r.PixelAspect = 1.0;
    r.DisplayAspect = MediaSummary::Tail(mediaSummary, QStringLiteral("dar"));
    r.DurationMs = MediaSummary::Number(mediaSummary, MediaSummary::DurationMs);
    r.FrameRate = MediaSummary::Tail(mediaSummary, QStringLiteral("framerate"));
    r.VideoBitrate = -1;
    // The index of the last stream, not a count: three streams give 2, an empty list gives -1.
    r.AudioLastIndex = static_cast<int32_t>(audioStreams.size()) - 1;
    r.AudioStream = 0;
    r.SubtitleLastIndex = static_cast<int32_t>(subtitleStreams.size()) - 1;
    r.SubtitleStream = -1;
    r.VideoStreamID = videoStreams.isEmpty() ? 0 : StreamID(videoStreams.first());
    r.AudioStreamID = audioStreams.isEmpty() ? 0 : StreamID(audioStreams.first());
    r.SubtitleStreamID = subtitleStreams.isEmpty() ? 0 : StreamID(subtitleStreams.first());
    r.VideoLastIndex = static_cast<int32_t>(videoStreams.size()) - 1;
    r.VideoStream = 0;
    return r;
}

void TurnToUpright(Infofile &info, QSize upright) {
    // Acts only when the upright size is the stored one with its sides exchanged: 1920x1080 seen
    // at 1080x1920 is turned, and a display aspect of 1.78 becomes about 0.56. A second call with
    // the same size changes nothing, as the sides then agree. A square picture shows no turn by
    // its size and is left alone.
    if (info.SourceWidth == info.SourceHeight || upright.width() != info.SourceHeight ||
        upright.height() != info.SourceWidth)
        return;
    std::swap(info.SourceWidth, info.SourceHeight);
    std::swap(info.TargetWidth, info.TargetHeight);
    // An aspect of 0 means unknown and stays 0 instead of being divided by.
    if (info.PixelAspect > 0)
        info.PixelAspect = 1.0 / info.PixelAspect;
    if (info.DisplayAspect > 0)
        info.DisplayAspect = 1.0 / info.DisplayAspect;
}

} // namespace Module1
