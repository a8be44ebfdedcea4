// ffmpeg's failures to write its output are read from its own lines only:
// inputs named or tagged with the same words convert and are kept, while a
// real full disk still fails (adapter_guard_test, tsmuxer_hostile_test).

#include "framework/quoting.h"
#include "framework/shell.h"
#include "output_watch.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Most rows watch this path. A failure counts only when the line names this whole path, so the
// rows vary what stands before and after it.
const std::string kOut = "/films/sortie.mp4";
// Holds one of the failure phrases in the middle of the path. A line that starts with this name
// therefore has the phrase at column 7, not at its start.
const std::string kIn = "/films/Error closing file du mariage.mov";

// One text as ffmpeg would print it, and the verdict expected once all of it has been fed. The
// label is more than a message: the loop below picks the watched output by comparing it.
struct WatchCase {
    const char *what;
    std::string text;
    // Strings known to come from the command itself, such as input names, handed to the watch so
    // that it can tell them from ffmpeg's own words. The tag rows leave it empty: there the spaces
    // and the field name before the phrase must be enough.
    Texts echoes;
    bool failed;
};

// The rows come in near pairs. The same trailer message counts for /films/sortie.mp4 but not for
// /films/sortie.mp4.part or /films/autre.mp4. A carriage return ends a progress line just as a
// newline would, yet inside an echoed input name neither of them may start a line that counts. The
// last row is the reverse risk: the echo /films/a.mov is also the start of the output
// /films/a.mov.mp4, and discarding the echo must not hide a real failure.
const WatchCase kWatchCases[] = {
    {"trailer after the progress line", "frame=  50 fps=0.0 q=2.0 size=  64kB time=00:00:02.00\rError writing trailer of " + kOut +
                                            ": No space left on device\n", {kIn}, true},
    {"closing, last line without line end", "Output #0\nError closing file " + kOut + ": No space left on device", {kIn}, true},
    {"the input's name in the banner", "Input #0, mov,mp4, from '" + kIn + "':\n", {kIn}, false},
    {"a message about the input", kIn + ": Invalid data found when processing input\n", {kIn}, false},
    {"another file's trailer", "Error writing trailer of /films/autre.mp4: No space left on device\n", {kIn}, false},
    {"the output's name as a prefix of another", "Error writing trailer of " + kOut + ".part: I/O error\n", {kIn}, false},
    {"a tag holding the words", "  Metadata:\n    title           : Error writing trailer of " + kOut + ": x\n", {}, false},
    {"a tag's second line", "    comment         : a\n                    : Error closing file " + kOut + ": x\n", {}, false},
    {"an input name holding a line break",
     "Input #0, mov, from '/films/a\nError writing trailer of " + kOut + ": No space left on device':\n",
     {"/films/a\nError writing trailer of " + kOut + ": No space left on device"}, false},
    {"an input name holding a carriage return",
     "Input #0, mov, from '/films/a\rError closing file " + kOut + ": x.mov':\n",
     {"/films/a\rError closing file " + kOut + ": x.mov"}, false},
    {"the output's name holding the input's",
     "Input #0, mov, from '/films/a.mov':\nError writing trailer of /films/a.mov.mp4: No space left on device\n",
     {"/films/a.mov"}, true},
};

TEST(OutputWatch, OnlyFfmpegsOwnLinesAboutTheOutputCount) {
    for (const WatchCase &c : kWatchCases) {
        // Tied to the exact label of the last row: if that label is reworded here or in the table
        // alone, the row is watched with kOut and its expected failure no longer shows.
        const std::string output = std::string(c.what) == "the output's name holding the input's" ? "/films/a.mov.mp4" : kOut;
        // Whole, and cut in two at every place: a message split between two reads counts the same.
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            // A new watch for each cut, since the verdict and any half-read line belong to the
            // object and would carry over to the next round.
            LegacyFfmpeg::OutputWatch watch({output}, c.echoes);
            // At cut 0 this piece is empty, and at cut == size() the next one is, so the whole
            // text in a single read and an empty read are covered as well.
            watch.feed(std::string_view(c.text).substr(0, cut));
            watch.feed(std::string_view(c.text).substr(cut));
            // The second row ends without a newline, so its message is complete only once the
            // watch is told that no more text follows.
            watch.finish();
            EXPECT_EQ(watch.outputFailed(), c.failed) << c.what << ", cut at " << cut;
            // One report per row is enough; the remaining cuts of a long text would mostly repeat
            // it.
            if (watch.outputFailed() != c.failed)
                break;
        }
    }
    // Outputs unknown: the phrase at a line's start is enough.
    LegacyFfmpeg::OutputWatch unknown;
    // Built without outputs or echoes, the watch has no name to compare, so x.mp4 counts although
    // nothing declared it.
    unknown.feed("Error closing file x.mp4: No space left on device\n");
    EXPECT_TRUE(unknown.outputFailed());
}

