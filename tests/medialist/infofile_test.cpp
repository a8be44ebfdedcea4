/*
 * Tests the fixed 162-byte record kept for a media row, from its packed form to the way a new one
 * is filled. The first group packs records with Write, compares the bytes with expectations built
 * by small local helpers, and reads them back with Read. The second group gives MakeInfofile a
 * '*'-separated media summary and three stream lists, then checks which input each field comes
 * from and what stands in when a piece is absent. The last tests cover the pieces this rests on:
 * summary fields by index, raw output split into stream entries, and the ID inside an entry. The
 * sample inputs are constants, so the tests can run in any order.
 */
#include "medialist/infofile.h"
#include "medialist/mediasummary.h"

#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

#include <QSize>
#include <vector>

using Module1::Infofile;

namespace {

// A record whose every field holds a value of its own, so a field written to
// the wrong place shows.
Infofile distinctRecord() {
    Infofile r;
    r.Guid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    r.SourceWidth = 1920;
    r.SourceHeight = 1080;
    r.TargetWidth = 1280;
    r.TargetHeight = 720;
    r.SizeMode = 4;
    r.KeepAspect = true;
    r.FlipVertical = false;
    r.FlipHorizontal = true;
    r.Deinterlace = true;
    r.Unsharp = false;
    r.DenoiseMode = 2;
    r.DenoiseStrength = 7;
    r.CropLeft = 8;
    // A negative value checks that the sign survives: -16 packs as F0 FF FF FF.
    r.CropTop = -16;
    r.CropRight = 24;
    r.CropBottom = 32;
    r.SizePreset = 3;
    // This value and 16.0 / 9.0 below have no exact binary form. The tests can still compare them
    // exactly because the packed form carries all 64 bits of a double, not rounded text.
    r.PixelAspect = 1.0925;
    r.DisplayAspect = 16.0 / 9.0;
    r.PadMode = true;
    r.DurationMs = 123456.5;
    r.FrameRate = 29.97;
    r.VideoBitrate = -1;
    r.AudioLastIndex = 1;
    r.AudioStream = 0;
    r.SubtitleLastIndex = -1;
    r.SubtitleStream = -1;
    r.VideoStreamID = 224;
    r.AudioStreamID = 189;
    // The largest int32_t fills all four bytes (FF FF FF 7F), so an ID narrowed to 16 bits would
    // show.
    r.SubtitleStreamID = 0x7fffffff;
    r.VideoLastIndex = 0;
    r.VideoStream = 0;
    return r;
}

// Builds the expected bytes without going through Write, so the layout test does not check Write
// against itself. 1920 gives 80 07 00 00. The explicit length 4 matters: b has no terminator and
// may hold zero bytes.
QByteArray le32(int32_t v) {
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// Copies the bits into an integer of the same size, so that the byte order is set on the integer
// and the value is never converted. Reading the double through a quint64 pointer would break the
// aliasing rules.
QByteArray leDouble(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian<quint64>(bits, b);
    return QByteArray(b, 8);
}

// A flag takes one byte, not four, which is why the fields after a run of flags sit at odd
// offsets.
QByteArray byte(bool v) { return QByteArray(1, v ? '\1' : '\0'); }

} // namespace

// The packed layout, field by field: name, offset, bytes expected there.
TEST(Infofile, PackedFormPutsEachFieldAtItsOffsetLittleEndian) {
    const Infofile r = distinctRecord();
    const QByteArray packed = r.Write();
    // The size is asserted, not just expected, because the at() calls further down need bytes 36
    // and 37 to exist.
    ASSERT_EQ(packed.size(), 162);

    // The length of bytes doubles as the width of the field, so a row needs no separate size.
    struct Expect {
        const char *field;
        int offset;
        QByteArray bytes;
    };
    // Each offset is the previous one plus the previous width, with no alignment padding. The five
    // flags at 56 to 60 put DenoiseMode at 61, and the single flag at 105 puts DurationMs at 106.
    // A new or resized field shifts every row after it.
    const Expect table[] = {
        {"Guid", 0, QByteArray("0F8FAD5B-D9CB-469F-A165-70867728950E")},
        {"SourceWidth", 36, le32(1920)},
        {"SourceHeight", 40, le32(1080)},
        {"TargetWidth", 44, le32(1280)},
        {"TargetHeight", 48, le32(720)},
        {"SizeMode", 52, le32(4)},
        {"KeepAspect", 56, byte(true)},
        {"FlipVertical", 57, byte(false)},
        {"FlipHorizontal", 58, byte(true)},
        {"Deinterlace", 59, byte(true)},
        {"Unsharp", 60, byte(false)},
        {"DenoiseMode", 61, le32(2)},
        {"DenoiseStrength", 65, le32(7)},
        {"CropLeft", 69, le32(8)},
        {"CropTop", 73, le32(-16)},
        {"CropRight", 77, le32(24)},
        {"CropBottom", 81, le32(32)},
        {"SizePreset", 85, le32(3)},
        {"PixelAspect", 89, leDouble(1.0925)},
        {"DisplayAspect", 97, leDouble(16.0 / 9.0)},
        {"PadMode", 105, byte(true)},
        {"DurationMs", 106, leDouble(123456.5)},
        {"FrameRate", 114, leDouble(29.97)},
        {"VideoBitrate", 122, le32(-1)},
        {"AudioLastIndex", 126, le32(1)},
        {"AudioStream", 130, le32(0)},
        {"SubtitleLastIndex", 134, le32(-1)},
        {"SubtitleStream", 138, le32(-1)},
        {"VideoStreamID", 142, le32(224)},
        {"AudioStreamID", 146, le32(189)},
        {"SubtitleStreamID", 150, le32(0x7fffffff)},
        {"VideoLastIndex", 154, le32(0)},
        {"VideoStream", 158, le32(0)},
    };
    int covered = 0;
    for (const Expect &e : table) {
        // Hex keeps zero and control bytes readable in a failure message, and the field name tells
        // which row failed.
        EXPECT_EQ(packed.mid(e.offset, e.bytes.size()).toHex(), e.bytes.toHex()) << e.field;
        covered += e.bytes.size();
    }
    // The widths add up as 36 for the Guid, 22 * 4 for the integers, 4 * 8 for the doubles and 6
    // for the flags, which makes 162.
    EXPECT_EQ(covered, 162); // the table accounts for every byte
    EXPECT_EQ(std::size(table), 33u);
    // Little-endian, not host order by accident: 1920 is 0x780.
    EXPECT_EQ(static_cast<unsigned char>(packed.at(36)), 0x80);
    // The cast matters for the byte before this one: where char is signed, 0x80 would compare as
    // -128 and never equal 128.
    EXPECT_EQ(static_cast<unsigned char>(packed.at(37)), 0x07);
}

TEST(Infofile, ReadsBackTheSameRecordAndTheSameBytes) {
    const Infofile r = distinctRecord();
    const QByteArray packed = r.Write();
    const std::optional<Infofile> back = Infofile::Read(packed);
    // Stops here on an empty result, since dereferencing an empty optional below would be
    // undefined.
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == r);
    // Comparing the bytes as well keeps the check independent of which fields operator== looks at.
    EXPECT_EQ(back->Write(), packed);

