// tsMuxeR against odd control files and an unlucky disk: names with double
// quotes, bad track numbers, a number naming a stream of another kind, a byte
// order mark, a NUL byte, an output that is its own source, a disk that fills.

#include "framework/quoting.h"
#include "framework/shell.h"
#include "fulldisk.h"
#include "meta_file.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Writes a control file with a video and an audio track of the same source. The name goes between
// the double quotes without any escaping, so quotes inside it reach the parser as they are. Only
// the video number can be changed; the audio stays at 4352.
QByteArray trackLines(const QByteArray &source, const QByteArray &videoTrack = "4113") {
    return "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr  --vbv-len=500\n"
           "V_MPEG4/ISO/AVC, \"" + source + "\", fps=25, insertSEI, contSPS, ar=As source, track=" + videoTrack + "\n"
           "A_AC3, \"" + source + "\", track=4352\n";
}

// Accepted rows are checked for the name and number read back, refused ones for a part of the
// message. Among the refused numbers, 4294971409 is 2^32 + 4113 and would pass as 4113 if cut to
// 32 bits; 8192 is one more than 13 bits can hold; 0x1011 is 4113 in a form that is not taken. The
// name with a NUL gives its length, 13 + 1 + 11 = 25, because the array would otherwise end at the
// NUL.
TEST(TsMuxerHostileMeta, NamesAndTrackNumbers) {
    struct Case {
        QByteArray text;
        const char *source;  // nullptr: refused
        int videoTrack;
        const char *error;   // part of the refusal
    } cases[] = {
        {trackLines("/films/a\"b.m2ts"), "/films/a\"b.m2ts", 4113, ""},
        {trackLines("/films/\"\"\".m2ts"), "/films/\"\"\".m2ts", 4113, ""},
        {trackLines("/films/a\", track=1, \"b.m2ts"), "/films/a\", track=1, \"b.m2ts", 4113, ""},
        {"\xEF\xBB\xBF" + trackLines("/films/c.m2ts"), "/films/c.m2ts", 4113, ""},
        // mediainfo's "stream-substream" number of a program stream's private audio.
        {trackLines("/films/c.mpg", "189-128"), "/films/c.mpg", 128, ""},
        {trackLines("/films/c.m2ts", "4294971409"), nullptr, 0, "numéro de piste invalide : 4294971409"},
        {trackLines("/films/c.m2ts", "8192"), nullptr, 0, "numéro de piste invalide"},
        {trackLines("/films/c.m2ts", "-5"), nullptr, 0, "numéro de piste invalide"},
        {trackLines("/films/c.m2ts", "0x1011"), nullptr, 0, "numéro de piste invalide"},
        {trackLines("/films/c.m2ts", "12a"), nullptr, 0, "numéro de piste invalide"},
        {trackLines(QByteArray("/films/c.m2ts\0/etc/passwd", 25)), nullptr, 0, "caractère nul"},
        {"V_MPEG-2, \"/films/c.m2ts, track=4113\n", nullptr, 0, "illisible"},
        {"V_MPEG-2, \"/films/c.m2ts\" track=4113\n", nullptr, 0, "illisible"},
    };
    for (const Case &c : cases) {
        std::string error;
        // toStdString keeps the length, so a NUL in the middle of the text reaches the parser.
        const auto meta = TsMuxer::parseMeta(c.text.toStdString(), error);
        if (!c.source) {
            EXPECT_FALSE(meta) << c.text.toStdString();
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A refused row has no tracks to look at; going on would read through an empty result.
            continue;
        }
        ASSERT_TRUE(meta) << error << " " << c.text.toStdString();
        // Stops before the indexing below. It also shows that a name holding ", track=1, " was not
        // split into further tracks.
        ASSERT_EQ(meta->tracks.size(), 2u);
        EXPECT_EQ(meta->tracks[0].source, c.source);
        // For "189-128" it is the part after the dash, 128.
        EXPECT_EQ(meta->tracks[0].trackId(), c.videoTrack);
    }
}

// 4352 is a valid number, so parsing succeeds. The refusal can come only from the plan, which
// knows what each stream of the source holds.
TEST(TsMuxerHostileMeta, ANumberNamingAStreamOfAnotherKindIsRefused) {
    std::string error;
    const auto meta = TsMuxer::parseMeta(trackLines("/s.m2ts", "4352").toStdString(), error);
    ASSERT_TRUE(meta);
    const std::map<std::string, std::vector<TsMuxer::SourceStream>> streams{
        {"/s.m2ts", {{0, 4113, "video", "h264"}, {1, 4352, "audio", "ac3"}}}};
    // Both tracks ask for 4352, which the table above lists as audio, while the first one is
    // declared as H.264 video.
    const TsMuxer::Plan plan = TsMuxer::planMux(*meta, streams, "/d/o.ts", "/d/p");
    EXPECT_NE(plan.error.find("4352"), std::string::npos) << plan.error;
    EXPECT_NE(plan.error.find("audio"), std::string::npos) << plan.error;
}

