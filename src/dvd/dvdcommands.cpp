/*
 * Turns the tab's settings and the facts known of a row into text: the ffmpeg, dvdauthor and
 * mkisofs command lines and dvdauthor's XML control file. MakeDvdCommand first settles whether the
 * video can be copied, then joins the option pieces, whose order matters because a later ffmpeg
 * option overrides what the target set. The copy decision needs the scan results already stored in
 * DvdPicture; without them the row is encoded. The control file is built as head, vob lines and
 * tail, so that a job can append one vob after each successful row. No state is kept between
 * calls.
 */
#include "dvd/dvdcommands.h"

#include "core/helpers.h"

#include <QLocale>
#include <cmath>

namespace Module1 {

namespace {

// Within 5 %: a source this close to the chosen aspect is taken as it is.
bool sameShape(double ratio, double aspect) {
    // An unknown ratio (0 or less) counts as matching, so no bars are computed from it and no
    // division by it follows. With an aspect of 16/9, a 1.85 picture is 4.1 % off and passes.
    return ratio <= 0 || std::abs(ratio / aspect - 1.0) <= 0.05;
}

// Rounds to the nearest even number, never below 2, because 4:2:0 chroma covers two pixels each
// way: 435.74 gives 436.
int even(double value) {
    return std::max(2, 2 * int(std::lround(value / 2.0)));
}

QString number(double value) {
    return QLocale(QLocale::French).toString(value, 'f', 2);
}

// Characters that XML 1.0 cannot carry, not even as a reference.
bool xmlForbidden(char32_t c) {
    // Tab, line feed and carriage return are the only control characters XML takes; DvdXmlPath
    // writes them as references.
    if (c < 0x20)
        return c != 0x09 && c != 0x0A && c != 0x0D;
    return (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF;
}

} // namespace

QString DvdSeqName(int row) {
    return QStringLiteral("seq%1.mpg").arg(row, 5, 10, QLatin1Char('0'));
}

QString DvdOptions(const DvdSettings &s, bool copy) {
    QString options = QStringLiteral(" -target ") + s.FormatDVD.text().toLower() + QStringLiteral("-dvd -aspect ") +
                      s.ARDVD.text().toLower();
    // An index without a case adds nothing, which leaves the target's own bitrate in force. Index
    // 4 with copy false ends the same way.
    switch (s.BitrateVideoDVD.index) {
    case 1: options += QStringLiteral(" -b 8500k"); break;
    case 2: options += QStringLiteral(" -b 5500k"); break;
    case 3: options += QStringLiteral(" -b 4200k"); break;
    case 4:
        if (copy)
            options += QStringLiteral(" -vcodec copy");
        break;
    default: break;
    }
    return options;
}

namespace {

// What the headers tell: everything but the stream's measure.
QString headerRefusal(const DvdSettings &s, const DvdPicture &p) {
    // The first failing test gives the reason shown, and this one comes first because the other
    // fields hold only defaults when the movie could not be read.
    if (!p.readable)
        return QStringLiteral("la vidéo n'a pas pu être examinée");
    if (p.codec != QLatin1String("mpeg2video"))
        return QStringLiteral("la vidéo n'est pas en MPEG-2 (") + p.codec + QLatin1Char(')');
    const QString standard = s.FormatDVD.text();
    const int full = s.ntsc() ? 480 : 576;
    // The DVD frame sizes: full height at three widths, and half of it at 352.
    const bool dvdSize = (p.height == full && (p.width == 720 || p.width == 704 || p.width == 352)) ||
                         (p.height == full / 2 && p.width == 352);
    if (!dvdSize)
        return QStringLiteral("la taille %1x%2 n'est pas une taille DVD ").arg(p.width).arg(p.height) + standard;
    // The tolerance accepts a rounded 29.97 for NTSC but refuses 30, which is about 0.03 away.
    const double rate = s.ntsc() ? 30000.0 / 1001.0 : 25.0;
    if (std::abs(p.frameRate - rate) > 0.01)
        return QStringLiteral("la fréquence de ") + number(p.frameRate) + QStringLiteral(" images/s n'est pas celle du ") +
               standard;
    // sameShape lets an unknown ratio through, so it is refused here: a copied picture can no
    // longer be fitted into the frame.
    if (p.displayRatio <= 0 || !sameShape(p.displayRatio, s.aspect()))
        return QStringLiteral("l'image n'est pas au format ") + s.ARDVD.text();
    if (p.pixelFormat != QLatin1String("yuv420p"))
        return QStringLiteral("l'image est en ") + (p.pixelFormat.isEmpty() ? QStringLiteral("un format inconnu") : p.pixelFormat) +
               QStringLiteral(", un DVD ne prend que le 4:2:0 (yuv420p)");
    if (p.profile != QLatin1String("Main"))
        return QStringLiteral("le profil MPEG-2 est « ") + (p.profile.isEmpty() ? QStringLiteral("inconnu") : p.profile) +
               QStringLiteral(" », un DVD demande le profil Main");
    return QString();
}

} // namespace

QString DvdCopyRefusal(const DvdSettings &s, const DvdPicture &p) {
    if (const QString why = headerRefusal(s, p); !why.isEmpty())
        return why;
    // A missing or failed measure refuses the copy, so an unmeasured stream is encoded rather than
    // assumed to fit.
    if (!p.scanned)
        return QStringLiteral("le débit de la vidéo n'a pas pu être mesuré");
    if (p.peakBitRate > kDvdMaxVideoBitRate)
        return QStringLiteral("le débit vidéo atteint ") + QLocale(QLocale::French).toString(p.peakBitRate / 1e6, 'f', 1) +
               QStringLiteral(" Mbit/s, au-delà des 9,8 Mbit/s d'un DVD");
    // The limit itself is allowed: in PAL a group of 15 pictures passes and one of 16 does not.
    const int gop = s.ntsc() ? kDvdMaxGopNtsc : kDvdMaxGopPal;
    if (p.longestGop > gop)
        return QStringLiteral("un groupe d'images en compte %1, au-delà des %2 d'un DVD ").arg(p.longestGop).arg(gop) +
               s.FormatDVD.text();
    return QString();
}

// Does not look at whether a copy was asked for; DvdJob::encode tests copyVideo() before calling
// it.
bool DvdCopyNeedsScan(const DvdSettings &s, const DvdPicture &p) {
    return !p.scanned && headerRefusal(s, p).isEmpty();
}

bool DvdScales(const DvdSettings &s, const DvdPicture &p) {
    const int frameH = s.ntsc() ? 480 : 576;
    const double rate = s.ntsc() ? 30000.0 / 1001.0 : 25.0;
    // Stricter than the copy test on size: a 704x576 PAL picture may be copied, but counts as
    // scaled when encoded.
    return p.width != 720 || p.height != frameH || std::abs(p.frameRate - rate) > 0.01 ||
           !sameShape(p.displayRatio, s.aspect());
}

QString DvdPictureFilter(const DvdSettings &s, const DvdPicture &p) {
    QStringList filters;
    const bool scaled = DvdScales(s, p);
    // Only the frames marked interlaced are touched.
    if (p.interlaced && scaled)
        filters << QStringLiteral("yadif=0:-1:1");
    const double aspect = s.aspect();
    // Example for PAL at 16/9: a 4:3 picture gets w = 720 x 1.333 / 1.778 = 540 and x = 90, so
    // bars at the sides; a 2.35 picture gets h = 436 and y = 70, so bars above and below.
    if (!sameShape(p.displayRatio, aspect)) {
        // The picture inside the DVD frame, whose pixels the target stretches to the aspect.
        const int frameW = 720;
        const int frameH = s.ntsc() ? 480 : 576;
        int w = frameW, h = frameH;
        if (p.displayRatio > aspect)
            h = even(frameH * aspect / p.displayRatio);
        else
            w = even(frameW * p.displayRatio / aspect);
        // The last "/ 2 * 2" rounds the offset down to an even number: for h = 574 in 576 lines, y
        // goes from 1 to 0 and both black lines fall at the bottom.
        const int x = (frameW - w) / 2 / 2 * 2;
        const int y = (frameH - h) / 2 / 2 * 2;
        filters << QStringLiteral("scale=%1:%2,pad=%3:%4:%5:%6").arg(w).arg(h).arg(frameW).arg(frameH).arg(x).arg(y);
    }
    // No other filter can be in the list here, since a picture that needs bars also counts as
    // scaled.
    if (p.interlaced && !scaled) {
        // Fields stay fields: the encoder codes them as such, in the source's order.
        filters << (p.topFieldFirst ? QStringLiteral("setfield=tff") : QStringLiteral("setfield=bff"));
        return QStringLiteral(" -vf ") + filters.join(QLatin1Char(',')) + QStringLiteral(" -flags +ildct+ilme");
    }
    return filters.isEmpty() ? QString() : QStringLiteral(" -vf ") + filters.join(QLatin1Char(','));
}

QString DvdStreamOptions(const DvdSettings &s, const DvdRow &row) {
    const Infofile &info = row.info;
    QString options;
    // One "-map" turns off ffmpeg's automatic choice of streams, so the video has to be mapped
    // along with the audio.
    if (info.AudioLastIndex > 0) {
        const QString video = row.videoMap.isEmpty() ? QStringLiteral("0:#") + QString::number(info.VideoStreamID) : row.videoMap;
        options += QStringLiteral(" -map ") + video;
        // Without audio there is no audio stream to name.
        if (info.AudioStream != -1) {
            const QString audio =
                row.audioMap.isEmpty() ? QStringLiteral("0:#") + QString::number(info.AudioStreamID) : row.audioMap;
            options += QStringLiteral(" -map ") + audio;
        }
    }
    if (info.SubtitleLastIndex > 0)
        options += QStringLiteral(" -sn");
    if (info.AudioStream == -1)
        return options + QStringLiteral(" -an");
    options += QStringLiteral(" -ac 2");
    // Index 0 adds no bitrate here; DvdAudioCodec tests the opposite condition for MP2, so the two
    // never both give "-b:a".
    if (s.BitrateaudioDVD.index > 0)
        options += QStringLiteral(" -b:a ") + s.BitrateaudioDVD.text() + QLatin1Char('k');
    return options;
}

QString DvdAudioCodec(const DvdSettings &s, const Infofile &info) {
    if (info.AudioStream == -1)
        return QString();
    const QString codec = s.CodecaudioDVD.text().toLower();
    QString options = QStringLiteral(" -c:a ") + codec;
    if (codec == QLatin1String("mp2") && s.BitrateaudioDVD.index <= 0)
        options += QStringLiteral(" -b:a 224k");
    return options;
}

DvdRowCommand MakeDvdCommand(const DvdSettings &s, const DvdRow &row, const QString &ffmpeg) {
    DvdRowCommand result;
    bool copy = false;
    // copyRefusal stays empty when no copy was asked for; DvdJob::encode lists a row as re-encoded
    // whenever it is filled.
    if (s.copyVideo()) {
        result.copyRefusal = DvdCopyRefusal(s, row.picture);
        copy = result.copyRefusal.isEmpty();
    }
    // The picture filter is dropped for a copy because ffmpeg cannot filter a stream it copies.
    // The output path comes last, as ffmpeg applies options to the file that follows them.
    result.command = ffmpeg + QStringLiteral(" -y -i ") + Quote(row.input) + DvdStreamOptions(s, row) +
                     (copy ? QString() : DvdPictureFilter(s, row.picture)) + DvdOptions(s, copy) +
                     DvdAudioCodec(s, row.info) + QLatin1Char(' ') + Quote(row.output);
    return result;
}

QString DvdXmlPath(const QString &plainPath) {
    // Escaping has to come before the replacements below, or it would escape the ampersands of
    // their references too.
    QString text = plainPath.toHtmlEscaped();
    // A parser turns these into blanks inside an attribute; references keep them.
    text.replace(QLatin1Char('\t'), QStringLiteral("&#9;"));
    text.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    text.replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    return text;
}

QString DvdXmlPathRefusal(const QString &plainPath) {
    // An unpaired surrogate must be caught in the UTF-16 itself: toUcs4() puts U+FFFD in its
    // place, which the loop would accept.
    bool forbidden = !QStringView(plainPath).isValidUtf16();
    for (const char32_t c : plainPath.toUcs4())
        forbidden = forbidden || xmlForbidden(c);
    if (!forbidden)
        return QString();
    return QStringLiteral("Le chemin du dossier contient un caractère que dvdauthor ne peut pas lire :\n") + plainPath +
           QStringLiteral("\n\nChoisissez un autre emplacement pour le DVD.");
}

QString DvdXmlHead() {
    // Leaves dvdauthor, titleset, titles and pgc open, so the file is not well-formed until
    // DvdXmlTail closes them in reverse order.
    return QStringLiteral("<dvdauthor>\n<vmgm />\n<titleset>\n<titles>\n<pgc>\n");
}

QString DvdXmlVob(const QString &plainPath) {
    return QStringLiteral("<vob file=\"") + DvdXmlPath(plainPath) + QStringLiteral("\" />\n");
}

QString DvdXmlTail() {
    // The post command runs after the last vob and sends playback back to the first chapter, in a
    // loop.
    return QStringLiteral("<post>\njump chapter 1;\n</post>\n</pgc>\n</titles>\n</titleset>\n</dvdauthor>\n");
}

QString DvdXml(const QStringList &plainPaths) {
    QString text = DvdXmlHead();
    for (const QString &path : plainPaths)
        text += DvdXmlVob(path);
    return text + DvdXmlTail();
}

QString DvdauthorCommand(const DvdSettings &s, const QString &tool, const QString &dvdFolder, const QString &xmlPath) {
    const QString format = s.ntsc() ? QStringLiteral("NTSC") : QStringLiteral("PAL");
    // An assignment before the program's name is shell syntax, so this line has to be run by a
    // shell.
    return QStringLiteral("VIDEO_FORMAT=") + format + QLatin1Char(' ') + tool + QStringLiteral(" -o ") + Quote(dvdFolder) +
           QStringLiteral(" -x ") + Quote(xmlPath);
}

QString DvdImagePath(const QString &dvdFolder) {
    return dvdFolder + QStringLiteral("/image.iso");
}

// The whole folder is packed, so DvdJob::author removes the work folder and the control file
// before running this.
QString MkisofsCommand(const DvdSettings &s, const QString &tool, const QString &dvdFolder) {
    return tool + QStringLiteral(" -dvd-video -publisher Vantrelo -V ") + Quote(s.ISO_Name) + QStringLiteral(" -o ") +
           Quote(DvdImagePath(dvdFolder)) + QLatin1Char(' ') + Quote(dvdFolder);
}

QString IsoNameRefusal(const QString &name) {
    // The limit counts UTF-8 bytes, not characters: 31 plain letters and one "é" make 33 bytes and
    // are refused.
    const qsizetype bytes = name.toUtf8().size();
    if (bytes <= 32)
        return QString();
    return QStringLiteral("Le nom du volume ISO « ") + (name.size() > 60 ? name.left(60) + QStringLiteral("…") : name) +
           QStringLiteral(" » est trop long : %1 octets, pour 32 au plus (un caractère accentué en compte 2).").arg(bytes) +
           QStringLiteral("\n\nRaccourcissez-le dans l'onglet « Création DVD-Video ».");
}

} // namespace Module1