    // A longer buffer reads its first 162 bytes; a shorter one reads nothing.
    EXPECT_TRUE(Infofile::Read(packed + QByteArray("tail")).has_value());
    // One byte short is the boundary: a partial record is refused whole, not filled as far as it
    // goes.
    EXPECT_FALSE(Infofile::Read(packed.left(161)).has_value());
    EXPECT_FALSE(Infofile::Read(QByteArray()).has_value());
}

TEST(Infofile, GuidFieldIsPaddedOrCutToItsThirtySixBytes) {
    Infofile r;
    r.Guid = QStringLiteral("court");
    QByteArray packed = r.Write();
    EXPECT_EQ(packed.left(5), QByteArray("court"));
    // The 5 letters leave 36 - 5 = 31 bytes, filled with zeros. Read must drop them again, or the
    // Guid below would come back with trailing null characters.
    EXPECT_EQ(packed.mid(5, 31), QByteArray(31, '\0'));
    EXPECT_EQ(Infofile::Read(packed)->Guid, QStringLiteral("court"));

    // Four characters too many. If they were not cut, four 'A' bytes would land at offset 36, in
    // SourceWidth.
    r.Guid = QString(40, QLatin1Char('A'));
    packed = r.Write();
    EXPECT_EQ(packed.size(), 162);
    EXPECT_EQ(Infofile::Read(packed)->Guid, QString(36, QLatin1Char('A')));
    EXPECT_EQ(packed.mid(36, 4), le32(0)); // the next field is untouched
}

TEST(Infofile, AnyNonZeroByteReadsAsTrue) {
    QByteArray packed = Infofile().Write();
    // The value 2 has its lowest bit clear, so a reader that tested only that bit, or compared
    // with 1, would give false.
    packed[57] = '\x02'; // FlipVertical
    EXPECT_TRUE(Infofile::Read(packed)->FlipVertical);
    // The neighbour at offset 56 stays false, so the flag is read from its own byte only.
    EXPECT_FALSE(Infofile::Read(packed)->KeepAspect);
}

