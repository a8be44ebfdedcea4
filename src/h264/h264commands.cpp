/*
 * Builds the ffmpeg command lines that encode one row to H.264, and those that split the result
 * into bare video and sound. MakeH264RowJob fills an H264RowJob step by step, each step adding
 * option texts that later ones read, search or rewrite. H264EncodeRuns then joins these texts into
 * one to three runs, depending on the rate mode, and H264DemuxRuns works on the file they produce.
 * Fragments carry their own leading space, so they can be joined directly. The settings are shared
 * by the steps, and MakeAudioOptions may change them.
 */
#include "h264/h264commands.h"

#include "core/helpers.h"
#include "engine/make_ffmpeg.h"
#include "engine/outputfile.h"
#include "framework/quoting.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Module1 {

namespace {

// Shared by device choices 3, 4, 6 and 7; the GOP options go between this text and kIpadRate.
const QString kIpad = QStringLiteral(
    " -f mp4 -refs 5 -coder 0 -flags +loop+mv4 -cmp +chroma -partitions +parti4x4+partp8x8+partb8x8 -subq 7 "
    "-trellis 1 -me_range 16 ");
// The level is written without a dot here, a form DeclareDeviceLevel also understands and keeps
// when it raises the level.
const QString kIpadRate = QStringLiteral(" -bt 256k -maxrate 10000k -sc_threshold 40 -i_qfactor 0.71 -qdiff 4 -level 30");

// Deinterlaces the frames the decoder marks as interlaced and passes the
// others through untouched.
const QString kFieldsFirst = QStringLiteral("yadif=0:-1:1");

QString fileName(const QString &plainPath) {
    return QFileInfo(plainPath).fileName();
}


// Unlike a reader of leading numbers, this wants the whole text to be a number: "128" gives 128,
// "128k" and an empty text give 0.
double number(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// A framed size: scaled to the width, cropped to the height at most, padded
// to exactly width x height. A square-pixel frame takes its height from the
// picture's display aspect, not its pixel count: a camcorder's 1440x1080 or a
// 16:9 DV picture fills 1280x720 instead of losing its top and bottom and
// showing stretched. The SD frame keeps the source's pixel shape, as DV and
// DVD frames do. Interlaced pictures (and only they) are deinterlaced before
// they are scaled, which would otherwise blend their two fields.
//
// A portrait picture (display aspect below 1, after the turn a phone asks
// for) would lose two thirds of itself to that crop: it is fitted instead,
// scaled to the frame's height (or its width, for a frame narrower than the
// picture) with square pixels, black columns on both sides.
QString fitted(const QString &w, const QString &h) {
    // Each side is the smaller of the frame's side and what the aspect allows, kept even. For
    // 1280x720 and a 3:4 picture: width min(1280, 540), height min(720, 1706), so 540x720 with 370
    // columns on each side. The commas inside min() are escaped, otherwise ffmpeg would take them
    // for the end of the filter.
    return QStringLiteral(" -vf ") + kFieldsFirst + QStringLiteral(",scale=") +
           Quote(QStringLiteral("min(") + w + QStringLiteral("\\,round(") + h + QStringLiteral("*dar/2)*2):min(") + h +
                 QStringLiteral("\\,round(") + w + QStringLiteral("/dar/2)*2)")) +
           QStringLiteral(",setsar=1,pad=") + Quote(w + QLatin1Char(':') + h + QStringLiteral(":(ow-iw)/2:(oh-ih)/2"));
}

// The picture as it is shown is taller than wide. The record holds the
// upright picture (the import turns it as the phone asks).
bool isPortrait(const Infofile &info) {
    // The recorded display aspect decides when there is one; otherwise the pixel counts do,
    // corrected by the pixel aspect. A square picture, or one of unknown size, counts as
    // landscape.
    if (info.DisplayAspect > 0)
        return info.DisplayAspect < 1;
    if (info.SourceWidth <= 0 || info.SourceHeight <= 0)
        return false;
    const double pixel = info.PixelAspect > 0 ? info.PixelAspect : 1.0;
    return info.SourceWidth * pixel < info.SourceHeight;
}

// The width is exact after scaling, so only the height is cropped or padded. For 1280x720, a 4:3
// picture becomes 1280x960 and loses 240 lines; one of aspect 2.35 becomes 1280x544 and gets 88
// black lines above and below. Without square pixels, -2 follows the input's pixel counts instead
// of its display aspect.
QString framed(const QString &w, const QString &h, bool squarePixels = true) {
    const QString scale = squarePixels
                              ? Quote(w + QStringLiteral(":round(") + w + QStringLiteral("/dar/2)*2")) + QStringLiteral(",setsar=1")
                              : Quote(w + QStringLiteral(":-2"));
    return QStringLiteral(" -vf ") + kFieldsFirst + QStringLiteral(",scale=") + scale + QStringLiteral(",crop=") +
           Quote(w + QStringLiteral(":min(") + h + QStringLiteral("\\,ih)")) + QStringLiteral(",pad=") +
           Quote(w + QLatin1Char(':') + h + QStringLiteral(":0:(oh-ih)/2"));
}

// H.264's levels (Annex A): the largest frame in macroblocks, the
// macroblocks a second, and the decoded-picture buffer in macroblocks.
struct Level {
    int idc; // 10 times the level
    int maxFrame, maxRate, maxBuffer;
};
// Must stay in ascending order: DeclareDeviceLevel takes the first level that fits and falls back
// on the last one.
const Level kLevels[] = {
    {10, 99, 1485, 396},        {11, 396, 3000, 900},        {12, 396, 6000, 2376},
    {13, 396, 11880, 2376},     {20, 396, 11880, 2376},      {21, 792, 19800, 4752},
    {22, 1620, 20250, 8100},    {30, 1620, 40500, 8100},     {31, 3600, 108000, 18000},
    {32, 5120, 216000, 20480},  {40, 8192, 245760, 32768},   {41, 8192, 245760, 32768},
    {42, 8704, 522240, 34816},  {50, 22080, 589824, 110400}, {51, 36864, 983040, 184320},
    {52, 36864, 2073600, 184320},
};

// An automatic side as ffmpeg's scale makes it (-2): the other side scaled by
// the input's proportions, rounded to an even number.
int evenSide(int other, int num, int den) {
    // For example evenSide(320, 1920, 1080) is 284.44 rounded to 284, doubled to 568. A missing
    // source size gives 0, which H264FrameSize reports as an invalid size.
    return den <= 0 ? 0 : static_cast<int>(std::lround(double(other) * num / den / 2.0)) * 2;
}

// The row's own filter chain's picture size (see Make_VF).
QSize ownChainSize(const Infofile &info) {
    // Crops count only when PadMode is off, and they change the proportions used below: 1920x1080
    // less 280 lines is 1920x800, so a target width of 1280 gives 1280x534. A preset outside the
    // table leaves the cropped source size.
    int w = info.SourceWidth, h = info.SourceHeight;
    const int cropW = info.CropLeft + info.CropRight, cropH = info.CropTop + info.CropBottom;
    if (cropW + cropH > 0 && !info.PadMode) {
        w -= cropW;
        h -= cropH;
    }
    switch (info.SizeMode) {
    case 1:
        return {info.TargetWidth, info.TargetHeight};
    case 2:
        return {info.TargetWidth, evenSide(info.TargetWidth, h, w)};
    case 3:
        return {evenSide(info.TargetHeight, w, h), info.TargetHeight};
    case 4: {
        static const int heights[] = {320, 360, 576, 720, 1080};
        if (info.SizePreset >= 0 && info.SizePreset < 5)
            return {evenSide(heights[info.SizePreset], w, h), heights[info.SizePreset]};
        break;
    }
    default:
        break;
    }
    return {w, h};
}

// The last whole number that follows one of the keys in the options.
int lastOption(const QString &options, const QString &keys) {
    // keys is a piece of regular expression, its alternatives separated by "|". With several
    // matches the later one wins, and 0 means that none was found.
    int value = 0;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("(?:%1)[ =](\\d+)").arg(keys)).globalMatch(options);
    while (it.hasNext())
        value = it.next().captured(1).toInt();
    return value;
}

} // namespace

