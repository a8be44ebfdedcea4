/*
 * Exercises the code that finds external tools, runs mediainfo and ffmpeg, parses the codec report
 * and rewrites codec arguments. Many tests fill a FakeToolFolder with small scripts, call Module1,
 * then look at the result, the recorded calls and the trace; a few run the real programs. The
 * pieces form a chain: the compresseur preference picks the ffmpeg, its report gives the encoder
 * lists, and find_codec uses such lists to replace encoder names. Several file names are full of
 * shell characters, and a file called pwned turning up would mean that a shell had executed part
 * of one.
 */
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "faketools.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFileInfo>

using TestSupport::TempHomeTest;

namespace {

class ToolLookup : public TempHomeTest {
protected:
    // nullptr stands for no setup file at all. A failing ASSERT_TRUE ends this helper, not the
    // calling test, and needs a function that returns void.
    void setCompresseur(const char *value) {
        if (value)
            ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QString::fromLatin1(value)}}));
        else
            QFile::remove(Module1::PrefsPath());
    }
};

TEST_F(ToolLookup, FfmpegFollowsThePreferenceAndNamesMatchIgnoringCase) {
    CoreTest::FakeToolFolder tools;
    const QString ffmpeg = tools.addScript(QStringLiteral("ffmpeg"), "echo 32\n");
    const QString ffmpeg64 = tools.addScript(QStringLiteral("ffmpeg64"), "echo 64\n");
    // With compresseur at 1, a request for ffmpeg in either case becomes ffmpeg64; 0, 2 or no file
    // keep ffmpeg. A tool that is found comes back in ShellPath form, one that is not as the bare
    // name.
    struct Case {
        const char *name;
        const char *compresseur; // nullptr: no setup file
        QString expected;
    } cases[] = {
        {"FFmpeg", "1", Framework::ShellPath(ffmpeg64)},
        {"ffmpeg", "0", Framework::ShellPath(ffmpeg)},
        {"FFMPEG", "2", Framework::ShellPath(ffmpeg)},
        {"ffmpeg", nullptr, Framework::ShellPath(ffmpeg)},
        // Only "ffmpeg" is redirected; a missing tool is left to the shell's search.
        {"ffmpegdv", "1", QStringLiteral("ffmpegdv")},
        {"ffmpeg64", "0", Framework::ShellPath(ffmpeg64)},
        {"mediainfo", "1", QStringLiteral("mediainfo")},
    };
    for (const Case &c : cases) {
        setCompresseur(c.compresseur);
        EXPECT_EQ(Module1::get_cmd_soft(QString::fromLatin1(c.name)), c.expected) << c.name;
    }
    // The folder's name holds a blank: the tool path still runs as the first word.
    setCompresseur("1");
    EXPECT_TRUE(tools.path().contains(QLatin1Char(' ')));
    EXPECT_EQ(Framework::Shell::Run(Module1::get_cmd_soft(QStringLiteral("ffmpeg"))), QStringLiteral("64\n"));
}

TEST_F(ToolLookup, TheLastMatchingItemWinsAndEachMatchIsTraced) {
    CoreTest::FakeToolFolder tools;
    // The two names differ in case alone, so they are separate files on a case-sensitive file
    // system, and both match tsmuxer. The trace shows TsMuxer taken first and tsMuxeR replacing
    // it.
    const QString upper = tools.addScript(QStringLiteral("TsMuxer"), "true\n");
    const QString lower = tools.addScript(QStringLiteral("tsMuxeR"), "true\n");
    EXPECT_EQ(Module1::get_cmd_soft(QStringLiteral("tsmuxer")), Framework::ShellPath(lower));
    const QStringList traced = CoreTest::traceMessages();
    EXPECT_EQ(traced, (QStringList{Framework::ShellPath(upper) + QStringLiteral(" (get_cmd_soft)"),
                                   Framework::ShellPath(lower) + QStringLiteral(" (get_cmd_soft)")}));
    EXPECT_EQ(Module1::FallbackToolFolder(), QString());
}

TEST_F(ToolLookup, MediainfoExecutableNameFromThePreference) {
    // A value made of digits is added as a suffix: 070700 gives mediainfo_070700. An empty one,
    // the label of the default row and 7a, which has a letter, give the plain name.
    struct Case {
        const char *value;
        const char *expected;
    } cases[] = {
        {"070700", "mediainfo_070700"}, {"", "mediainfo"}, {"Par défaut", "mediainfo"}, {"7a", "mediainfo"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("mediainfo"), QString::fromUtf8(c.value)}}));
        EXPECT_EQ(Module1::Get_mediainfo_EXE(), QString::fromLatin1(c.expected)) << c.value;
    }
    QFile::remove(Module1::PrefsPath());
    EXPECT_EQ(Module1::Get_mediainfo_EXE(), QStringLiteral("mediainfo"));
    // The trace is not emptied between cases, so its first entry still belongs to the 070700 case.
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("get_mediainfo_ex::")).first(),
              QStringLiteral("get_mediainfo_ex::mediainfo_070700"));
}