TEST(Infofile, StartsAllZero) {
    // An empty Guid packs as 36 zeros and 0.0 has all its bits clear. The last indexes are 0 here
    // as well, unlike in a record from MakeInfofile, where a missing stream kind gives -1.
    const QByteArray packed = Infofile().Write();
    EXPECT_EQ(packed, QByteArray(162, '\0'));
}

// ---- A new row's record -------------------------------------------------

namespace {

// A media summary as the four mediainfo queries give it for one video and
// one audio stream (the tail query ends with its line feed).
const QString kFullSummary = QStringLiteral(
    "MPEG-4*MPEG-4*Base Media*isom*10 s 0 ms*00:00:10.000*10000*1*1"
    "*AVC*Advanced Video Coding*1280*720*1280 x 720*250*25.000*16:9*1.000*2 000 kb/s*25.000 FPS*Progressive*Progressive"
    "*AAC*128 kb/s*48.0 kHz*2 channels"
    "*dar1.778*par1.000*framerate25.000\n");

// Two entries although the summary describes one audio stream: the expected AudioLastIndex of 1
// shows that the count comes from this list.
const QStringList kAudio = {
    QStringLiteral("Stream#0, ID=2, Codec=AAC LC, Format=AAC, Debit=128 kb/s, Frequence=48.0 kHz, Canaux=2"),
    QStringLiteral("Stream#1, ID=3, Codec=AC-3, Format=AC-3, Debit=192 kb/s, Frequence=48.0 kHz, Canaux=6"),
};
const QStringList kVideo = {QStringLiteral(
    "Stream#0, ID=1, Codec=AVC, Format=Advanced Video Codec, Dimension=1280 x 720, DAR=16:9, PAR=1.000, "
    "Débit binaire=2 000 kb/s,  Images/Sec.=25.000 FPS")};

} // namespace

TEST(MakeInfofile, FillsTheRecordOfANewRow) {
    const QString guid = QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA");
    const QStringList subs = {QStringLiteral("Stream#0, ID=4, Codec=UTF-8, Language=French (fr)")};
    // The lists go in as audio, subtitles, video. All three have the same type, so a swap would
    // compile and show only in the IDs and last indexes checked below.
    const Infofile r = Module1::MakeInfofile(guid, kFullSummary, kAudio, subs, kVideo);
    EXPECT_EQ(r.Guid, guid);
    EXPECT_EQ(r.SourceWidth, 1280);
    EXPECT_EQ(r.SourceHeight, 720);
    EXPECT_EQ(r.TargetWidth, 1280);
    EXPECT_EQ(r.TargetHeight, 720);
    EXPECT_EQ(r.SizeMode, 0);
    EXPECT_TRUE(r.KeepAspect);
    EXPECT_FALSE(r.FlipVertical || r.FlipHorizontal || r.Deinterlace || r.Unsharp || r.PadMode);
    EXPECT_EQ(r.DenoiseMode, 0);
    EXPECT_EQ(r.CropLeft + r.CropTop + r.CropRight + r.CropBottom + r.SizePreset, 0);
    EXPECT_DOUBLE_EQ(r.PixelAspect, 1.0);
    // This is the figure from the "dar1.778" tail. The 16:9 piece would give 1.7777..., which
    // EXPECT_DOUBLE_EQ would not accept as 1.778.
    EXPECT_DOUBLE_EQ(r.DisplayAspect, 1.778);
    EXPECT_DOUBLE_EQ(r.DurationMs, 10000);
    EXPECT_DOUBLE_EQ(r.FrameRate, 25.0);
    // The bitrate starts at -1 even though the summary states 2 000 kb/s.
    EXPECT_EQ(r.VideoBitrate, -1);
    EXPECT_EQ(r.AudioLastIndex, 1);
    EXPECT_EQ(r.AudioStream, 0);
    EXPECT_EQ(r.SubtitleLastIndex, 0);
    // No subtitle is selected at first, even with one in the list, while the audio and video
    // selections start at index 0.
    EXPECT_EQ(r.SubtitleStream, -1);
    EXPECT_EQ(r.VideoStreamID, 1);
    EXPECT_EQ(r.AudioStreamID, 2);
    EXPECT_EQ(r.SubtitleStreamID, 4);
    EXPECT_EQ(r.VideoLastIndex, 0);
    EXPECT_EQ(r.VideoStream, 0);
}

