// The pre-mux: the control file's text, and real tsMuxeR runs on generated
// AVCHD-like clips (BDAV container, AVC video, AC-3 audio).

#include "engine/premux.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Module1;

// Checks the text that tells tsMuxeR what to mux, then the runs that use it. The first test is
// pure string work: it calls MetaText with a table of values and compares whole strings, so a
// changed blank or option order fails it. The fixture tests go through Make_Meta with real files
// under a temporary home, passing source and destination in shell-escaped form. They then look at
// the returned PreMux, at the folders around the destination and, after a success, at the streams
// in the file produced.
TEST(MetaText, FollowsTheSourcesFormatsRatesAndBitrateMode) {
    const QString src = QStringLiteral("/cam/a b.m2ts");
    const QString vbr = QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr  --vbv-len=500\n");
    const QString cbr = QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes --cbr  --bitrate=8000.000 --vbv-len=500\n");
    // The %1 and %2 are filled per case with the frame rate and the track, so the cases differ
    // only in what MetaText has to work out.
    const QString avc = QStringLiteral("V_MPEG4/ISO/AVC, \"/cam/a b.m2ts\", fps=%1, insertSEI, contSPS, ar=As source, track=%2\n");
    const QString ac3 = QStringLiteral("A_AC3, \"/cam/a b.m2ts\", track=%1\n");
    // Order matters in this aggregate: video ID, audio ID, bitrate mode, frame rate, video format,
    // audio format.
    const MetaValues avchd{QStringLiteral("4113"), QStringLiteral("4352"), QStringLiteral("VBR"),
                           QStringLiteral("29.970"), QStringLiteral("AVC"), QStringLiteral("AC-3")};
    // An fps of 0 keeps the source's rate without its trailing zeros, so 29.970 becomes 29.97 and
    // 25.000 becomes 25. A known index replaces it with the table's own text: 2 gives 25, 4 gives
    // 23.976, 5 gives 29.970. Index 9 falls back to the source's rate. Missing IDs become 4113 and
    // 4352, a missing rate becomes 0, a missing mode gives VBR, and PCM is declared as A_AC3.
    const struct {
        const char *what;
        MetaValues values;
        int fps;
        QString expected;
    } cases[] = {
        {"avchd", avchd, 0, vbr + avc.arg(QStringLiteral("29.97"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
        {"24000/1001", avchd, 4, vbr + avc.arg(QStringLiteral("23.976"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
        {"30000/1001 keeps its zero", avchd, 5, vbr + avc.arg(QStringLiteral("29.970"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
        {"25", avchd, 2, vbr + avc.arg(QStringLiteral("25"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
        {"beyond the table", avchd, 9, vbr + avc.arg(QStringLiteral("29.97"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
        {"cbr", {QStringLiteral("4113"), QStringLiteral("4352"), QStringLiteral("cbr"), QStringLiteral("25.000"), QStringLiteral("AVC"), QStringLiteral("AC-3")}, 0,
         cbr + avc.arg(QStringLiteral("25"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
        {"mpeg-2 and mp3", {QStringLiteral("224"), QStringLiteral("192"), QString(), QStringLiteral("25"), QStringLiteral("mpeg video"), QStringLiteral("MPEG Audio")}, 0,
         vbr + QStringLiteral("V_MPEG-2, \"/cam/a b.m2ts\", fps=25, track=224\nA_MP3, \"/cam/a b.m2ts\", track=192\n")},
        {"no ids, no rate, lpcm", {QString(), QString(), QString(), QString(), QStringLiteral("AVC"), QStringLiteral("PCM")}, 0,
         vbr + avc.arg(QStringLiteral("0"), QStringLiteral("4113")) + ac3.arg(QStringLiteral("4352"))},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case's name
    // tells which one failed.
    for (const auto &c : cases)
        EXPECT_EQ(MetaText(src, c.values, c.fps), c.expected) << c.what;
}

namespace {

class PreMuxTest : public TestSupport::TempHomeTest {
protected:
    // Gives an empty path when no clip could be made, so callers assert on it before use.
    static QString avchdClip() {
        TestSupport::ClipSpec spec;
        spec.container = QStringLiteral("m2ts");
        spec.rate = QStringLiteral("30000/1001");
        spec.duration = 1;
        // Two audio streams are needed for the row's choice to mean something: with one, picking
        // the wrong stream could not show.
        spec.audioStreams = 2;
        spec.name = QStringLiteral("avchd");
        return TestSupport::makeClip(spec);
    }
};

} // namespace

TEST_F(PreMuxTest, RewrapsTheSourceWithTheRowsChosenAudioStream) {
    const QString clip = avchdClip();
    ASSERT_FALSE(clip.isEmpty());
    // A hostile name in a folder with a blank, held as the job list holds it.
    const QString source = TestSupport::copyClipTo(clip, home().path(QStringLiteral("cam dir/a\"$(touch pwned)`b.m2ts")));
    const QString destination = home().path(QStringLiteral("out/new dir/clip.mp4"));
    // With the whole out folder removed, the destination's folder does not exist when Make_Meta
    // starts, so finding the stream there also proves that missing parents get created.
    QDir(home().path(QStringLiteral("out"))).removeRecursively();
    const QString shellDest = Framework::ShellPath(destination);

    // mediainfo lists both audio IDs run together (43524353): the row's choice wins.
    const PreMux pm = Make_Meta(Framework::ShellPath(source), shellDest, 0, 0, 4353);
    // The checks below all depend on the path of a successful run, so a failure ends the test here
    // and prints the reason.
    ASSERT_TRUE(pm.ok) << pm.reason.toStdString();
    // A hidden name of its own beside the destination; the control file is gone.
    const QString stream = Framework::FromShellPath(pm.path);
    // The path comes back in shell form, so it was decoded above before any file call could use
    // it.
    EXPECT_EQ(QFileInfo(stream).absolutePath(), home().path(QStringLiteral("out/new dir")));
    EXPECT_TRUE(QFileInfo(stream).fileName().startsWith(QStringLiteral(".vantrelo.premux-"))) << stream.toStdString();
    EXPECT_TRUE(stream.endsWith(QStringLiteral(".ts")));
    // QDir leaves out dot files unless asked, so without the Hidden flag this list would miss the
    // stream itself. Comparing the whole list also rules out any other file left beside it.
    EXPECT_EQ(QDir(home().path(QStringLiteral("out/new dir"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(stream).fileName()});
    EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder()).entryList({QStringLiteral("*premux*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    const TestSupport::ProbeInfo info = TestSupport::probe(stream);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.count(QStringLiteral("video")), 1);
    // Has to stop the test on failure, because the next line dereferences the first audio stream.
    ASSERT_EQ(info.count(QStringLiteral("audio")), 1);
    // 4353 is the second of the two audio IDs, so a run that simply took the first one would give
    // 4352 here.
    EXPECT_EQ(info.first(QStringLiteral("audio"))->id, 4353);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    // Nothing ran from the name, and no link was left in the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    // A relative touch lands in the working folder of whichever shell ran it, hence one check for
    // each likely place.
    EXPECT_FALSE(QFileInfo::exists(home().path(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(home().path(QStringLiteral("cam dir/pwned"))));
}

// A failed run leaves nothing of its own, and what had the names the side
// files once took (destination + ".ts", ".meta") is never touched.
TEST_F(PreMuxTest, AFailedRunLeavesNothingAndTouchesNoFileOfTheUsers) {
    // 4000 letters x hold no transport stream, whatever the extension says, so tsMuxeR starts but
    // finds nothing to mux.
    const QString source = TestSupport::writeFile(home().path(QStringLiteral("cam/broken.m2ts")), QByteArray(4000, 'x'));
    const QString destination = home().path(QStringLiteral("out/clip.mp4"));
    TestSupport::writeFile(destination + QStringLiteral(".ts"), "another row's source");
    TestSupport::writeFile(destination + QStringLiteral(".meta"), "a note");

    const PreMux pm = Make_Meta(Framework::ShellPath(source), Framework::ShellPath(destination), 0);
    EXPECT_FALSE(pm.ok);
    // A failed tool and a stopped run are reported apart: here ok and stopped are both false.
    EXPECT_FALSE(pm.stopped);
    EXPECT_TRUE(pm.reason.startsWith(QStringLiteral("pré-muxage : tsMuxeR"))) << pm.reason.toStdString();
    EXPECT_EQ(TestSupport::readFile(destination + QStringLiteral(".ts")), QByteArray("another row's source"));
    EXPECT_EQ(TestSupport::readFile(destination + QStringLiteral(".meta")), QByteArray("a note"));
    // The list is sorted by name, so .meta comes before .ts. Hidden files are included so that a
    // leftover stream with a dot name would show up.
    EXPECT_EQ(QDir(home().path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("clip.mp4.meta"), QStringLiteral("clip.mp4.ts")}));
    EXPECT_TRUE(QDir(Framework::SpecialFolder::WorkFolder()).entryList({QStringLiteral("*premux*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}