class TsMuxerHostileRun : public TestSupport::TempHomeTest {
protected:
    static QString tsMuxeR() { return Framework::ShellPath(TestSupport::binDir() + QStringLiteral("/tsMuxeR")); }
    // Quotes both paths for the shell, so the tests pass plain paths, even ones with spaces or
    // quotes.
    static QString command(const QString &meta, const QString &out) {
        return tsMuxeR() + QLatin1Char(' ') + Framework::QuoteForShell(meta) + QLatin1Char(' ') + Framework::QuoteForShell(out);
    }
    // The transport stream carries the video 4113 and the audio 4352 that trackLines() names by
    // default.
    static QString source() {
        TestSupport::ClipSpec spec;
        spec.container = QStringLiteral("m2ts");
        spec.name = QStringLiteral("premux");
        return TestSupport::makeClip(spec);
    }
};

// Every name that converts also pre-muxes, double quotes included.
TEST_F(TsMuxerHostileRun, ASourceNamedWithQuotesIsMuxed) {
    const QString folder = home().path(QStringLiteral("films/"));
    // The name goes through two readers with different rules: the shell, which would run $(touch
    // pwned) if it were not quoted, and the control file, where the quotes are part of the name.
    const QString named = TestSupport::copyClipTo(source(), folder + QStringLiteral("a\"b\"\"c $(touch pwned).m2ts"));
    const QString meta = TestSupport::writeFile(folder + QStringLiteral("x.meta"), trackLines(named.toUtf8()));
    int code = -1;
    const QString log = Framework::Shell::Run(command(meta, folder + QStringLiteral("x.ts")), &code);
    EXPECT_EQ(code, 0) << log.toStdString();
    // Video and audio both have to arrive: a name cut short on one of the two lines would lose
    // that track.
    EXPECT_EQ(TestSupport::probe(folder + QStringLiteral("x.ts")).streams.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("pwned")));
}

TEST_F(TsMuxerHostileRun, AnOutputThatIsItsOwnSourceIsRefused) {
    const QString folder = home().path(QStringLiteral("films/"));
    const QString named = TestSupport::copyClipTo(source(), folder + QStringLiteral("clip.ts"));
    // Read before any run, so that the comparison at the end covers both attempts.
    const QByteArray before = [&] { QFile f(named); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString meta = TestSupport::writeFile(folder + QStringLiteral("clip.meta"), trackLines(named.toUtf8()));
    // A second path to the same file. Comparing the two names as text would not notice it.
    QFile::link(named, folder + QStringLiteral("lien.ts"));
    for (const QString &out : {named, folder + QStringLiteral("lien.ts")}) {
        int code = -1;
        const QString log = Framework::Shell::Run(command(meta, out), &code);
        EXPECT_NE(code, 0) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("source"))) << log.toStdString();
    }
    // Opened anew after the runs: an exit code other than 0 would not show that the source had
    // already been emptied.
    QFile f(named);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// ffmpeg ends with 0 after a failed trailer: the stand-in fails and leaves nothing.
TEST_F(TsMuxerHostileRun, AFullDiskFailsAndLeavesNothing) {
    const QString src = source();
    ASSERT_FALSE(src.isEmpty());
    const QString meta = TestSupport::writeFile(home().path(QStringLiteral("clip.meta")), trackLines(src.toUtf8()));
    // Only the output goes to the small disk. The control file lies outside this folder, so it
    // neither takes up room nor counts as a file left behind.
    const QString folder = home().path(QStringLiteral("plein/"));
    QDir().mkpath(folder);
    // The limit, 49152 bytes, has to stay below the size of the finished mux; with more room the
    // run would succeed and the test would fail.
    const ToolTest::FullDiskRun run = ToolTest::runOnFullDisk(folder, 48 * 1024, command(meta, folder + QStringLiteral("clip.ts")));
    EXPECT_NE(run.code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("rien n'est écrit"))) << run.output.toStdString();
    // The colon sets the success line apart from the refusal "rien n'est écrit", which holds the
    // same word.
    EXPECT_FALSE(run.output.contains(QStringLiteral("écrit : "))) << run.output.toStdString();
    EXPECT_TRUE(run.files.isEmpty()) << run.files.join(QLatin1Char(' ')).toStdString();
}

} // namespace
