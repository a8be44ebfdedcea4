// tsMuxeR beside the executable: the pre-mux control file as the engine
// writes it, carried out into a transport stream whose tracks keep their PIDs.

#include "framework/quoting.h"
#include "framework/shell.h"
#include "meta_file.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using TestSupport::ClipSpec;

namespace {

// The control file of the pre-mux: the options line, then the video and the
// audio track line, each naming the source and the track's PID.
QByteArray metaText(const QString &source, const QByteArray &audioCodec, bool cbr, const QByteArray &lineEnd) {
    const QByteArray path = source.toUtf8();
    QByteArray text = cbr ? "MUXOPT --no-pcr-on-video-pid --new-audio-pes --cbr  --bitrate=8000.000 --vbv-len=500"
                          : "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr  --vbv-len=500";
    text += lineEnd;
    text += "V_MPEG4/ISO/AVC, \"" + path + "\", fps=25, insertSEI, contSPS, ar=As source, track=4113" + lineEnd;
    text += audioCodec + ", \"" + path + "\", track=4352" + lineEnd;
    return text;
}

// Parses the CRLF form with a path that holds a blank and a comma, then checks options, codec,
// source, kind, track number and items. A carriage return left on a line would show up in the last
// option, "--vbv-len=500".
TEST(TsMuxerMeta, ReadsTheControlFileAsThePreMuxWritesIt) {
    std::string error;
    const auto meta = TsMuxer::parseMeta(metaText(QStringLiteral("/a b/c, d.m2ts"), "A_AC3", false, "\r\n").toStdString(), error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(meta->muxOptions, (std::vector<std::string>{"--no-pcr-on-video-pid", "--new-audio-pes", "--vbr", "--vbv-len=500"}));
    ASSERT_EQ(meta->tracks.size(), 2u);
    const TsMuxer::Track &video = meta->tracks[0];
    EXPECT_EQ(video.codec, "V_MPEG4/ISO/AVC");
    EXPECT_EQ(video.source, "/a b/c, d.m2ts");  // a comma inside the quotes stays in the path
    EXPECT_EQ(video.kind(), 'v');
    EXPECT_EQ(video.trackId(), 4113);
    // Items keep the order of the line and leave out the codec and the source. A word without "="
    // gets an empty value, and the blank inside "As source" belongs to the value.
    const std::vector<std::pair<std::string, std::string>> items{
        {"fps", "25"}, {"insertSEI", ""}, {"contSPS", ""}, {"ar", "As source"}, {"track", "4113"}};
    EXPECT_EQ(video.items, items);
    EXPECT_EQ(meta->tracks[1].kind(), 'a');
    EXPECT_EQ(meta->tracks[1].trackId(), 4352);

    EXPECT_FALSE(TsMuxer::parseMeta("MUXOPT --vbr\n", error));
    EXPECT_FALSE(TsMuxer::parseMeta("MUXOPT --vbr\nV_MPEG-2, /unquoted/path.ts, track=4113\n", error));
}

// The control file asks for A_AC3 while the source holds pcm_s16le, so the plan has to copy the
// video and encode the audio to ac3, with both output streams getting the PID they had in the
// source.
TEST(TsMuxerMeta, PlansACopyKeepingThePids) {
    std::string error;
    const auto meta = TsMuxer::parseMeta(metaText(QStringLiteral("/s.m2ts"), "A_AC3", false, "\n").toStdString(), error);
    ASSERT_TRUE(meta);
    const std::map<std::string, std::vector<TsMuxer::SourceStream>> streams{
        {"/s.m2ts", {{0, 4113, "video", "h264"}, {1, 4352, "audio", "pcm_s16le"}}}};
    // The name of the final file ends in .M2TS, in capitals, while the file written to has no
    // extension. The expected -mpegts_m2ts_mode 1 therefore has to come from the final name,
    // whatever its case.
    const TsMuxer::Plan plan = TsMuxer::planMux(*meta, streams, "/d/clip.M2TS", "/d/partial");
    ASSERT_TRUE(plan.error.empty());
    // Compares the last 17 arguments, from the first -map to the output, and leaves those before
    // them open. "-c copy" covers both streams and "-c:1 ac3" then overrides it for output stream
    // 1; -streamid takes output index and PID.
    const std::vector<std::string> tail(plan.args.end() - 17, plan.args.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"-map", "0:0", "-map", "0:1", "-c", "copy", "-streamid", "0:4113", "-c:1", "ac3",
                                              "-streamid", "1:4352", "-f", "mpegts", "-mpegts_m2ts_mode", "1", "/d/partial"}))
        << plan.args.size();
}