// Only a quarter turn of the stored picture turns the record; a square
// picture, a half turn or a size that matches neither way leaves it alone.
TEST(MakeInfofile, TurnToUprightTurnsOnlyAQuarterTurnedRecord) {
    struct Case {
        QSize stored, upright, expected;
    };
    // An empty QSize is -1 by -1 and so matches neither way round. The last row has an upright
    // size that is wider but not swapped, as with non-square pixels, and must not count as a turn.
    const std::vector<Case> cases = {
        {{1920, 1080}, {1080, 1920}, {1080, 1920}},
        {{1920, 1080}, {1920, 1080}, {1920, 1080}},
        {{720, 720}, {720, 720}, {720, 720}},
        {{1920, 1080}, {}, {1920, 1080}},
        {{720, 576}, {1024, 576}, {720, 576}},
    };
    for (const Case &c : cases) {
        Infofile r;
        r.SourceWidth = r.TargetWidth = c.stored.width();
        r.SourceHeight = r.TargetHeight = c.stored.height();
        r.PixelAspect = 1.0;
        // The cast avoids integer division, which would make 1920 / 1080 equal 1. After a quarter
        // turn the ratio must be inverted too: 1080 / 1920 = 0.5625.
        r.DisplayAspect = double(c.stored.width()) / c.stored.height();
        Module1::TurnToUpright(r, c.upright);
        EXPECT_EQ(QSize(r.SourceWidth, r.SourceHeight), c.expected) << c.upright.width();
        EXPECT_EQ(QSize(r.TargetWidth, r.TargetHeight), c.expected) << c.upright.width();
        EXPECT_DOUBLE_EQ(r.DisplayAspect, double(c.expected.width()) / c.expected.height());
    }
}

TEST(MakeInfofile, ShortAndShiftedSummaries) {
    struct Case {
        const char *what;
        QString summary;
        int32_t width, height;
        double pixelAspect, displayAspect, durationMs, frameRate;
    };
    // Size and duration are taken by position, the tail values are not. Without video, piece 11 is
    // "128 kb/s" and piece 12 is "44.1 kHz", so the leading numbers give a size of 128 by 44; this
    // pins present behaviour. A missing pixel aspect falls back to 1.0, while the other missing
    // numbers become 0, as does the bare "dar".
    const Case cases[] = {
        {"placeholder of quick import", MediaSummary::Placeholder, 0, 0, 1.0, 0, 0, 0},
        {"ffmpeg probe record (seven fields, no tail)",
         QStringLiteral("mov,mp4 (h264)*640*480*640x480*00:00:02.00*4:3*aac"), 0, 0, 1.0, 0, 0, 0},
        // Without audio the tail moves forward; the record does not change.
        {"no audio stream",
         QStringLiteral("MPEG-4*MPEG-4*Base Media*isom*2 s*00:00:02.000*2000*1*"
                        "*AVC*Advanced Video Coding*320*240*320 x 240*50*25.000*4:3*1.000*300 kb/s*25.000 FPS*Progressive*Progressive"
                        "**dar1.333*par1.000*framerate25.000\n"),
         320, 240, 1.0, 1.333, 2000, 25.0},
        // Without video the audio fields take the size's places.
        {"no video stream",
         QStringLiteral("MPEG Audio*MPEG Audio**mp3*3 s*00:00:03.000*3000**1*"
                        "*MPEG Audio*128 kb/s*44.1 kHz*2 channels*dar"),
         128, 44, 1.0, 0, 3000, 0},
        {"pixel aspect other than square",
         QStringLiteral("MPEG-PS*MPEG-PS***4 s*00:00:04.000*4000*1*1*MPEG Video**720*576*720 x 576*100*25.000*16:9*1.422*"
                        "5 000 kb/s*25.000 FPS*Interlaced*Interlaced*MPEG Audio*192 kb/s*48.0 kHz*2 channels"
                        "*dar1.778*par1.422*framerate25.000\n"),
         720, 576, 1.422, 1.778, 4000, 25.0},
    };
    for (const Case &c : cases) {
        // With empty stream lists, whatever is filled in besides the Guid can come only from the
        // summary or from defaults.
        const Infofile r = Module1::MakeInfofile(QStringLiteral("g"), c.summary, {}, {}, {});
        EXPECT_EQ(r.SourceWidth, c.width) << c.what;
        EXPECT_EQ(r.SourceHeight, c.height) << c.what;
        EXPECT_EQ(r.TargetWidth, c.width) << c.what;
        EXPECT_DOUBLE_EQ(r.PixelAspect, c.pixelAspect) << c.what;
        EXPECT_DOUBLE_EQ(r.DisplayAspect, c.displayAspect) << c.what;
        EXPECT_DOUBLE_EQ(r.DurationMs, c.durationMs) << c.what;
        EXPECT_DOUBLE_EQ(r.FrameRate, c.frameRate) << c.what;
        // No streams: every last index -1, every ID 0.
        EXPECT_EQ(r.AudioLastIndex, -1) << c.what;
        EXPECT_EQ(r.SubtitleLastIndex, -1) << c.what;
        // A last index is the list size minus one, so an empty list gives -1 and a loop from 0 up
        // to it runs zero times.
        EXPECT_EQ(r.VideoLastIndex, -1) << c.what;
        EXPECT_EQ(r.VideoStreamID + r.AudioStreamID + r.SubtitleStreamID, 0) << c.what;
    }
}