class Mediainfo : public TempHomeTest {};

TEST_F(Mediainfo, PathsAndTemplatesReachTheProgramUnchanged) {
    CoreTest::FakeToolFolder tools;
    // The fake answers by template: this one prints 2000, while a template it does not know gives
    // empty output, as the odd one below expects.
    tools.addMediainfo({{QStringLiteral("General;%Duration%"), QByteArray("2000\n")}});
    const QString folder = home().path(QStringLiteral("Mes films"));
    // Quotes, backticks, $( ), $HOME, a backslash and a blank must all reach mediainfo as plain
    // characters. If a shell expanded the name, touch would leave a file called pwned.
    const QString hostile = folder + QStringLiteral("/a\"$(touch pwned)`touch pwned`b' $HOME\\.mov");
    TestSupport::writeFile(hostile, "x");
    const QString templ = QStringLiteral("General;%Duration%");

    // Plain path, and the same path already quoted by the caller.
    EXPECT_EQ(Module1::get_mediainfo(hostile, templ), QStringLiteral("2000\n"));
    // A path that is already quoted must not be quoted twice, so the recorded calls have to show
    // the same file for all three requests.
    EXPECT_EQ(Module1::get_mediainfo(Module1::Quote(hostile), templ), QStringLiteral("2000\n"));
    // A template with shell characters is the template mediainfo receives.
    const QString odd = QStringLiteral("General;\"$(touch pwned)\"%Format%`x`");
    EXPECT_EQ(Module1::get_mediainfo(hostile, odd), QString());

    const auto calls = tools.calls();
    ASSERT_EQ(calls.size(), 3);
    for (const auto &call : calls)
        EXPECT_EQ(call.file, hostile);
    EXPECT_EQ(calls[0].templ, templ);
    EXPECT_EQ(calls[2].templ, odd);
    EXPECT_TRUE(CoreTest::pwnedFiles({folder, tools.path()}).isEmpty());

    const QStringList traced = CoreTest::traceMessages(QStringLiteral("get_mediainfo::"));
    ASSERT_GE(traced.size(), 2);
    EXPECT_EQ(traced[0], QStringLiteral("get_mediainfo::") + Framework::ShellPath(tools.path() + QStringLiteral("/mediainfo")) +
                             QStringLiteral(" --Inform=\"General;%Duration%\" ") + Framework::QuoteForShell(hostile));
    // The returned text keeps its newline, but the trace entry reads 2000 without it.
    EXPECT_EQ(traced[1], QStringLiteral("get_mediainfo::2000"));
}

TEST_F(Mediainfo, AMissingConfiguredExecutableFallsBackToTheOldOne) {
    CoreTest::FakeToolFolder tools;
    // The preference 123 asks for mediainfo_123, which is absent; mediainfo_070700 is the one that
    // answers. Its carriage return and newline come back untouched.
    tools.addMediainfo({{QStringLiteral("Video;%Width%"), QByteArray("320\r\n")}}, QStringLiteral("mediainfo_070700"));
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("mediainfo"), QStringLiteral("123")}}));
    EXPECT_EQ(Module1::get_mediainfo(QStringLiteral("/x/y.mov"), QStringLiteral("Video;%Width%")), QStringLiteral("320\r\n"));
    EXPECT_EQ(tools.calls().size(), 1);
}

TEST_F(Mediainfo, RealMediainfoReadsAGeneratedClip) {
    TestSupport::ClipSpec spec;
    spec.duration = 2.0;
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    const QString copy = TestSupport::copyClipTo(clip, home().path(QStringLiteral("un dossier/a\"$(touch pwned)`b'.mov")));
    const QString duration = Module1::get_mediainfo(copy, QStringLiteral("General;%Duration%"));
    EXPECT_TRUE(duration.endsWith(QLatin1Char('\n')));
    // mediainfo gives this duration in milliseconds, so a two-second clip reads about 2000; the
    // margin of 100 leaves room for a last frame more or less.
    EXPECT_NEAR(duration.trimmed().toDouble(), 2000, 100) << duration.toStdString();
    EXPECT_EQ(Module1::get_mediainfo(copy, QStringLiteral("Video;%Width%x%Height%")), QStringLiteral("320x240\n"));
    EXPECT_TRUE(CoreTest::pwnedFiles({QFileInfo(copy).absolutePath()}).isEmpty());
}

