/*
 * Translates a stream ID given by mediainfo into the "-map" value or stream number that ffmpeg
 * understands. findStream opens the file, gathers the streams of the wanted kind and matches the
 * ID by a rule that depends on the container; the public functions only shape its answer. Nothing
 * is kept between calls, so RowSoundMaps opens a source of several sound streams twice, once for
 * the picture and once for the sound.
 */
#include "engine/streamchoice.h"

#include "medialist/infofile.h"
#include "qtkit/mediafile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QList>

namespace Module1 {

namespace {

struct Stream {
    int index;
    int id;
};

AVMediaType mediaType(StreamKind kind) {
    switch (kind) {
    case StreamKind::Video: return AVMEDIA_TYPE_VIDEO;
    case StreamKind::Audio: return AVMEDIA_TYPE_AUDIO;
    case StreamKind::Subtitle: return AVMEDIA_TYPE_SUBTITLE;
    }
    return AVMEDIA_TYPE_UNKNOWN;
}

QString byIndex(int index) {
    return QStringLiteral("0:") + QString::number(index);
}

// The stream found: its number, and whether ffmpeg finds it by the ID
// mediainfo gave. Number -1: the file cannot be read or has no stream of
// that kind.
struct Found {
    int index = -1;
    bool byId = false;
};

Found findStream(const QString &path, StreamKind kind, int mediainfoID, int chosenIndex) {
    auto demuxer = QtKit::detail::Demuxer::open(QtKit::detail::MediaFile::open(path));
    if (!demuxer)
        return {};
    const AVFormatContext *format = demuxer->context();
    const QString container = QString::fromLatin1(format->iformat->name);

    // Stays in file order, because chosenIndex counts positions in this list. kindAtId is an index
    // over the whole file, and its -1 matches no stream.
    QList<Stream> ofKind;
    int kindAtId = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        if (st->codecpar->codec_type != mediaType(kind))
            continue;
        ofKind.append({st->index, st->id});
    }
    if (ofKind.isEmpty())
        return {};

    // Gives -1 both when no stream has the ID and when several share it, so either case goes on to
    // the row's choice.
    auto withId = [&ofKind](int id) {
        int found = -1;
        for (const Stream &s : ofKind) {
            if (s.id != id)
                continue;
            if (found >= 0)
                return -1; // ambiguous
            found = s.index;
        }
        return found;
    };

    // Only this branch sets byId, which is what lets StreamSpecifier write "0:#ID".
    if (container.startsWith(QLatin1String("mov")) || container == QLatin1String("mpegts")) {
        if (const int found = withId(mediainfoID); found >= 0)
            return {found, true};
    } else if (container == QLatin1String("matroska,webm")) {
        // Track numbers count from 1 in file order.
        kindAtId = mediainfoID - 1;
    } else if (container == QLatin1String("avi")) {
        kindAtId = mediainfoID;
    } else if (container == QLatin1String("mpeg")) {
        // Video and MPEG audio carry their stream ID (0x1E0, 0x1C0, ...);
        // private streams (AC-3, PCM) all answer 0xBD and are told apart by
        // the row's choice.
        const int found = withId(0x100 + mediainfoID);
        if (found >= 0)
            return {found, false};
    } else {
        const int found = withId(mediainfoID);
        if (found >= 0)
            return {found, false};
    }
    // The index must belong to a stream of the wanted kind: Matroska ID 2 gives index 1, accepted
    // for sound only if stream 1 is sound.
    for (const Stream &s : ofKind)
        if (s.index == kindAtId)
            return {s.index, false};

    // ofKind is not empty here, so an out-of-range choice, -1 included, can fall back on its first
    // stream.
    const int choice = chosenIndex >= 0 && chosenIndex < ofKind.size() ? chosenIndex : 0;
    return {ofKind.at(choice).index, false};
}

} // namespace

QString StreamSpecifier(const QString &path, StreamKind kind, int mediainfoID, int chosenIndex) {
    const Found found = findStream(path, kind, mediainfoID, chosenIndex);
    if (found.index < 0 || found.byId)
        return QStringLiteral("0:#") + QString::number(mediainfoID);
    return byIndex(found.index);
}

int StreamNumber(const QString &path, StreamKind kind, int mediainfoID, int chosenIndex) {
    return findStream(path, kind, mediainfoID, chosenIndex).index;
}

QString RowSoundMaps(const QString &path, const Infofile &info) {
    QString maps;
    // Once one -map is given ffmpeg stops choosing streams itself, so the picture must be mapped
    // along with the sound.
    if (info.AudioLastIndex > 0)
        maps = QStringLiteral(" -map ") + StreamSpecifier(path, StreamKind::Video, info.VideoStreamID, info.VideoStream) +
               QStringLiteral(" -map ") + StreamSpecifier(path, StreamKind::Audio, info.AudioStreamID, info.AudioStream);
    if (info.AudioStream == -1)
        maps += QStringLiteral(" -an");
    return maps;
}

} // namespace Module1
