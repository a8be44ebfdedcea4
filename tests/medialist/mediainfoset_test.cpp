// One mediainfo run answers every query of an import: the answers read from
// it are byte for byte what each query run alone prints, over the kinds of
// file an import meets.

#include "support/appfixture.h"
#include "support/clips.h"
#include "support/importedrows.h"
#include "support/temphome.h"

#include "core/mediainfoset.h"
#include "core/tools.h"
#include "framework/specialfolders.h"
#include "medialist/addpicture.h"
#include "medialist/thumbnail.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using TestSupport::ClipSpec;
using TestSupport::makeClip;

namespace {

// Holds no expected values of its own: the reference is what get_mediainfo answers for one
// template at a time, so the comparison follows whichever mediainfo is in use.
class MediainfoSetTest : public AppTest {
protected:
    QString folder() {
        const QString path = home().path(QStringLiteral("media"));
        QDir().mkpath(path);
        return path;
    }
    // Every template an import and a refresh ask.
    static QStringList allTemplates() {
        // Starting from ImportQueries() brings a query added to the import into the comparison by
        // itself; the templates appended below are kept by hand and must not repeat one of these,
        // because the answers are stored by template.
        QStringList t = Module1::ImportQueries();
        t << QStringLiteral("General;%Duration_String3%") << QStringLiteral("Video;%Width%")
          << QStringLiteral("Video;%Height%") << QStringLiteral("Video;%Width% x %Height%")
          << QStringLiteral("Video;%AspectRatio_String%") << QStringLiteral("Audio;%Format%")
          << Module1::UprightAspectTemplate();
        return t;
    }
    // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, so the
    // caller's loop goes on to its next case.
    void expectSameAsSeparateRuns(const QString &file) {
        const QStringList templates = allTemplates();
        const QHash<QString, QString> together = Module1::get_mediainfo_set(file, templates);
        // A missing key reads as an empty string in the loop below and would pass for a query that
        // prints nothing, so the count is checked first. It also fails when two templates are
        // equal, since they share one key.
        ASSERT_EQ(together.size(), templates.size());
        for (const QString &t : templates)
            EXPECT_EQ(together.value(t).toStdString(), Module1::get_mediainfo(file, t).toStdString()) << t.toStdString();
    }
};

ClipSpec spec(const char *container, int audio, bool subtitle = false) {
    ClipSpec s;
    s.container = QString::fromLatin1(container);
    s.audioStreams = audio;
    s.subtitle = subtitle;
    return s;
}

} // namespace

TEST_F(MediainfoSetTest, OneRunAnswersAsTheSeparateRunsDo) {
    // Small: mediainfo reads far into a transport stream, whatever its size.
    ClipSpec mts = spec("m2ts", 2);
    mts.width = 640;
    mts.height = 360;
    mts.interlaced = true;
    ClipSpec dv = spec("avi", 1);
    dv.videoCodec = QStringLiteral("dvvideo");
    dv.audioCodec = QStringLiteral("pcm_s16le");
    // The DV encoder takes only the frame sizes of its standard, 720x576 being the PAL one, so the
    // size has to be set along with the codec.
    dv.width = 720;
    dv.height = 576;
    dv.extraOutputOptions = {QStringLiteral("-ar"), QStringLiteral("48000")};
    const QString vob = TestSupport::copyClipTo(makeClip(spec("mpg", 1)), folder() + QStringLiteral("/VTS_01_1.VOB"));
    // Passed through a shell unquoted, this name would run touch and leave a file "x"; taken for a
    // template, its %Format% would be replaced. The two checks after the loop look for that file.
    const QString hostile =
        TestSupport::copyClipTo(makeClip(spec("mov", 1)), folder() + QStringLiteral("/a\"$(touch x)`b; [%Format%].mov"));
    const QString junk = folder() + QStringLiteral("/pas une vidéo.mp4");
    {
        // The block ends the life of the QFile, which flushes and closes it before mediainfo reads
        // the path.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ceci n'est pas une vidéo\n");
    }
    const struct {
        const char *label;
        QString file;
    } cases[] = {
        {"mp4", makeClip(spec("mp4", 1))},
        {"mov", makeClip(spec("mov", 1))},
        {"camcorder mts, two audio streams", makeClip(mts)},
        {"mkv with subtitles and two audio streams", makeClip(spec("mkv", 2, true))},
        {"dv avi", makeClip(dv)},
        {"vob", vob},
        {"audio only", TestSupport::soundOnlyFile(folder())},
        {"video only", makeClip(spec("mov", 0))},
        {"hostile name", hostile},
        {"no media at all", junk},
        {"missing file", folder() + QStringLiteral("/absent.mp4")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.file.isEmpty());
        expectSameAsSeparateRuns(c.file);
    }
    // A relative path is resolved against the working directory, where a touch run by a shell
    // started from here would write; the media folder is looked at as well.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/x")));
}

