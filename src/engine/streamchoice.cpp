#include "engine/streamchoice.h"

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

} // namespace

QString StreamSpecifier(const QString &path, StreamKind kind, int mediainfoID, int chosenIndex) {
    const QString byId = QStringLiteral("0:#") + QString::number(mediainfoID);
    auto demuxer = QtKit::detail::Demuxer::open(QtKit::detail::MediaFile::open(path));
    if (!demuxer)
        return byId;
    const AVFormatContext *format = demuxer->context();
    const QString container = QString::fromLatin1(format->iformat->name);

    QList<Stream> ofKind;
    int kindAtId = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        if (st->codecpar->codec_type != mediaType(kind))
            continue;
        ofKind.append({st->index, st->id});
    }
    if (ofKind.isEmpty())
        return byId;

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

    if (container.startsWith(QLatin1String("mov")) || container == QLatin1String("mpegts")) {
        if (withId(mediainfoID) >= 0)
            return byId;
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
            return byIndex(found);
    } else {
        const int found = withId(mediainfoID);
        if (found >= 0)
            return byIndex(found);
    }
    for (const Stream &s : ofKind)
        if (s.index == kindAtId)
            return byIndex(s.index);

    const int choice = chosenIndex >= 0 && chosenIndex < ofKind.size() ? chosenIndex : 0;
    return byIndex(ofKind.at(choice).index);
}

} // namespace Module1
