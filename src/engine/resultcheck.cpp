/*
 * Checks a file after it is written by reading it back and comparing it with what the row asked
 * for. ReadWritten gathers facts through libavformat, AskedSeconds works out the expected length,
 * and JudgeWritten turns the two into a failure or a warning without touching the file itself.
 * CheckRowResult chains them for one row. Missing content is a failure, while a length that falls
 * short is only a warning.
 */
#include "engine/resultcheck.h"

#include "core/trace.h"
#include "engine/batchjob.h"
#include "qtkit/mediafile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Module1 {

namespace {

// Stream durations count in units of time_base: 450000 units of 1/90000 make 5 seconds. The -1
// means unknown and loses to any real length in the caller's std::max.
double streamSeconds(const AVStream *st) {
    if (st->duration == AV_NOPTS_VALUE || st->duration <= 0 || st->time_base.den <= 0)
        return -1;
    return st->duration * av_q2d(st->time_base);
}

// Where a file's own index lists frames past its end (a download stopped
// midway, its index written first), the time of the last frame it really
// holds; -1 when its index is whole or it has none.
double truncatedAt(const AVFormatContext *format, long long fileSize) {
    double end = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *st = format->streams[i];
        const int n = avformat_index_get_entries_count(st);
        if (n <= 0)
            continue;
        const AVIndexEntry *last = avformat_index_get_entry(st, n - 1);
        if (!last || last->pos + last->size <= fileSize)
            return -1; // this stream is whole: the file is not cut
        // Timestamps may not begin at 0, so the start is subtracted to obtain a length rather than
        // a position.
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        double streamEnd = 0;
        // Walks back to the last entry whose bytes lie wholly inside the file. In a file of 1000
        // bytes with entries ending at 400, 900 and 1500, the second one gives the time. When no
        // entry fits, the stream's end stays 0, which still counts as cut.
        for (int k = n - 1; k >= 0; --k) {
            const AVIndexEntry *e = avformat_index_get_entry(st, k);
            if (e && e->pos + e->size <= fileSize) {
                streamEnd = (e->timestamp - start) * av_q2d(st->time_base);
                break;
            }
        }
        end = std::max(end, streamEnd);
    }
    return end;
}

} // namespace

WrittenMedia ReadWritten(const QString &path) {
    WrittenMedia w;
    auto demuxer = QtKit::detail::Demuxer::open(QtKit::detail::MediaFile::open(path));
    if (!demuxer)
        return w;
    w.readable = true;
    AVFormatContext *format = demuxer->context();

    double longest = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        // Cover art is stored as a video stream with this disposition; without the test, a song
        // with a cover would count as having video.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            w.hasVideoStream = true;
        longest = std::max(longest, streamSeconds(st));
    }
    // A length the container only guesses from its bitrate proves nothing.
    if (format->duration > 0 && format->duration != AV_NOPTS_VALUE &&
        (demuxer->headerOnly() || format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE))
        w.seconds = double(format->duration) / AV_TIME_BASE;
    else if (demuxer->headerOnly())
        w.seconds = longest;
    // Comes last so that it overrides the length found above: the header of a cut file still
    // announces the full length.
    if (const double cut = truncatedAt(format, demuxer->file()->size()); cut >= 0)
        w.seconds = cut;

    // The first video packet is enough; a file without one is read to its end.
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return w;
    while (av_read_frame(format, packet) >= 0) {
        const AVStream *st = format->streams[packet->stream_index];
        w.hasPackets = true;
        // Worked out before av_packet_unref, which resets the packet's fields, its stream_index
        // included.
        const bool video =
            st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
        av_packet_unref(packet);
        if (video) {
            w.hasVideoFrame = true;
            break;
        }
        if (!w.hasVideoStream)
            break; // sound only: one packet shows it is there
    }
    av_packet_free(&packet);
    return w;
}

// Adds up the kept ranges, a negative one counting as 0: ranges of 10 and 5.5 seconds give 15.5. A
// sum of 0 falls back to the source's duration, and a result of 0 means unknown, for which
// JudgeWritten skips the length test.
double AskedSeconds(const RowJob &row, bool wholeSource) {
    if (!wholeSource) {
        double kept = 0;
        for (const QTPlgTimeRange64 &range : row.cutRanges)
            kept += std::max(0.0, range.lengthInSeconds());
        if (kept > 0)
            return kept;
    }
    return row.info.DurationMs > 0 ? row.info.DurationMs / 1000.0 : 0.0;
}

QString LengthText(double seconds) {
    const QLocale french(QLocale::French, QLocale::France);
    if (seconds < 60)
        return french.toString(seconds, 'f', 1) + QStringLiteral(" s");
    // Rounded once before splitting, so that 119.6 gives "2 min 00 s" and never "1 min 60 s"; 3725
    // gives "1 h 02 min 05 s".
    const qint64 whole = qRound64(seconds);
    const qint64 h = whole / 3600, m = (whole / 60) % 60, s = whole % 60;
    const QString tail = QStringLiteral("%1 s").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QStringLiteral("%1 min ").arg(m) + tail;
    return QStringLiteral("%1 h %2 min ").arg(h).arg(m, 2, 10, QLatin1Char('0')) + tail;
}

ResultCheck JudgeWritten(const WrittenMedia &written, double askedSeconds, bool sourceHasVideo) {
    ResultCheck check;
    // What our reader cannot open is not judged: a good file is never
    // refused for a format only ffmpeg knows.
    if (!written.readable)
        return check;
    if (!written.hasPackets) {
        check.failure = QStringLiteral("le fichier écrit ne contient aucune image ni aucun son "
                                       "(source plus courte que la partie demandée, ou illisible ?)");
        return check;
    }
    // All three conditions are needed: a file written with sound only has no video stream and must
    // not be refused for lacking images.
    if (sourceHasVideo && written.hasVideoStream && !written.hasVideoFrame) {
        check.failure = QStringLiteral("le fichier écrit ne contient aucune image "
                                       "(source plus courte que la partie demandée, ou illisible ?)");
        return check;
    }
    if (askedSeconds > 0 && written.seconds >= 0) {
        // The margin is 2 % but at least one second: 30 seconds asked allow 1, and 600 allow 12,
        // so 588 written passes and 587 warns. A file longer than asked gives no warning.
        const double tolerance = std::max(1.0, askedSeconds * 0.02);
        if (askedSeconds - written.seconds > tolerance)
            check.warning = QStringLiteral("le fichier écrit dure ") + LengthText(written.seconds) +
                            QStringLiteral(" au lieu de ") + LengthText(askedSeconds) +
                            QStringLiteral(" (source incomplète ou abîmée ?)");
    }
    return check;
}

ResultCheck CheckRowResult(const RowJob &row, const QString &path, bool wholeSource) {
    const WrittenMedia written = ReadWritten(path);
    if (!written.readable)
        trace(QStringLiteral("Contrôle du résultat :: format non lu, non contrôlé : ") + path);
    // When the source's size is unknown or VideoStream is -1, this is false and JudgeWritten does
    // not require an image.
    const bool sourceHasVideo = row.info.SourceWidth > 0 && row.info.SourceHeight > 0 && row.info.VideoStream != -1;
    return JudgeWritten(written, AskedSeconds(row, wholeSource), sourceHasVideo);
}

} // namespace Module1