// A "-codecs" report as older and newer builds print it.
const QByteArray codecReport =
    "ffmpeg version 5.1 Copyright (c) 2000-2022 the FFmpeg developers\n"
    "Codecs:\n"
    " D..... = Decoding supported\n"
    " .E.... = Encoding supported\n"
    " ..V... = Video codec\n"
    " ..A... = Audio codec\n"
    " -------\n"
    " DEV.LS h264                 H.264 / AVC (encoders: libx264 libx264rgb )\n"
    " .EV.L. libx264              libx264 H.264 / AVC / MPEG-4 AVC\r\n"
    " D.V.L. vp6                  On2 VP6\n"
    " DEVIL. mjpeg                Motion JPEG\n"
    " DEA.L. aac                  AAC (Advanced Audio Coding)\n"
    " D.A.L. mp3float             MP3\n"
    " DEV.L. mpeg4";

TEST(Codecs, EncoderLinesOfTheRequestedKind) {
    // The second and third flags must be E and V: vp6 is left out for want of an E, and no legend
    // line has both. The name is the word after the flags, so the first line gives h264 and not
    // the encoders in its brackets. The carriage return after libx264's line does no harm, and
    // mpeg4 counts although its line has neither description nor newline. The list starts with a
    // blank entry.
    EXPECT_EQ(Module1::ParseCodecs(QString::fromLatin1(codecReport), QStringLiteral("EV")),
              (QStringList{QString(), QStringLiteral("h264"), QStringLiteral("libx264"), QStringLiteral("mjpeg"),
                           QStringLiteral("mpeg4")}));
    // The kind is matched without regard to case; mp3float has an A but no E, so aac is the one
    // name left.
    EXPECT_EQ(Module1::ParseCodecs(QString::fromLatin1(codecReport), QStringLiteral("ea")),
              (QStringList{QString(), QStringLiteral("aac")}));
    EXPECT_EQ(Module1::ParseCodecs(QStringLiteral("sh: 1: ffmpeg64: not found\n"), QStringLiteral("EV")),
              QStringList{QString()});
}

class FfmpegFormats : public TempHomeTest {};

TEST_F(FfmpegFormats, ListsTheChosenBuildsEncodersAndTracesTheRun) {
    CoreTest::FakeToolFolder tools;
    // The quoted EOF keeps the shell from expanding anything in the report. The newline before the
    // closing EOF is needed since the report ends without one.
    tools.addScript(QStringLiteral("ffmpeg"), "cat <<'EOF'\n" + codecReport + "\nEOF\n");
    tools.addScript(QStringLiteral("ffmpeg64"), "printf ' DEV.L. mpeg2video  MPEG-2\\n'\n");
    auto list = Module1::get_ffmpeg_format(QStringLiteral("EV"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 5);
    EXPECT_EQ(CoreTest::traceMessages().first(), QStringLiteral("Debut get_ffmpeg_format(EV)"));
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("ffmpeg = ")),
              QStringList{QStringLiteral("ffmpeg = ") + Framework::ShellPath(tools.path() + QStringLiteral("/ffmpeg"))});
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("result = ")).size(), 1);
    EXPECT_EQ(CoreTest::traceMessages().last(), QStringLiteral("Fin get_ffmpeg_format(EV)"));

    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("1")}}));
    // Changing the preference within one test switches to ffmpeg64, so a report kept from ffmpeg
    // must not be used for it.
    EXPECT_EQ(Module1::get_ffmpeg_format(QStringLiteral("EV")), (QStringList{QString(), QStringLiteral("mpeg2video")}));
}