TEST(MediaSummary, OneVideoOneAudioGivesTwentyNinePieces) {
    EXPECT_EQ(kFullSummary.split(QLatin1Char('*')).size(), 29);
    EXPECT_EQ(MediaSummary::Field(kFullSummary, MediaSummary::Dimensions), QStringLiteral("1280 x 720"));
    EXPECT_EQ(MediaSummary::Field(kFullSummary, MediaSummary::ChannelsString), QStringLiteral("2 channels"));
    // The 29 pieces have indexes 0 to 28; an index past the end gives an empty string instead of
    // failing.
    EXPECT_EQ(MediaSummary::Field(kFullSummary, 30), QString());
    EXPECT_EQ(MediaSummary::Number(MediaSummary::Placeholder, MediaSummary::Width), 0.0);
    EXPECT_EQ(MediaSummary::Field(MediaSummary::Placeholder, 1), QStringLiteral("Non Renseigné"));
}

TEST(StreamList, SplitsCleansAndCutsAtTheFirstBlankElement) {
    struct Case {
        const char *what;
        QString output;
        bool audio;
        QStringList expected;
    };
    // Entries after a blank line are lost, not just the blank: the stream with ID=2 is dropped in
    // the third case. The final line feed leaves an empty last element, which the same cut
    // removes. The audio flag matters only for an empty ", Language= ()" ending, removed for audio
    // and kept otherwise.
    const Case cases[] = {
        {"two streams and the final line feed",
         QStringLiteral("Stream#0, ID=2, Codec=AAC\nStream#1, ID=3, Codec=AC-3\n"), true,
         {QStringLiteral("Stream#0, ID=2, Codec=AAC"), QStringLiteral("Stream#1, ID=3, Codec=AC-3")}},
        {"nothing printed", QString(), true, {}},
        {"a blank line cuts the list before it",
         QStringLiteral("Stream#0, ID=1\n  \nStream#1, ID=2\n"), false, {QStringLiteral("Stream#0, ID=1")}},
        {"audio without language loses the empty language",
         QStringLiteral("Stream#0, ID=2, Canaux=2, Language= ()\n"), true,
         {QStringLiteral("Stream#0, ID=2, Canaux=2")}},
        {"audio with language keeps it",
         QStringLiteral("Stream#0, ID=2, Canaux=2, Language=French (fr)\n"), true,
         {QStringLiteral("Stream#0, ID=2, Canaux=2, Language=French (fr)")}},
        {"subtitles without language keep the empty language",
         QStringLiteral("Stream#0, ID=4, Codec=UTF-8, Language= ()\n"), false,
         {QStringLiteral("Stream#0, ID=4, Codec=UTF-8, Language= ()")}},
        {"CRLF counts as a line end",
         QStringLiteral("Stream#0, ID=1\r\nStream#1, ID=2\r\n"), false,
         {QStringLiteral("Stream#0, ID=1"), QStringLiteral("Stream#1, ID=2")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::StreamList(c.output, c.audio), c.expected) << c.what;
}

TEST(StreamList, StreamIdIsTheNumberAfterTheFirstId) {
    EXPECT_EQ(Module1::StreamID(QStringLiteral("Stream#0, ID=224, Codec=MPEG-2")), 224);
    // Parsing stops at the first character that is not a digit, so the hexadecimal form in
    // brackets is ignored.
    EXPECT_EQ(Module1::StreamID(QStringLiteral("Stream#0, ID=4113 (0x1011), Codec=AVC")), 4113);
    EXPECT_EQ(Module1::StreamID(QStringLiteral("Stream#0, ID=, Codec=AAC")), 0);
    // A missing ID and an empty one both give 0, so callers cannot tell them apart.
    EXPECT_EQ(Module1::StreamID(QStringLiteral("Stream#0, Codec=AAC")), 0);
}