// Predicts the size that MakeSizeFilter's chain will produce, because the level has to be declared
// before ffmpeg runs. Both switches use the same x264_dimension indexes, so a change to one needs
// the same change in the other. An invalid QSize means unknown: a source without dimensions, a
// typed side that is not a whole number, or an index not listed.
QSize H264FrameSize(const H264Settings &s, const Infofile &info, const H264RowJob &job) {
    const int sw = info.SourceWidth, sh = info.SourceHeight;
    const int w = s.x264_dimension_W.trimmed().toInt(), h = s.x264_dimension_h.trimmed().toInt();
    QSize size;
    switch (s.x264_dimension.index) {
    case 0:
        size = QSize(sw, sh);
        break;
    case 1:
        size = ownChainSize(info);
        break;
    case 2:
        size = QSize(w, h);
        break;
    case 3:
        size = QSize(w, evenSide(w, sh, sw));
        break;
    case 4:
        size = QSize(evenSide(320, sw, sh), 320);
        break;
    case 5:
        size = QSize(evenSide(360, sw, sh), 360);
        break;
    case 6:
        // Compares with the exact text ChooseGopOptions writes for 25 and 50 frames a second, so
        // that text cannot change in one place alone.
        size = QSize(720, job.GopOptions == QLatin1String(" -g 250 -keyint_min 25") ? 576 : 480);
        break;
    case 7:
        size = QSize(1280, 720);
        break;
    case 8:
        size = QSize(1920, 1080);
        break;
    default:
        break;
    }
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

// Raises the level named in DeviceOptions when the picture exceeds it, and never lowers it.
// Without a named level or a known size nothing changes. With device 3 at 1920x1080 and 25 frames
// a second, the picture has 120 x 68 = 8160 macroblocks, beyond the 1620 of level 30. Its five
// references need 40800, more than levels 40 to 42 hold, so " -level 50" is written.
void DeclareDeviceLevel(const H264Settings &s, const Infofile &info, H264RowJob &job) {
    static const QRegularExpression named(QStringLiteral(" -level (\\d+)(\\.\\d)?"));
    const QRegularExpressionMatch level = named.match(job.DeviceOptions);
    const QSize size = H264FrameSize(s, info, job);
    if (!level.hasMatch() || !size.isValid())
        return;
    const bool dotted = !level.captured(2).isEmpty();
    // Both spellings come to the same scale: "4.1" gives 4 * 10 + 1 = 41, and "30" is taken as it
    // is.
    const int named_idc = dotted ? level.captured(1).toInt() * 10 + level.captured(2).mid(1).toInt() : level.captured(1).toInt();
    // The rate the encoder is given: the preset's own, else the source's.
    double rate = info.FrameRate;
    if (job.DeviceOptions.contains(QLatin1String(" -r 30000/1001")))
        rate = 30000.0 / 1001;
    else if (job.DeviceOptions.contains(QLatin1String(" -r 25")))
        rate = 25;
    // Sides are rounded up to whole macroblocks of 16 pixels: 1080 lines make 68 rows, not 67.5.
    const qint64 wide = (size.width() + 15) / 16, high = (size.height() + 15) / 16, frame = wide * high;
    // A level raised must hold the decoded-picture buffer too: the reference
    // pictures, and three with B-pictures in a pyramid (libx264's defaults:
    // three B-pictures, three references).
    const QString options = job.DeviceOptions + job.ExtraOptions;
    // The extra options come after the device's, so a reference count given there prevails in this
    // search.
    int refs = lastOption(options, QStringLiteral("-refs|frameref|ref"));
    if (refs <= 0)
        refs = 3;
    const int bframes = options.contains(QRegularExpression(QStringLiteral("-bf 0\\b|bframes=0\\b"))) ? 0 : 3;
    const qint64 buffered = std::max(refs, bframes > 0 ? 3 : 1);
    const auto fits = [&](const Level &l) {
        // Besides area and rate, each side is limited: its square may not exceed 8 times the
        // largest frame, which rules out very long, narrow pictures.
        return frame <= l.maxFrame && wide * wide <= 8LL * l.maxFrame && high * high <= 8LL * l.maxFrame &&
               frame * rate <= l.maxRate;
    };
    // A picture the named level holds keeps it, whatever its references.
    const Level *chosen = nullptr;
    for (const Level &l : kLevels) {
        if (l.idc == named_idc && fits(l))
            return;
        if (l.idc > named_idc && fits(l) && frame * buffered <= l.maxBuffer) {
            chosen = &l;
            break;
        }
    }
    // When no level holds the picture, the highest of the table is declared.
    const int idc = chosen ? chosen->idc : kLevels[std::size(kLevels) - 1].idc;
    if (idc <= named_idc)
        return;
    const QString text = dotted ? QStringLiteral("%1.%2").arg(idc / 10).arg(idc % 10) : QString::number(idc);
    // The match positions are still valid because DeviceOptions has not changed since the search;
    // the new level keeps the dotted or plain spelling.
    job.DeviceOptions.replace(level.capturedStart(), level.capturedLength(), QStringLiteral(" -level ") + text);
}

// The key frame interval is about ten seconds at 24, 25 or 30 frames a second. The comparisons are
// exact: 23.976 gets 240, 50 gets 250 and is halved to 25, while 59.94 gets 300 and no rate
// option, since only 60 itself is reduced. An unknown rate of 0 falls in the first group.
void ChooseGopOptions(H264RowJob &job, double f) {
    if (f < 25)
        job.GopOptions = QStringLiteral(" -g 240 -keyint_min 24");
    else if (f == 25 || f == 50)
        job.GopOptions = QStringLiteral(" -g 250 -keyint_min 25");
    else
        job.GopOptions = QStringLiteral(" -g 300 -keyint_min 30");
    if (f == 50)
        job.FrameRateOption = QStringLiteral(" -r 25");
    else if (f == 60)
        job.FrameRateOption = QStringLiteral(" -r 30000/1001");
    else
        job.FrameRateOption.clear();
}

QString MakeOutputPath(const QString &plainDestination, const QString &extension) {
    // The empty extension is ruled out first because contains() accepts an empty text. "mkv" is
    // kept as it is spelled, while "avi" becomes .mp4.
    const bool own = !extension.isEmpty() && QStringLiteral("MP4MKVMOV").contains(extension, Qt::CaseInsensitive);
    return base(plainDestination) + (own ? QLatin1Char('.') + extension : QStringLiteral(".mp4"));
}

// Uses the first range only, as a start and a length, not an end. No range means the whole input,
// with no option at all.
QString MakeCutOptions(const QList<QTPlgTimeRange64> &ranges) {
    if (ranges.isEmpty())
        return QString();
    const QTPlgTimeRange64 &first = ranges.first();
    return QStringLiteral(" -ss ") + s2videotime(first.startInSeconds()) + QStringLiteral(" -t ") +
           s2videotime(first.lengthInSeconds());
}

// The cut stands before -i and so applies to the input: ffmpeg seeks to the start and reads just
// that length. -y lets a run overwrite its output, which the later passes rely on.
QString MakeInputOptions(const QString &cutOptions, const QString &plainInput) {
    return cutOptions + QStringLiteral(" -threads 0 -y -i ") + Quote(plainInput);
}

// Needs GopOptions, FrameRateOption and OutputPath already set, and clears the four texts it
// fills, so it must come before any step that adds to ExtraOptions. Index 0 of the tune and
// profile lists means no option.
void MakeX264Options(const H264Settings &s, H264RowJob &job) {
    job.TuneOption.clear();
    job.ProfileOption.clear();
    job.DeviceOptions.clear();
    job.ExtraOptions.clear();
    if (s.x264_tune.index > 0)
        job.TuneOption = QStringLiteral(" -tune ") + s.x264_tune.text().toLower();
    if (s.x264_Profile.index > 0)
        job.ProfileOption = QStringLiteral(" -vprofile ") + s.x264_Profile.text().toLower();

    const QString &gop = job.GopOptions;
    const QString &fr = job.FrameRateOption;
    switch (s.x264_device.index) {
    case 0:
        job.DeviceOptions = gop;
        break;
    case 1:
        job.DeviceOptions = fr + QStringLiteral(" -f mp4 -coder 0 -bf 0 -level 13 -weightp 0 -bufsize 3000k -maxrate 768k ") +
                            gop + QStringLiteral(" -x264opts frameref=3:8x8dct=0:b_pyramid=0:weight_b");
        break;
    case 2:
        job.DeviceOptions = fr + QStringLiteral(" -f mp4 -refs 1 -bf 0 -coder 0 -level 30 -weightp 0 -bufsize 10000k -maxrate 10000k ") + gop;
        break;
    case 3:
        job.DeviceOptions = fr + kIpad + gop + kIpadRate;
        break;
    case 4:
    case 6:
    case 7:
        job.DeviceOptions = kIpad + gop + kIpadRate;
        break;
    case 5:
        // The fixed rate is one that DeclareDeviceLevel looks for, but with no level named here
        // that step leaves the text alone. A chosen profile is dropped.
        job.DeviceOptions = QStringLiteral(" -f psp ") + gop + QStringLiteral(" -r 30000/1001");
        job.ProfileOption.clear();
        break;
    case 8:
        // This choice imposes Matroska, so OutputPath may change here; nothing should copy the
        // path before this step. An extension already reading mkv in any case is kept.
        if (getextension(job.OutputPath).compare(QLatin1String("MKV"), Qt::CaseInsensitive) != 0)
            job.OutputPath = base(job.OutputPath) + QStringLiteral(".MKV");
        job.DeviceOptions = QStringLiteral(" -flags +loop+mv4 -cmp 256 -me_method hex -subq 7 -trellis 1 -refs 5 -bf 3 "
                                           "-coder 1 -me_range 16 -sc_threshold 40 -i_qfactor 0.71 -qmin 10 -qmax 51 -qdiff 4") +
                            gop;
        break;
    case 9: {
        const QString q = Quote(QStringLiteral("bt709"));
        job.DeviceOptions = QStringLiteral(" -level 4.1 -refs 6 -bufsize 30000k -maxrate 40000k -slices 4 ") + gop +
                            QStringLiteral(" -x264opts bluray-compat:open-gop:colorprim=") + q + QStringLiteral(":transfer=") +
                            q + QStringLiteral(":colormatrix=") + q +
                            QStringLiteral(":aud:nal-hrd=vbr:b-pyramid=strict:weightp=0:bframes=3");
        // The baseline profile has no B-pictures, while the options above ask for three, so it is
        // dropped.
        if (job.ProfileOption.contains(QLatin1String("baseline"), Qt::CaseInsensitive))
            job.ProfileOption.clear();
        break;
    }
    case 10:
        // Replaces whatever profile was chosen. The GOP options are not used, since keyint=15 sets
        // the interval.
        job.ProfileOption = QStringLiteral(" -profile:v high");
        job.DeviceOptions = QStringLiteral(" -x264opts open-gop=0:bframes=2:b-adapt=2:ref=3:keyint=15");
        // With x264_Quicktime set, the common line after the switch adds the pixel format; testing
        // it here avoids giving the option twice.
        if (!s.x264_Quicktime)
            job.DeviceOptions += QStringLiteral(" -pix_fmt yuv420p");
        break;
    default:
        break;
    }
    if (s.x264_Quicktime)
        job.DeviceOptions += QStringLiteral(" -pix_fmt yuv420p");

    // x264_OtherOptions takes precedence and otherparam serves only when it is empty. The text
    // ends up after DeviceOptions on the command line, where a repeated ffmpeg option overrides
    // the earlier one.
    if (!s.x264_OtherOptions.isEmpty())
        job.ExtraOptions = QLatin1Char(' ') + s.x264_OtherOptions;
    else if (!s.otherparam.isEmpty())
        job.ExtraOptions = QLatin1Char(' ') + s.otherparam;
}

// Takes the settings by non-const reference because it corrects choices the codec cannot use, and
// the caller's settings keep the correction. It appends to ExtraOptions, so it must run after
// MakeX264Options and before MakeEncoderOptions.
void MakeAudioOptions(H264Settings &s, const H264Row &row, H264RowJob &job) {
    const Infofile &info = row.info;
    if (info.SubtitleLastIndex > 0)
        job.ExtraOptions += QStringLiteral(" -sn");
    if (info.AudioStream == -1) {
        job.AudioOptions = QStringLiteral(" -an");
        return;
    }
    const int codec = s.x264_AudioCodec.index;
    // x264_Framerate holds the sound's sampling rate, as its use after -ar shows. MP3 is raised to
    // at least 16000, which also catches an unreadable text, read as 0; AAC is held to 256 kbit/s.
    // Both texts are read only after this correction.
    if (codec == 0 && number(s.x264_Framerate.text()) < 16000)
        s.x264_Framerate.select(QStringLiteral("16000"));
    else if (codec == 1 && number(s.x264_AudioBitrate.text()) > 256)
        s.x264_AudioBitrate.select(QStringLiteral("256"));
    const QString r = s.x264_Framerate.text();
    const QString b = s.x264_AudioBitrate.text();
    if (codec == 0)
        job.AudioOptions = QStringLiteral(" -c:a libmp3lame -ar ") + r + QStringLiteral(" -b:a ") + b + QStringLiteral("k -ac 2");
    else if (codec == 1)
        job.AudioOptions = QStringLiteral(" -strict experimental -c:a aac -ar ") + r + QStringLiteral(" -b:a ") + b +
                           QStringLiteral("k -ac 2 -cutoff 15000 -profile:a aac_low");
    else
        // Signed 16-bit PCM: the form MP4, MOV and Matroska take.
        job.AudioOptions = QStringLiteral("  -c:a pcm_s16le -ar ") + r + QStringLiteral(" -b:a ") + b + QStringLiteral("k -ac 2");
    // Once a -map is given, ffmpeg stops choosing streams itself, so the video has to be mapped
    // along with the sound. A row without its own maps names the streams by their ids.
    if (info.AudioLastIndex > 0) {
        const QString video = row.videoMap.isEmpty() ? QStringLiteral("0:#") + QString::number(info.VideoStreamID) : row.videoMap;
        const QString audio = row.audioMap.isEmpty() ? QStringLiteral("0:#") + QString::number(info.AudioStreamID) : row.audioMap;
        job.AudioOptions = QStringLiteral(" -map ") + video + QStringLiteral(" -map ") + audio + job.AudioOptions;
    }
}

void MakeSizeFilter(const H264Settings &s, const Infofile &info, H264RowJob &job) {
    const QString &w = s.x264_dimension_W;
    const QString &h = s.x264_dimension_h;
    const bool portrait = isPortrait(info);
    auto frame = [portrait](const QString &fw, const QString &fh, bool squarePixels = true) {
        // A portrait picture is always fitted with square pixels, so squarePixels matters for
        // landscape only.
        return portrait ? fitted(fw, fh) : framed(fw, fh, squarePixels);
    };
    // An automatic dimension is -2: libx264 takes even sizes only.
    switch (s.x264_dimension.index) {
    case 1: {
        const QString vf = Make_VF(info);
        job.SizeFilter = vf.isEmpty() ? QString() : QLatin1Char(' ') + vf;
        break;
    }
    case 2:
        job.SizeFilter = frame(w, h);
        break;
    case 3:
        job.SizeFilter = QStringLiteral(" -vf ") + kFieldsFirst + QStringLiteral(",scale=") + Quote(w + QStringLiteral(":-2"));
        break;
    // The mobile sizes deinterlace first: shrinking both fields together
    // would blend them into stripes on everything that moves.
    case 4:
        job.SizeFilter = QStringLiteral(" -vf yadif=0:-1:0,scale=") + Quote(QStringLiteral("-2:320"));
        break;
    case 5:
        job.SizeFilter = QStringLiteral(" -vf yadif=0:-1:0,scale=") + Quote(QStringLiteral("-2:360"));
        break;
    case 6:
        // The SD frame follows the rate through the GOP text: 720x576 for 25 or 50 frames a
        // second, 720x480 otherwise. It is the one size that asks for the source's pixel shape.
        job.SizeFilter = job.GopOptions == QLatin1String(" -g 250 -keyint_min 25")
                             ? frame(QStringLiteral("720"), QStringLiteral("576"), false)
                             : frame(QStringLiteral("720"), QStringLiteral("480"), false);
        break;
    case 7:
        job.SizeFilter = frame(QStringLiteral("1280"), QStringLiteral("720"));
        break;
    case 8:
        job.SizeFilter = frame(QStringLiteral("1920"), QStringLiteral("1080"));
        break;
    default:
        // Index 0 comes here too: the source size needs no filter.
        job.SizeFilter.clear();
        break;
    }
}

// A bitrate stored with the row goes before the one in the settings. The "k" is added by
// MakeEncoderOptions, so the row's 1500 becomes " -b:v 1500k".
QString H264BitrateText(const H264Settings &s, const Infofile &info) {
    if (info.VideoBitrate > 0)
        return QString::number(info.VideoBitrate);
    return s.x264_VideoBitrate.trimmed().toLower();
}

// Copies the finished texts into one, so a later change to DeviceOptions, ExtraOptions or
// ProfileOption would not reach the command. Modes 0, 3 and 4 aim at a bitrate; mode 1 passes
// x264_modeQP as -qp and mode 2 as -crf.
void MakeEncoderOptions(const H264Settings &s, const QString &bitrate, H264RowJob &job) {
    const QString head = QStringLiteral(" -c:v libx264 -preset ") + s.x264_Preset.text().toLower() + job.TuneOption;
    const QString qp = QString::number(s.x264_modeQP);
    switch (s.x264_mode.index) {
    case 0:
    case 3:
    case 4:
        job.EncoderOptions = head + job.ProfileOption + job.DeviceOptions + job.ExtraOptions + QStringLiteral(" -b:v ") +
                             bitrate + QLatin1Char('k');
        break;
    case 1:
        job.EncoderOptions = head + job.DeviceOptions + job.ExtraOptions + QStringLiteral(" -qp ") + qp;
        break;
    case 2:
        job.EncoderOptions = head + job.DeviceOptions + job.ExtraOptions + QStringLiteral(" -crf ") + qp;
        break;
    default:
        job.EncoderOptions.clear();
        break;
    }
}

// The order matters. The GOP text comes first because the device options, the SD size and the
// level depend on it; the level is settled once the extra options are complete; the encoder text
// gathers them last. A non-empty row.input is read in place of the source.
H264RowJob MakeH264RowJob(H264Settings &s, const H264Row &row) {
    H264RowJob job;
    ChooseGopOptions(job, row.info.FrameRate);
    job.OutputPath = MakeOutputPath(Framework::FromShellPath(row.destination), s.Extension);
    job.CutOptions = MakeCutOptions(row.cutRanges);
    job.InputOptions = MakeInputOptions(job.CutOptions, row.input.isEmpty() ? Framework::FromShellPath(row.source) : row.input);
    MakeX264Options(s, job);
    MakeAudioOptions(s, row, job);
    MakeSizeFilter(s, row.info, job);
    DeclareDeviceLevel(s, row.info, job);
    MakeEncoderOptions(s, H264BitrateText(s, row.info), job);
    // The passes of one job share this prefix, so it is made once and kept in the job.
    job.PassLogPrefix = NewPassLogPrefix();
    return job;
}

QString H264PassLogPrefix(const H264RowJob &job) {
    return job.PassLogPrefix;
}

QStringList H264PassLogFiles(const H264RowJob &job) {
    return PassLogFiles(H264PassLogPrefix(job));
}

QList<H264Run> H264EncodeRuns(const H264Settings &s, const H264Row &row, const H264RowJob &job,
                              const QString &ffmpegPath) {
    const QString head = ffmpegPath + job.InputOptions + job.EncoderOptions + job.SizeFilter;
    const QString out = QLatin1Char(' ') + Quote(job.OutputPath);
    const QString log = QStringLiteral(" -passlogfile ") + Quote(H264PassLogPrefix(job));
    const QString outName = fileName(job.OutputPath);
    const QString destName = sans_chemin(row.destination);
    auto analysis = [&](int pass) {
        // An analysis pass leaves out the sound and writes to the final path, which the next pass
        // overwrites.
        return head + QStringLiteral(" -an -pass %1").arg(pass) + log + out;
    };
    const QString last = head + job.AudioOptions + QStringLiteral(" -pass 2") + log + out;
    switch (s.x264_mode.index) {
    case 0:
    case 1:
    case 2:
        return {{destName, head + job.AudioOptions + out}};
    case 3:
        return {{outName + QStringLiteral(" (pass 1)"), analysis(1)}, {outName + QStringLiteral(" (pass 2)"), last}};
    case 4:
        // The passes run as 1, 3, 2: the first writes the statistics, -pass 3 reads and refines
        // them, and -pass 2 only reads them for the final file with its sound.
        return {{outName + QStringLiteral(" (pass 1)"), analysis(1)},
                {outName + QStringLiteral(" (pass 2)"), analysis(3)},
                {destName + QStringLiteral(" (pass 3)"), last}};
    default:
        return {};
    }
}

// The order is fixed, video then sound, because H264DemuxRuns picks them by position. The sound's
// extension matches the codec chosen in MakeAudioOptions, with .wav for PCM.
QStringList H264DemuxOutputs(const H264Settings &s, const H264RowJob &job) {
    const QString b = base(job.OutputPath);
    const int codec = s.x264_AudioCodec.index;
    const char *audio = codec == 0 ? ".mp3" : codec == 1 ? ".aac" : ".wav";
    return {b + QStringLiteral(".h264"), b + QLatin1String(audio)};
}

// Reads the encoded file, so these runs come after the encoding ones. Both copy their stream
// without encoding it again.
QList<H264Run> H264DemuxRuns(const H264Settings &s, const H264Row &row, const H264RowJob &job,
                             const QString &ffmpegPath) {
    const QStringList outs = H264DemuxOutputs(s, job);
    const QString in = ffmpegPath + QStringLiteral(" -y -i ") + Quote(job.OutputPath);
    const QString name = sans_chemin(row.destination);
    return {{name + QStringLiteral(" (demux video)"), in + QStringLiteral(" -c:v copy -an ") + Quote(outs.at(0))},
            {name + QStringLiteral(" (demux audio)"), in + QStringLiteral(" -c:a copy -vn ") + Quote(outs.at(1))}};
}

} // namespace Module1