TEST(TsMuxerMeta, ASourceWithoutPidsGivesItsTracksByKind) {
    // mediainfo numbers a Matroska file's tracks 1 and 2; ffprobe gives them no PID.
    std::string error;
    const auto meta = TsMuxer::parseMeta("MUXOPT --vbr\n"
                                         "V_MPEG4/ISO/AVC, \"/s.mkv\", fps=25, track=1\n"
                                         "A_AC3, \"/s.mkv\", track=2\n",
                                         error);
    ASSERT_TRUE(meta) << error;
    // A PID of -1 means the source gave none. Track numbers 1 and 2 then match nothing, and the
    // plan has to fall back to the stream of the line's kind.
    const std::map<std::string, std::vector<TsMuxer::SourceStream>> streams{
        {"/s.mkv", {{0, -1, "video", "h264"}, {1, -1, "audio", "ac3"}}}};
    const TsMuxer::Plan plan = TsMuxer::planMux(*meta, streams, "/d/clip.ts", "/d/partial");
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    // Nine arguments here: without source PIDs no -streamid is expected, an ac3 source under an
    // A_AC3 line is copied, and a .ts name brings no M2TS mode.
    const std::vector<std::string> tail(plan.args.end() - 9, plan.args.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"-map", "0:0", "-map", "0:1", "-c", "copy", "-f", "mpegts", "/d/partial"}));

    // A PID that the source does have still picks exactly that stream.
    const std::map<std::string, std::vector<TsMuxer::SourceStream>> withPids{
        {"/s.mkv", {{0, 1, "video", "h264"}, {1, 7, "audio", "ac3"}, {2, 2, "audio", "ac3"}}}};
    // Track 2 has to pick the stream at index 2, whose PID is 2, and not index 1, which is the
    // first audio stream but has PID 7.
    const TsMuxer::Plan byPid = TsMuxer::planMux(*meta, withPids, "/d/clip.ts", "/d/partial");
    ASSERT_TRUE(byPid.error.empty()) << byPid.error;
    EXPECT_NE(std::find(byPid.args.begin(), byPid.args.end(), "0:2"), byPid.args.end());
    EXPECT_EQ(std::find(byPid.args.begin(), byPid.args.end(), "0:1"), byPid.args.end());
}

// Runs the program through a shell in a temporary home. A test makes a clip, writes a control file
// that names it, calls run and then examines the result with expectTracks, the log or
// folderEntries.
class TsMuxerRun : public TestSupport::TempHomeTest {
protected:
    static QString tsMuxeR() { return Framework::ShellPath(TestSupport::binDir() + QStringLiteral("/tsMuxeR")); }

    // Runs tsMuxeR the way the pre-mux does: its path, the quoted control file
    // and the quoted output.
    static int run(const QString &meta, const QString &output, QString *log) {
        int code = -1;
        *log = Framework::Shell::Run(tsMuxeR() + QLatin1Char(' ') + Framework::QuoteForShell(meta) + QLatin1Char(' ') +
                                         Framework::QuoteForShell(output),
                                     &code);
        return code;
    }

    static QString m2tsSource(const QString &audioCodec, int audioStreams = 1) {
        ClipSpec spec;
        spec.container = QStringLiteral("m2ts");
        spec.audioCodec = audioCodec;
        spec.audioStreams = audioStreams;
        spec.name = QStringLiteral("premux");
        return TestSupport::makeClip(spec);
    }

    // An empty audioCodec means that the video must be the one stream. The function returns void
    // because gtest's ASSERT macros need that; such a failure leaves this helper, but the calling
    // test goes on.
    static void expectTracks(const QString &path, const QString &audioCodec) {
        const TestSupport::ProbeInfo info = TestSupport::probe(path);
        ASSERT_TRUE(info.ok) << path.toStdString();
        EXPECT_EQ(info.formatName, QStringLiteral("mpegts"));
        ASSERT_EQ(info.streams.size(), audioCodec.isEmpty() ? 1 : 2);
        EXPECT_EQ(info.streams[0].codec, QStringLiteral("h264"));
        EXPECT_EQ(info.streams[0].id, 4113);
        if (!audioCodec.isEmpty()) {
            EXPECT_EQ(info.streams[1].codec, audioCodec);
            EXPECT_EQ(info.streams[1].id, 4352);
        }
        EXPECT_NEAR(info.duration, 2.0, 0.1);
    }

