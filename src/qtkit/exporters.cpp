/*
 * Describes the export formats and turns an exporter's settings into ffmpeg arguments, a readable
 * summary or an XML file. A fixed table gives the formats, and the choice lists built per subtype
 * serve three ends: filling the dialog, supplying the defaults and checking what Read() loads.
 * create() makes an exporter from a table row with default settings, which Read() or the dialog
 * may then replace. For a conversion, silenceInput() adds an input when DV needs sound, and
 * outputArguments() calls it too, so that its stream mapping agrees.
 */
#include "qtkit/exporters.h"

#include "framework/quoting.h"
#include "framework/wholefile.h"
#include "qtkit/codeclist.h"
#include "qtkit/picturefit.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>

namespace QtKit {

namespace {

// One export format. The subtype is a four-character code in which a trailing blank counts, as in
// "VfW "; trimming it would break the lookups.
struct ComponentRow {
    const char *subtype;
    const char *name;
    const char *extension;
    const char *format;   // ffmpeg's muxer
};

// The popup's order.
const ComponentRow kComponents[] = {
    {"Moov", "Séquence QuickTime", ".mov", "mov"},
    {"mpg4", "MPEG-4", ".mp4", "mp4"},
    {"VfW ", "AVI", ".avi", "avi"},
    {"dvc!", "Flux DV", ".dv", "dv"},
};

// Ignores case. The row returned belongs to the static table, so the pointer stays good; an
// unknown subtype gives null.
const ComponentRow *rowOf(const QString &subtype) {
    for (const ComponentRow &r : kComponents)
        if (subtype.compare(QString::fromLatin1(r.subtype), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

using Choices = QList<ExporterChoice>;

// The texts are read as UTF-8 because they carry accents; the values are plain ASCII keys.
ExporterChoice choice(const char *value, const char *text) {
    return {QString::fromLatin1(value), QString::fromUtf8(text)};
}

// Video and audio choices per exporter, the default first.
Choices videoOf(const QString &subtype) {
    // Lowered so that the tests below ignore case, as rowOf() does. The values are codec types for
    // codecOfType(), and defaults() takes the first one, so reordering a list changes the default.
    const QString s = subtype.toLower();
    if (s == QLatin1String("moov"))
        return {choice("avc1", "H.264"), choice("mp4v", "MPEG-4 Vidéo"), choice("mjpa", "Motion JPEG A"),
                choice("apcn", "Apple ProRes 422")};
    if (s == QLatin1String("mpg4"))
        return {choice("avc1", "H.264"), choice("mp4v", "MPEG-4")};
    if (s == QLatin1String("vfw "))
        return {choice("mjpa", "MJPEG"), choice("mp4v", "MPEG-4")};
    if (s == QLatin1String("dvc!"))
        return {choice("dvcp", "DV PAL"), choice("dvc ", "DV NTSC")};
    return {};
}

// The values are the keys outputArguments() compares to choose the sound encoder; one it does not
// know would be written as 16-bit PCM, so a new entry needs a branch there.
Choices audioOf(const QString &subtype) {
    const QString s = subtype.toLower();
    if (s == QLatin1String("moov"))
        return {choice("aac", "AAC"), choice("pcm16", "PCM 16 bits")};
    if (s == QLatin1String("mpg4"))
        return {choice("aac", "AAC")};
    if (s == QLatin1String("vfw "))
        return {choice("pcm16", "PCM 16 bits"), choice("mp3", "MP3")};
    if (s == QLatin1String("dvc!"))
        return {choice("pcm16", "PCM 16 bits, 48 kHz")};
    return {};
}

// The bit rates in kbit/s and the sampling rates in Hz that Read() accepts; the settings dialog
// offers the same ones.
const int kBitrates[] = {128, 160, 192, 256, 320};
const int kSampleRates[] = {48000, 44100};

// An exact comparison, case included, unlike the subtype lookups.
bool has(const Choices &choices, const QString &value) {
    return std::any_of(choices.begin(), choices.end(), [&](const ExporterChoice &c) { return c.value == value; });
}

// Falls back on the value itself, so a setting outside the list still shows up in the summary.
QString textOf(const Choices &choices, const QString &value) {
    for (const ExporterChoice &c : choices)
        if (c.value == value)
            return c.text;
    return value;
}

// The text form of a size, used in the settings file and the summary; sizeOf() is its inverse, and
// an invalid size becomes an empty string.
QString sizeValue(QSize size) {
    return size.isValid() ? QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) : QString();
}

QSize sizeOf(const QString &value) {
    const qsizetype x = value.indexOf(QLatin1Char('x'));
    // Catches both a text without an "x" (-1) and one that begins with it (0). For "1280x720" the
    // "x" is at 4, which leaves "1280" before it and "720" after it.
    if (x <= 0)
        return QSize();
    return QSize(value.left(x).toInt(), value.mid(x + 1).toInt());
}

QString khz(int hz) {
    // Four significant digits and a decimal comma: 44100 gives "44,1 kHz" and 48000 gives "48
    // kHz".
    QString t = QString::number(hz / 1000.0, 'g', 4);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t + QStringLiteral(" kHz");
}

// The picture fitted into a frame of w x h whose display aspect is
// frameAspect, proportions kept: the scaled size, before the black borders.
QSize fitted(const ExportSource &source, int w, int h, double frameAspect) {
    // With no known source size there are no proportions to keep, so the picture fills the frame
    // and scaleAndPad() adds no border.
    if (!source.size.isValid())
        return QSize(w, h);
    // The source's shape is its displayed one: 720x576 with pixels of 16:15 counts as 768x576,
    // that is 4:3. A pixel aspect of zero or less is taken as square.
    const double pixel = source.pixelAspect > 0 ? source.pixelAspect : 1.0;
    return fitInside(source.size.width() * pixel / source.size.height(), QSize(w, h), frameAspect);
}

QString scaleAndPad(QSize scaled, int w, int h) {
    QString f = QStringLiteral("scale=%1:%2").arg(scaled.width()).arg(scaled.height());
    // A picture of 640x360 in a 640x480 frame gets a pad that centres it between two black bands
    // of 60 lines; one that already fills the frame needs no pad.
    if (scaled != QSize(w, h))
        f += QStringLiteral(",pad=%1:%2:(ow-iw)/2:(oh-ih)/2:black").arg(w).arg(h);
    return f;
}

} // namespace

QList<ExporterComponent> componentsList() {
    QList<ExporterComponent> list;
    for (const ComponentRow &r : kComponents)
        list.append(exporterComponent(QString::fromLatin1(r.subtype)));
    return list;
}

// Rebuilt from the table, so the subtype comes back in the table's spelling whatever case was
// asked for. An unknown one gives a default-constructed component.
ExporterComponent exporterComponent(const QString &subtype) {
    const ComponentRow *r = rowOf(subtype);
    if (!r)
        return ExporterComponent();
    return {QStringLiteral("spit"), QString::fromLatin1(r->subtype), QStringLiteral("appl"), QString::fromUtf8(r->name),
            QString::fromLatin1(r->extension)};
}

ExportMovie::ExportMovie(ExporterComponent component) : m_component(std::move(component)) {
    // Reads the member, not the parameter, which has just been moved from.
    settings = defaults(m_component.subtype);
}

std::shared_ptr<ExportMovie> ExportMovie::create(const ExporterComponent &component) {
    // The one place where an unknown format is refused, with a null pointer that callers must
    // expect.
    if (!component.isValid() || !rowOf(component.subtype))
        return nullptr;
    // The component is looked up again by subtype, so the name and extension come from the table
    // and not from the caller.
    return std::shared_ptr<ExportMovie>(new ExportMovie(exporterComponent(component.subtype)));
}

ExporterSettings ExportMovie::defaults(const QString &subtype) {
    ExporterSettings s;
    // value(0) gives an empty choice for an empty list, so an unknown subtype ends up with empty
    // codec names instead of an out-of-range access.
    s.videoCodec = videoOf(subtype).value(0).value;
    s.audioCodec = audioOf(subtype).value(0).value;
    return s;
}

QList<ExporterChoice> ExportMovie::videoChoices() const { return videoOf(fileType()); }
QList<ExporterChoice> ExportMovie::audioChoices() const { return audioOf(fileType()); }

QList<ExporterChoice> ExportMovie::sizeChoices() const {
    // An empty list tells the dialog there is nothing to choose: settings() then leaves the size
    // alone.
    if (isDv())
        return {};
    // The first entry, with an empty value, stands for the source's size. The others must keep the
    // "WxH" form, which both sizeOf() and the dialog take apart.
    return {choice("", "Taille de la source"), choice("320x240", "320x240"), choice("640x360", "640x360"),
            choice("640x480", "640x480"), choice("720x576", "720x576"), choice("1280x720", "1280x720"),
            choice("1920x1080", "1920x1080")};
}

QList<ExporterChoice> ExportMovie::rateChoices() const {
    if (isDv())
        return {};
    // The values go after ffmpeg's -r as they are, hence the exact fraction 30000/1001 behind the
    // text "29,97 i/s".
    return {choice("", "Fréquence de la source"), choice("25", "25 i/s"), choice("30000/1001", "29,97 i/s")};
}

bool ExportMovie::isDv() const {
    return fileType().compare(QLatin1String("dvc!"), Qt::CaseInsensitive) == 0;
}

QString ExportMovie::settingsAsString() const {
    const Codec codec = codecOfType(settings.videoCodec);
    QString video = QStringLiteral("Vidéo : ") + textOf(videoChoices(), settings.videoCodec);
    // The same test as in the dialog: quality is mentioned when the encoder has a quantiser or a
    // rate factor.
    if (quantiserFor(codec, settings.quality) > 0 || crfFor(codec, settings.quality) >= 0)
        video += QStringLiteral(", qualité ") + QString::number(settings.quality);
    // For DV the size and rate come from the codec, since the ones in the settings play no part in
    // the export.
    if (isDv()) {
        video += QStringLiteral(", ") + sizeValue(codec.fixedSize) + QStringLiteral(", ") +
                 (codec.fixedRate.num == 25 ? QStringLiteral("25 i/s") : QStringLiteral("29,97 i/s"));
    } else {
        video += settings.size.isValid() ? QStringLiteral(", ") + sizeValue(settings.size)
                                         : QStringLiteral(", taille de la source");
        video += QStringLiteral(", ") + (settings.rate.isEmpty() ? QStringLiteral("fréquence de la source")
                                                                 : textOf(rateChoices(), settings.rate));
    }
    // The DV text already contains "48 kHz", and PCM has no bit rate to show. AAC at 160 kbit/s
    // and 44100 Hz reads "AAC 160 kbit/s, 44,1 kHz".
    QString audio = QStringLiteral("Audio : ");
    if (isDv())
        audio += textOf(audioChoices(), settings.audioCodec);
    else if (settings.audioCodec == QLatin1String("pcm16"))
        audio += QStringLiteral("PCM 16 bits, ") + khz(settings.sampleRate);
    else
        audio += textOf(audioChoices(), settings.audioCodec) + QLatin1Char(' ') + QString::number(settings.audioBitrate) +
                 QStringLiteral(" kbit/s, ") + khz(settings.sampleRate);
    return video + QLatin1Char('\n') + audio;
}

bool ExportMovie::Write(const QString &path, QString *why) const {
    // Made in memory, then written whole: a full disk keeps the former file.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("VantreloExporter"));
    // Read() checks the subtype and the version before anything else, so both must be on the root
    // element.
    xml.writeAttribute(QStringLiteral("subtype"), fileType());
    xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    xml.writeStartElement(QStringLiteral("video"));
    xml.writeAttribute(QStringLiteral("codec"), settings.videoCodec);
    xml.writeAttribute(QStringLiteral("quality"), QString::number(settings.quality));
    // Size and rate are written for DV as well, though Read() ignores them there.
    xml.writeAttribute(QStringLiteral("size"), sizeValue(settings.size));
    xml.writeAttribute(QStringLiteral("rate"), settings.rate);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("audio"));
    xml.writeAttribute(QStringLiteral("codec"), settings.audioCodec);
    xml.writeAttribute(QStringLiteral("bitrate"), QString::number(settings.audioBitrate));
    xml.writeAttribute(QStringLiteral("samplerate"), QString::number(settings.sampleRate));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Nothing has gone to disk at this point, so an error here leaves the file at the path as it
    // was.
    if (xml.hasError()) {
        if (why)
            *why = QStringLiteral("réglages impossibles à écrire en XML");
        return false;
    }
    return Framework::WriteWholeFile(path, bytes, why);
}

bool ExportMovie::Read(const QString &path, QString *why) {
    // Every failure below goes through here: the settings fall back to the format's defaults, so a
    // failed read also discards what the exporter held before.
    const auto fail = [&](const QString &reason) {
        settings = defaults(fileType());
        if (why)
            *why = reason;
        return false;
    };
    // A settings file is a few hundred bytes; anything larger is not ours.
    const Framework::WholeFile file = Framework::ReadWholeFile(path, 64 * 1024);
    if (file.status == Framework::WholeFile::Absent)
        return fail(QStringLiteral("fichier absent"));
    if (file.status == Framework::WholeFile::Unreadable)
        return fail(QStringLiteral("fichier illisible : ") + file.error);
    // Covers the failures other than an absent or unreadable file, with the message
    // ReadWholeFile() gave.
    if (!file.ok())
        return fail(file.error);
    QXmlStreamReader xml(file.bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("VantreloExporter"))
        return fail(QStringLiteral("ce n'est pas un fichier de réglages d'exportation"));
    const auto attrs = xml.attributes();
    // Settings of another format are refused even if well formed, since their codecs may not exist
    // in this one.
    if (attrs.value(QLatin1String("subtype")).toString().compare(fileType(), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("réglages d'un autre exportateur (« %1 »)").arg(attrs.value(QLatin1String("subtype"))));
    // The version must match exactly, so raising kVersion makes files saved earlier unreadable. A
    // missing or non-numeric version counts as 0.
    if (attrs.value(QLatin1String("version")).toInt() != kVersion)
        return fail(QStringLiteral("version de réglages inconnue (« %1 »)").arg(attrs.value(QLatin1String("version"))));

    // Values are gathered in a local copy, and the exporter receives them once the whole file has
    // passed.
    ExporterSettings s = defaults(fileType());
    bool sawVideo = false, sawAudio = false;
    // Elements of other names are skipped. The loop ends both at the closing root tag and on an
    // XML error, which is why hasError() is tested after it.
    while (xml.readNextStartElement()) {
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("video")) {
            sawVideo = true;
            s.videoCodec = a.value(QLatin1String("codec")).toString();
            bool ok = false;
            s.quality = a.value(QLatin1String("quality")).toInt(&ok);
            if (!ok || s.quality < 1 || s.quality > 100)
                return fail(QStringLiteral("qualité invalide"));
            // DV keeps the default size and rate, whatever the file says.
            if (!isDv()) {
                const QString size = a.value(QLatin1String("size")).toString();
                // The size must be one of those offered: "800x600" is well formed but refused.
                if (!has(sizeChoices(), size))
                    return fail(QStringLiteral("taille invalide"));
                s.size = sizeOf(size);
                s.rate = a.value(QLatin1String("rate")).toString();
                if (!has(rateChoices(), s.rate))
                    return fail(QStringLiteral("fréquence d'images invalide"));
            }
        } else if (xml.name() == QLatin1String("audio")) {
            sawAudio = true;
            s.audioCodec = a.value(QLatin1String("codec")).toString();
            s.audioBitrate = a.value(QLatin1String("bitrate")).toInt();
            s.sampleRate = a.value(QLatin1String("samplerate")).toInt();
            // A missing or non-numeric attribute reads as 0, which is in neither list, so it is
            // refused here too.
            if (std::find(std::begin(kBitrates), std::end(kBitrates), s.audioBitrate) == std::end(kBitrates) ||
                std::find(std::begin(kSampleRates), std::end(kSampleRates), s.sampleRate) == std::end(kSampleRates))
                return fail(QStringLiteral("réglages du son invalides"));
        }
        // Moves past the element's end tag. Without it the next readNextStartElement() would meet
        // that end tag, return false and end the loop after the first element.
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return fail(QStringLiteral("XML endommagé : ") + xml.errorString());
    // The codecs are checked here, against this exporter's own lists: "mp3" passes for AVI but not
    // for MPEG-4.
    if (!sawVideo || !sawAudio || !has(videoChoices(), s.videoCodec) || !has(audioChoices(), s.audioCodec))
        return fail(QStringLiteral("réglages incomplets ou inconnus"));
    // A DV file that says 44100 is still accepted, but its rate is replaced.
    if (isDv())
        s.sampleRate = 48000;
    settings = s;
    return true;
}

QString ExportMovie::silenceInput(const ExportSource &source) const {
    // Only DV gets a silent track; the other formats are written without sound when the source has
    // none.
    if (!isDv() || source.hasSound)
        return QString();
    // The blank in front lets it be appended to a command. It must come as the second input, right
    // after the source, because outputArguments() maps it as 1:a:0.
    return QStringLiteral(" -f lavfi -i anullsrc=r=48000:cl=stereo");
}

QString ExportMovie::outputArguments(const ExportSource &source) const {
    const Codec codec = codecOfType(settings.videoCodec);
    // An empty result means this libavcodec has no encoder for the codec, so the caller must check
    // for it before running ffmpeg.
    if (!codec.isValid())
        return QString();
    // Used below without a null check: it relies on the subtype being in the table, which create()
    // ensures.
    const ComponentRow *row = rowOf(fileType());
    QString a;
    const bool silence = !silenceInput(source).isEmpty();
    a += QStringLiteral(" -map 0:v:0");
    // Explicit maps replace ffmpeg's own choice of streams. The silent input has no end, so
    // -shortest is what stops the output with the pictures.
    if (source.hasSound)
        a += QStringLiteral(" -map ") + (source.soundMap.isEmpty() ? QStringLiteral("0:a:0") : source.soundMap);
    else if (silence)
        a += QStringLiteral(" -map 1:a:0 -shortest");

    // Pictures: the standard's frame for DV, a chosen frame, or the source's
    // brought to the encoder's steps.
    QStringList filters;
    if (codec.fixedSize.isValid()) {
        const int w = codec.fixedSize.width(), h = codec.fixedSize.height();
        const AVRational rate = codec.fixedRate;
        // The 4:3 is the displayed shape of the frame, not 720/576. A 1920x1080 source with square
        // pixels becomes 720x432 in a 720x576 frame, with 72 black lines above and below.
        filters << QStringLiteral("fps=%1/%2").arg(rate.num).arg(rate.den)
                << scaleAndPad(fitted(source, w, h, 4.0 / 3.0), w, h);
        // A DV frame shows 4:3: its pixels are not square.
        const AVRational sar = codec.pixelAspect();
        // Must follow the scale, which changes the pixel aspect itself to preserve the displayed
        // shape. For PAL 16:15 gives 720 x 16/15 = 768, and 768:576 is 4:3.
        filters << QStringLiteral("setsar=%1/%2").arg(sar.num).arg(sar.den);
    } else if (settings.size.isValid()) {
        // The chosen size is first brought to one the encoder takes, and the borders are worked
        // out for that frame, whose pixels are square.
        const QSize frame = codec.legalSize(settings.size);
        filters << scaleAndPad(fitted(source, frame.width(), frame.height(), double(frame.width()) / frame.height()),
                               frame.width(), frame.height())
                << QStringLiteral("setsar=1");
    } else if (source.size.isValid() && codec.legalSize(source.size) != source.size) {
        // Reached when no size was chosen but the source's does not suit the encoder: with a width
        // step of 2, 853x480 is scaled to 852x480, without borders.
        const QSize frame = codec.legalSize(source.size);
        filters << QStringLiteral("scale=%1:%2").arg(frame.width()).arg(frame.height());
    }
    // The filters are joined into one -vf, as ffmpeg would keep only the last of several. The
    // quotes are needed because the parentheses of the pad expression mean something to a shell.
    if (!filters.isEmpty())
        a += QStringLiteral(" -vf ") + Framework::QuoteForShell(filters.join(QLatin1Char(',')));
    // DV already has its rate from the fps filter; an empty rate lets the source's stand.
    if (!codec.fixedSize.isValid() && !settings.rate.isEmpty())
        a += QStringLiteral(" -r ") + settings.rate;

    a += QStringLiteral(" -c:v ") + QLatin1String(codec.encoder);
    if (codec.profile >= 0)
        a += QStringLiteral(" -profile:v ") + QString::number(codec.profile);
    a += QStringLiteral(" -pix_fmt ") + QLatin1String(av_get_pix_fmt_name(codec.pixelFormat));
    // 0 means no quantiser here, whereas for the rate factor below 0 is a usable value and -1
    // means none; hence the two different tests.
    if (const int q = quantiserFor(codec, settings.quality); q > 0)
        a += QStringLiteral(" -q:v ") + QString::number(q);
    if (const int crf = crfFor(codec, settings.quality); crf >= 0)
        a += QStringLiteral(" -crf ") + QString::number(crf);
    // In a movie the codec type is the track's tag ("mjpa", "apcn").
    if (QLatin1String(row->format) == QLatin1String("mov") && codec.type != QLatin1String("avc1") &&
        codec.type != QLatin1String("mp4v"))
        a += QStringLiteral(" -tag:v ") + codec.type;

    // With neither a sound stream nor silence mapped, sound options would have nothing to apply
    // to.
    if (source.hasSound || silence) {
        if (settings.audioCodec == QLatin1String("aac"))
            a += QStringLiteral(" -c:a aac -b:a %1k").arg(settings.audioBitrate);
        else if (settings.audioCodec == QLatin1String("mp3"))
            a += QStringLiteral(" -c:a libmp3lame -b:a %1k -ac 2").arg(settings.audioBitrate);
        else
            a += QStringLiteral(" -c:a pcm_s16le");
        // For DV the setting is passed over and the sound is forced to 48 kHz, then to two
        // channels.
        a += QStringLiteral(" -ar ") + QString::number(isDv() ? 48000 : settings.sampleRate);
        if (isDv())
            a += QStringLiteral(" -ac 2");
    }
    // Naming the muxer makes the format independent of the output file's extension. The output
    // path is not included; the caller adds it after these arguments.
    a += QStringLiteral(" -f ") + QLatin1String(row->format);
    return a;
}

} // namespace QtKit