class OutputWatchRun : public TestSupport::TempHomeTest {
protected:
    // Gives the full path of the built tool, already quoted for the shell, so callers append only
    // arguments. A bare "ffmpeg" would be looked up on the PATH instead.
    static QString tool(const QString &name) { return Framework::QuoteForShell(TestSupport::binDir() + QLatin1Char('/') + name); }
    static QString clip(const QString &container) {
        // One second at 160x120 keeps each conversion short; only the container differs between
        // the tests.
        TestSupport::ClipSpec spec;
        spec.duration = 1.0;
        spec.width = 160;
        spec.height = 120;
        spec.container = container;
        spec.name = QStringLiteral("watch");
        return TestSupport::makeClip(spec);
    }
};

// Sources named, or titled, with ffmpeg's failure phrases convert and keep their output.
TEST_F(OutputWatchRun, SourcesNamedOrTaggedWithTheFailurePhrasesConvert) {
    const QString folder = home().path(QStringLiteral("films/"));
    const QString out = folder + QStringLiteral("sortie.mp4");
    const QString named = TestSupport::copyClipTo(clip(QStringLiteral("mov")), folder + QStringLiteral("Error closing file du mariage.mov"));
    // The slashes inside out split this name into nested directories, so the line break and the
    // phrase sit in a directory name while the end of the failure message is in the file name.
    const QString withBreak = TestSupport::copyClipTo(
        clip(QStringLiteral("mov")), folder + QStringLiteral("a\nError writing trailer of ") + out + QStringLiteral(": No space left on device.mov"));
    // A title that says the output failed, on its first line and on a second one.
    const QString tagged = folder + QStringLiteral("titre.mov");
    const QString title = QStringLiteral("Error writing trailer of ") + out + QStringLiteral(": No space left on device\nError closing file ") +
                          out + QStringLiteral(": No space left on device");
    int code = -1;
    // Prepares the tagged source with the ffmpeg found on the PATH, not with the tool under test.
    // Stream copy leaves the clip as it is and adds only the two-line title.
    Framework::Shell::Run(QStringLiteral("ffmpeg -v error -y -i ") + Framework::QuoteForShell(clip(QStringLiteral("mov"))) +
                              QStringLiteral(" -c copy -metadata title=") + Framework::QuoteForShell(title) + QLatin1Char(' ') +
                              Framework::QuoteForShell(tagged),
                          &code);
    // Without the tagged file the last pass of the loop would fail for a reason unrelated to the
    // title.
    ASSERT_EQ(code, 0);

    for (const QString &source : {named, withBreak, tagged}) {
        // All three passes write the same path. A file left by the pass before would let the probe
        // succeed even if this run wrote nothing.
        QFile::remove(out);
        const QString log = Framework::Shell::Run(tool(QStringLiteral("ffmpeg")) + QStringLiteral(" -y -i ") + Framework::QuoteForShell(source) +
                                                      QStringLiteral(" -c:v mpeg4 -c:a aac ") + Framework::QuoteForShell(out),
                                                  &code);
        EXPECT_EQ(code, 0) << log.toStdString();
        // An exit code of 0 is not enough: the log must also be free of the full-disk message.
        EXPECT_FALSE(log.contains(QStringLiteral("disque plein"))) << log.toStdString();
        EXPECT_EQ(TestSupport::probe(out).count(QStringLiteral("video")), 1) << source.toStdString();
    }
}

TEST_F(OutputWatchRun, TsMuxerMuxesASourceNamedWithTheFailurePhrases) {
    const QString folder = home().path(QStringLiteral("films/"));
    // Here the file name itself starts with the phrase, so it would open a line wherever the name
    // is printed without its folder.
    const QString source =
        TestSupport::copyClipTo(clip(QStringLiteral("m2ts")), folder + QStringLiteral("Error writing trailer of x.m2ts"));
    // A single video track is enough, as the test is about the source's name. The path goes in as
    // UTF-8 between double quotes.
    const QString meta = TestSupport::writeFile(folder + QStringLiteral("x.meta"),
                                                "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr  --vbv-len=500\n"
                                                "V_MPEG4/ISO/AVC, \"" + source.toUtf8() + "\", fps=25, track=4113\n");
    int code = -1;
    const QString out = folder + QStringLiteral("x.ts");
    const QString log = Framework::Shell::Run(tool(QStringLiteral("tsMuxeR")) + QLatin1Char(' ') + Framework::QuoteForShell(meta) +
                                                  QLatin1Char(' ') + Framework::QuoteForShell(out),
                                              &code);
    EXPECT_EQ(code, 0) << log.toStdString();
    EXPECT_EQ(TestSupport::probe(out).count(QStringLiteral("video")), 1) << log.toStdString();
}

} // namespace