    // Nothing but the named files in the folder: no partial output left.
    static QStringList folderEntries(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// The first half muxes into a folder whose name is full of shell characters, the second feeds the
// result to ffmpeg with maps by stream ID. Those maps find nothing unless the PIDs 4113 and 4352
// survived the mux.
TEST_F(TsMuxerRun, H264AndAc3KeepTheirPidsForTheFollowingMaps) {
    const QString source = m2tsSource(QString());  // AC-3, the clip maker's audio for M2TS
    ASSERT_FALSE(source.isEmpty());
    // The blank, the double quotes, the dollar sign and the backquotes would each be acted on by a
    // shell, so the run succeeds only if both paths arrive quoted.
    const QString folder = home().path(QStringLiteral("sortie \"$x\" `y`/"));
    const QString meta = TestSupport::writeFile(folder + QStringLiteral("clip.mp4.meta"), metaText(source, "A_AC3", false, "\r\n"));
    const QString ts = folder + QStringLiteral("clip.mp4.ts");
    QString log;
    ASSERT_EQ(run(meta, ts, &log), 0) << log.toStdString();
    expectTracks(ts, QStringLiteral("ac3"));
    EXPECT_TRUE(log.contains(QStringLiteral("insertSEI"))) << log.toStdString();  // named as ignored
    EXPECT_EQ(folderEntries(folder), (QStringList{QStringLiteral("clip.mp4.meta"), QStringLiteral("clip.mp4.ts")}));

    // The conversion that follows names the streams by the source's IDs.
    const QString out = folder + QStringLiteral("clip.mp4");
    int code = -1;
    // The # of "0:#4113" stands inside a word, where a shell does not take it as the start of a
    // comment, so the maps need no quotes.
    log = Framework::Shell::Run(Framework::ShellPath(TestSupport::binDir() + QStringLiteral("/ffmpeg")) +
                                    QStringLiteral(" -y -i ") + Framework::QuoteForShell(ts) +
                                    QStringLiteral(" -map 0:#4113 -map 0:#4352 -c:v libx264 -preset ultrafast -c:a aac ") +
                                    Framework::QuoteForShell(out),
                                &code);
    ASSERT_EQ(code, 0) << log.toStdString();
    const TestSupport::ProbeInfo info = TestSupport::probe(out);
    EXPECT_EQ(info.count(QStringLiteral("video")), 1);
    EXPECT_EQ(info.count(QStringLiteral("audio")), 1);
}

// The A_MP3 line meets an mp2 source, and the audio has to come out as mp2, not as a new MP3
// encode. The control file also uses the constant bitrate options.
TEST_F(TsMuxerRun, H264AndMp2IntoM2tsFraming) {
    const QString source = m2tsSource(QStringLiteral("mp2"));
    ASSERT_FALSE(source.isEmpty());
    const QString folder = home().path(QStringLiteral("out/"));
    const QString meta = TestSupport::writeFile(folder + QStringLiteral("clip.meta"), metaText(source, "A_MP3", true, "\n"));
    const QString m2ts = folder + QStringLiteral("clip.m2ts");
    QString log;
    ASSERT_EQ(run(meta, m2ts, &log), 0) << log.toStdString();
    expectTracks(m2ts, QStringLiteral("mp2"));
    // 192-byte packets: a 4-byte time code before each sync byte.
    QFile f(m2ts);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // 400 bytes hold two whole packets of 192. Sync bytes are due at 4 and at 192 + 4 = 196.
    const QByteArray head = f.read(400);
    EXPECT_EQ(f.size() % 192, 0);
    EXPECT_EQ(head.at(4), 0x47);
    EXPECT_EQ(head.at(196), 0x47);
}

TEST_F(TsMuxerRun, AudioATransportStreamCannotCarryBecomesAc3) {
    ClipSpec spec;
    spec.container = QStringLiteral("mkv");
    spec.audioCodec = QStringLiteral("pcm_s16le");
    spec.name = QStringLiteral("premux");
    const QString source = TestSupport::makeClip(spec);
    ASSERT_FALSE(source.isEmpty());
    // A source without PIDs: the lines name no track.
    const QByteArray text = "MUXOPT --vbr\nV_MPEG4/ISO/AVC, \"" + source.toUtf8() + "\"\nA_AC3, \"" + source.toUtf8() + "\"\n";
    const QString meta = TestSupport::writeFile(home().path(QStringLiteral("out/pcm.meta")), text);
    const QString ts = home().path(QStringLiteral("out/pcm.ts"));
    QString log;
    ASSERT_EQ(run(meta, ts, &log), 0) << log.toStdString();
    const TestSupport::ProbeInfo info = TestSupport::probe(ts);
    ASSERT_EQ(info.streams.size(), 2);
    EXPECT_EQ(info.streams[0].codec, QStringLiteral("h264"));
    EXPECT_EQ(info.streams[1].codec, QStringLiteral("ac3"));
}

// The control file still asks for audio track 4352, which the clip lacks. That is no failure: the
// exit code is 0, the video is written and the log names the missing track.
TEST_F(TsMuxerRun, ASourceWithoutAudioGivesTheVideoAlone) {
    const QString source = m2tsSource(QString(), 0);
    ASSERT_FALSE(source.isEmpty());
    const QString meta = TestSupport::writeFile(home().path(QStringLiteral("out/v.meta")), metaText(source, "A_AC3", false, "\n"));
    const QString ts = home().path(QStringLiteral("out/v.ts"));
    QString log;
    ASSERT_EQ(run(meta, ts, &log), 0) << log.toStdString();
    expectTracks(ts, QString());
    EXPECT_TRUE(log.contains(QStringLiteral("4352"))) << log.toStdString();
}

// Each run aims at the same clip.ts, so the one folder listing at the end covers them all: neither
// that file nor a partial one may be there.
TEST_F(TsMuxerRun, FailuresExitNonZeroAndLeaveNoOutput) {
    const QString folder = home().path(QStringLiteral("out/"));
    const QString ts = folder + QStringLiteral("clip.ts");
    QString log;

    // The source named by the control file does not exist.
    const QString missing = TestSupport::writeFile(
        folder + QStringLiteral("missing.meta"), metaText(folder + QStringLiteral("nowhere.m2ts"), "A_AC3", false, "\n"));
    EXPECT_NE(run(missing, ts, &log), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("nowhere.m2ts"))) << log.toStdString();

    // No control file, or one without tracks.
    EXPECT_NE(run(folder + QStringLiteral("absent.meta"), ts, &log), 0);
    const QString empty = TestSupport::writeFile(folder + QStringLiteral("empty.meta"), "MUXOPT --vbr\n");
    EXPECT_NE(run(empty, ts, &log), 0);

    // A source that is no media file.
    const QString junk = TestSupport::writeFile(folder + QStringLiteral("junk.m2ts"), QByteArray(4096, 'x'));
    const QString bad = TestSupport::writeFile(folder + QStringLiteral("bad.meta"), metaText(junk, "A_AC3", false, "\n"));
    EXPECT_NE(run(bad, ts, &log), 0);

    // ffmpeg fails after writing part of the output: the part goes.
    const QString source = m2tsSource(QString());
    const QString good = TestSupport::writeFile(folder + QStringLiteral("good.meta"), metaText(source, "A_AC3", false, "\n"));
    // The script's loop leaves the last argument, the output path, in $last. If that begins with
    // "-" the script ends without writing; otherwise it writes a few bytes there and fails with 1.
    const QString fake = TestSupport::writeFile(home().path(QStringLiteral("fake/ffmpeg")),
                                                "#!/bin/sh\nfor last; do :; done\ncase \"$last\" in -*) exit 1 ;; esac\nprintf partial > \"$last\"\nexit 1\n");
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    int code = -1;
    log = Framework::Shell::Run(QStringLiteral("VANTRELO_FFMPEG=") + Framework::QuoteForShell(fake) + QLatin1Char(' ') +
                                    tsMuxeR() + QLatin1Char(' ') + Framework::QuoteForShell(good) + QLatin1Char(' ') +
                                    Framework::QuoteForShell(ts),
                                &code);
    EXPECT_NE(code, 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("rien n'est écrit"))) << log.toStdString();

    // The list holds just what the test wrote itself: no clip.ts, no partial file, and no
    // absent.meta, which was never created.
    EXPECT_EQ(folderEntries(folder), (QStringList{QStringLiteral("bad.meta"), QStringLiteral("empty.meta"),
                                                  QStringLiteral("good.meta"), QStringLiteral("junk.m2ts"),
                                                  QStringLiteral("missing.meta")}));
}

} // namespace