// A batch asks at every row: the report is read once per program file, and
// again when the file changes.
TEST_F(FfmpegFormats, TheReportIsReadOncePerProgramFile) {
    CoreTest::FakeToolFolder tools;
    const QString runs = tools.path() + QStringLiteral("/runs");
    // Each run adds one line to the runs file, so counting newlines counts runs. The path is
    // quoted because the tool folder's name holds a blank.
    const QByteArray count = "echo run >> " + Framework::QuoteForShell(runs).toUtf8() + "\n";
    tools.addScript(QStringLiteral("ffmpeg"), count + "cat <<'EOF'\n" + codecReport + "\nEOF\n");
    const auto lines = [&] { return CoreTest::readText(runs).count(QLatin1Char('\n')); };
    const auto video = Module1::get_ffmpeg_format(QStringLiteral("EV"));
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(Module1::get_ffmpeg_format(QStringLiteral("EV")), video);
    EXPECT_EQ(Module1::get_ffmpeg_format(QStringLiteral("EA"))->size() > 1, true);
    // Three requests, one run: the second video request and the audio request are answered from
    // the report already read.
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("result = ")).size(), 3); // still traced each time

    // Rewriting the script changes the program file, which must make the kept report stale: the
    // count goes from 1 to 2.
    tools.addScript(QStringLiteral("ffmpeg"), count + "printf ' DEV.L. mpeg2video  MPEG-2\\n'\n");
    EXPECT_EQ(Module1::get_ffmpeg_format(QStringLiteral("EV")), (QStringList{QString(), QStringLiteral("mpeg2video")}));
    EXPECT_EQ(lines(), 2);
    // A run that failed is not kept.
    tools.addScript(QStringLiteral("ffmpeg"), count + "exit 3\n");
    Module1::get_ffmpeg_format(QStringLiteral("EV"));
    Module1::get_ffmpeg_format(QStringLiteral("EV"));
    // Both failing calls ran the script, so 2 becomes 4; had the first failure been kept, the
    // count would have stopped at 3.
    EXPECT_EQ(lines(), 4);
}

TEST_F(FfmpegFormats, AFfmpegThatDiesGivesNoListAndAMissingOneAnEmptyList) {
    CoreTest::FakeToolFolder tools;
    // The whole run dies by a signal (its process group is its own).
    tools.addScript(QStringLiteral("ffmpeg"), "kill -9 0\n");
    // An empty optional is the sign of a run that died, and the closing Fin trace is left out too.
    EXPECT_FALSE(Module1::get_ffmpeg_format(QStringLiteral("EA")).has_value());
    EXPECT_TRUE(CoreTest::traceMessages(QStringLiteral("Fin get_ffmpeg_format")).isEmpty());
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("compresseur"), QStringLiteral("1")}}));
    // ffmpeg64 is absent here, and the result is a list holding just the blank entry, so callers
    // can tell a missing program from a killed one.
    EXPECT_EQ(Module1::get_ffmpeg_format(QStringLiteral("EA")), QStringList{QString()});
}

// Without the adapter beside the executable the system's ffmpeg runs: the trace says so.
TEST_F(FfmpegFormats, NoAdapterBesideTheExecutableIsTraced) {
    CoreTest::FakeToolFolder tools;
    for (const char *name : {"ffmpeg", "ffmpegdv", "FFmpeg64"}) {
        EXPECT_EQ(Module1::get_cmd_soft(QLatin1String(name)), QString::fromLatin1(name));
        const QStringList lines = CoreTest::traceMessages(QStringLiteral("Aucun adaptateur"));
        ASSERT_FALSE(lines.isEmpty()) << name;
        EXPECT_TRUE(lines.last().contains(QStringLiteral("le ffmpeg du système est utilisé"))) << lines.last().toStdString();
    }
    // Neither lookup may add a line: dvdauthor is not an ffmpeg, and the second one finds the
    // script that has just been added.
    const qsizetype before = CoreTest::traceMessages(QStringLiteral("Aucun adaptateur")).size();
    Module1::get_cmd_soft(QStringLiteral("dvdauthor"));
    tools.addScript(QStringLiteral("ffmpeg"), "exit 0\n");
    Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
    EXPECT_EQ(CoreTest::traceMessages(QStringLiteral("Aucun adaptateur")).size(), before);
}

TEST_F(FfmpegFormats, RealFfmpegListsItsEncoders) {
    const auto video = Module1::get_ffmpeg_format(QStringLiteral("EV"));
    const auto audio = Module1::get_ffmpeg_format(QStringLiteral("EA"));
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->first(), QString());
    for (const char *name : {"mpeg4", "mpeg2video", "mjpeg", "dvvideo", "prores"})
        EXPECT_TRUE(video->contains(QString::fromLatin1(name))) << name;
    // The system build names the H.264 codec, the project's adapter its encoder.
    EXPECT_TRUE(video->contains(QStringLiteral("h264")) || video->contains(QStringLiteral("libx264")));
    for (const char *name : {"aac", "mp2", "ac3", "pcm_s16le"})
        EXPECT_TRUE(audio->contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(audio->contains(QStringLiteral("mpeg4")));
}