// A mediainfo that prints nothing, or something that is no report of ours,
// gives every query what it would have printed alone.
TEST_F(MediainfoSetTest, AMediainfoThatPrintsNothingOrNoiseAnswersAlike) {
    const QString clip = makeClip();
    // The last body prints the single byte 0x1e (octal 036), which opens each marker of the
    // combined template, but no number or 0x1f after it: a report that begins like ours and is not
    // one.
    for (const QByteArray &body : {QByteArray("exit 0\n"), QByteArray("echo 'erreur de lecture' >&2\nexit 1\n"),
                                   QByteArray("printf '\\036' \n")}) {
        SCOPED_TRACE(body.toStdString());
        QTemporaryDir tools(QDir::tempPath() + QStringLiteral("/tools-XXXXXX"));
        TestSupport::writeFile(tools.filePath(QStringLiteral("mediainfo")), "#!/bin/sh\n" + body);
        // Without the owner's execute bit the script could not be started, and the case would test
        // a failed launch instead of its output.
        QFile::setPermissions(tools.filePath(QStringLiteral("mediainfo")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Framework::SpecialFolder::OverrideExecutableFolder(tools.path());
        expectSameAsSeparateRuns(clip);
        // Put back before the temporary folder is deleted at the end of this pass, so that later
        // tests do not look for their tools in a folder that is gone. A failure inside the helper
        // still reaches this line.
        Framework::SpecialFolder::OverrideExecutableFolder(TestSupport::binDir());
    }
}

// The report's pieces go back to their templates stream by stream, and a
// report that lost its markers' form is refused rather than misread.
TEST(MediainfoSetSplit, PiecesReturnToTheirTemplates) {
    const QStringList templates{QStringLiteral("Video;%Width%\\n"), QStringLiteral("General;%Format%"),
                                QStringLiteral("Audio;%Format%,"), QStringLiteral("Video;%Height%"),
                                QStringLiteral("no section")};
    QStringList joined;
    const QString text = Module1::CombinedInformText(templates, &joined);
    // "no section" has no semicolon to split a section from its text, so it is left out of the
    // joined list, and four of the five remain.
    ASSERT_EQ(joined.size(), 4);
    // Pieces are grouped by section, and each carries its place in the list counted from 1:
    // %Height% is fourth, so it is marked 4 although it follows piece 1. The literals are cut
    // after \x1e because a digit right behind it would be read as part of the escape.
    EXPECT_EQ(text, QStringLiteral("General;\x1e" "2\x1f%Format%\x1e\x1f\n"
                                   "Video;\x1e" "1\x1f%Width%\\n\x1e" "4\x1f%Height%\x1e\x1f\n"
                                   "Audio;\x1e" "3\x1f%Format%,\x1e\x1f\n"));
    // Two video streams, 320x240 and 640x480, so markers 1 and 4 each come twice.
    const QString report = QStringLiteral("\x1e" "2\x1fMPEG-4\x1e\x1f"
                                          "\x1e" "1\x1f" "320\n\x1e" "4\x1f" "240\x1e\x1f"
                                          "\x1e" "1\x1f" "640\n\x1e" "4\x1f" "480\x1e\x1f"
                                          "\x1e" "3\x1f" "AAC,\x1e\x1f\n");
    const auto answers = Module1::SplitCombinedReport(report, joined);
    ASSERT_TRUE(answers.has_value());
    // The pieces of one template are joined in stream order and one newline closes the answer:
    // "320\n" and "640\n" plus that newline here, "240" and "480" run together for the height.
    EXPECT_EQ(answers->value(templates.at(0)), QStringLiteral("320\n640\n\n"));
    EXPECT_EQ(answers->value(templates.at(1)), QStringLiteral("MPEG-4\n"));
    EXPECT_EQ(answers->value(templates.at(2)), QStringLiteral("AAC,\n"));
    EXPECT_EQ(answers->value(templates.at(3)), QStringLiteral("240480\n"));
    // In turn: no closing marker, a number beyond the four joined templates, a number with a
    // letter in it, and text behind a marker that has no number.
    for (const QString &broken : {QStringLiteral("\x1e" "2\x1fMPEG-4"), QStringLiteral("\x1e" "9\x1fx\x1e\x1f\n"),
                                  QStringLiteral("\x1e" "2x\x1f\x1e\x1f\n"), QStringLiteral("\x1e\x1fjunk\x1e\x1f\n")})
        EXPECT_FALSE(Module1::SplitCombinedReport(broken, joined).has_value()) << broken.toStdString();
}