TEST(FindCodec, SubstitutesMissingEncodersOutsideQuotes) {
    // The lists start with a blank entry like those of get_ffmpeg_format, so this one means that
    // no encoder is present.
    const QStringList none{QString()};
    const QStringList allVideo{QString(), QStringLiteral("libxvid"), QStringLiteral("libx264")};
    const QStringList allAudio{QString(), QStringLiteral("libmp3lame"), QStringLiteral("libfaac")};
    // An absent encoder's name is replaced as text: libx264 inside libx264rgb gives h264rgb, while
    // LIBX264 stays because case counts. A backslashed quote neither opens nor closes a quoted
    // part, so libxvid in the quoted output path is kept, but in the last case libx264 becomes
    // h264 because the text around it is not quoted.
    struct Case {
        const char *arguments;
        bool present;
        const char *expected;
    } cases[] = {
        {"-vcodec libx264 -x264opts crf=20 -acodec libfaac", false,
         "-vcodec h264 -x264opts crf=20 -acodec aac -strict experimental"},
        {"-vcodec libx264rgb -vcodec LIBX264", false, "-vcodec h264rgb -vcodec LIBX264"},
        {"-vcodec libxvid -acodec libmp3lame", false, "-vcodec mpeg4 -acodec mp3"},
        {"-vcodec libxvid -acodec libmp3lame -vcodec libx264 -acodec libfaac", true,
         "-vcodec libxvid -acodec libmp3lame -vcodec libx264 -acodec libfaac"},
        // File names keep their words, escaped quotes included.
        {"-i \"/Films/clip_libx264.mkv\" -vcodec libx264 \"/Sortie/a\\\"libxvid\\\" b.avi\" -vcodec libxvid", false,
         "-i \"/Films/clip_libx264.mkv\" -vcodec h264 \"/Sortie/a\\\"libxvid\\\" b.avi\" -vcodec mpeg4"},
        {"-i /Films/clip\\\"libx264.mkv", false, "-i /Films/clip\\\"h264.mkv"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Module1::find_codec(QString::fromLatin1(c.arguments), c.present ? allAudio : none,
                                      c.present ? allVideo : none),
                  QString::fromLatin1(c.expected))
            << c.arguments;
}

class RealFindCodec : public TempHomeTest {};

TEST_F(RealFindCodec, AdaptedArgumentsConvertAHostileFileAndRunNothing) {
    TestSupport::ClipSpec spec;
    spec.duration = 1.0;
    spec.width = 160;
    spec.height = 120;
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    const QString folder = home().path(QStringLiteral("Vidéos"));
    // The source name contains libx264 and the output name libfaac, both words that find_codec
    // replaces outside quotes. A change inside either name would point ffmpeg at another file.
    const QString source = TestSupport::copyClipTo(clip, folder + QStringLiteral("/a\"$(touch pwned)`b'_libx264.mov"));
    const QString output = folder + QStringLiteral("/sortie $(touch pwned) libfaac.mkv");
    const QString arguments = QStringLiteral("-y -i ") + Module1::Quote(source) +
                              QStringLiteral(" -vcodec libx264 -acodec libfaac ") + Module1::Quote(output);

    const QStringList video = Module1::get_ffmpeg_format(QStringLiteral("EV")).value();
    // Called without lists, find_codec has to learn the encoders itself, so the video check below
    // depends on the real build: libx264 stays if it is listed and becomes h264 otherwise.
    const QString adapted = Module1::find_codec(arguments);
    EXPECT_TRUE(adapted.contains(Module1::Quote(source)));
    EXPECT_TRUE(adapted.contains(Module1::Quote(output)));
    // This holds for an ffmpeg that does not list libfaac; if it did, the word would stay as
    // written.
    EXPECT_TRUE(adapted.contains(QStringLiteral("-acodec aac -strict experimental")));
    EXPECT_TRUE(adapted.contains(video.contains(QStringLiteral("libx264")) ? QStringLiteral("-vcodec libx264")
                                                                           : QStringLiteral("-vcodec h264")));

    // Starting at -1 makes the check below fail if Run leaves the code unset.
    int code = -1;
    const QString log = Framework::Shell::Run(Module1::get_cmd_soft(QStringLiteral("ffmpeg")) + QLatin1Char(' ') + adapted, &code);
    EXPECT_EQ(code, 0) << log.toStdString();
    const TestSupport::ProbeInfo info = TestSupport::probe(output);
    ASSERT_TRUE(info.ok);
    ASSERT_NE(info.first(QStringLiteral("video")), nullptr);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
    EXPECT_EQ(info.first(QStringLiteral("audio"))->codec, QStringLiteral("aac"));
    EXPECT_NEAR(info.duration, 1.0, 0.2);
    EXPECT_TRUE(CoreTest::pwnedFiles({folder}).isEmpty());
}

} // namespace
