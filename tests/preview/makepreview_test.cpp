// The row preview material: the commands for each kind of preview, and real
// previews made from generated clips.

#include "support/clips.h"
#include "support/dialogs.h"
#include "support/temphome.h"

#include "core/prefs.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "preview/makepreview.h"
#include "preview/previewfolder.h"
#include "qtkit/movie.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

using TestSupport::ClipSpec;

namespace {

class PreviewTest : public TestSupport::TempHomeTest {
protected:
    void setPrefs(int type, const char *generate = "False") {
        ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("type_preview"), QString::number(type)},
                                          {QStringLiteral("quality_preview"), QStringLiteral("28")},
                                          {QStringLiteral("generate_preview"), QString::fromLatin1(generate)}}));
    }
    QString rowFolder(const QString &guid) { return Module1::Get_PreviewFolder() + QLatin1Char('/') + guid; }
    QString traceText() {
        QFile f(Module1::TracePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

// The exact command lines of each kind: stills are seeked before the input
// and kept inside the source; clips are cut at the shorter of the two
// lengths; every encode converts to 4:2:0.
TEST(PreviewCommands, EachKindBuildsItsCommands) {
    const QString F = QStringLiteral("/bin/ffmpeg");
    const QString S = QStringLiteral("/films/a \"b\" $c.mov");
    const QString P = QStringLiteral("/tmp/V/G");
    const QString qS = Framework::QuoteForShell(S);
    const QString O = Framework::QuoteForShell(P + QStringLiteral("/G.mov"));
    auto still = [&](int seek, int k) {
        return F + QStringLiteral(" -y  -ss %1 -i ").arg(seek) + qS + QStringLiteral(" -vframes 1 -f image2 -update 1 ") +
               Framework::QuoteForShell(P + QStringLiteral("/thumb00%1.jpeg").arg(k));
    };
    // Every kind keeps within the sides the movie layer opens.
    const QString fit = QStringLiteral("-vf \"scale='min(iw,8192)':'min(ih,8192)':force_original_aspect_ratio=decrease:"
                                       "force_divisible_by=2\"");
    const QString assemble = F + QStringLiteral(" -y -i ") + Framework::QuoteForShell(P + QStringLiteral("/thumb%03d.jpeg")) +
                             QStringLiteral(" -c:v libx264 -preset ultrafast -profile:v main -level 3.1 -pix_fmt yuv420p "
                                            "-an -x264opts crf=21 ") +
                             fit + QStringLiteral(" -f mov ") + O;
    auto clip = [&](int length) {
        return F + QStringLiteral(" -t %1 -y -i ").arg(length) + qS +
               QStringLiteral(" -preset ultrafast -c:v libx264 -profile:v main -level 3.1 -pix_fmt yuv420p ") + fit +
               QStringLiteral(" -c:a pcm_s16le -x264opts crf=28 ") + O;
    };
    struct Case {
        int type;
        qint64 duration;
        QStringList stills;
        QString movie;
    };
    const Case cases[] = {
        {0, 100, {still(50, 1)}, assemble},
        {1, 100, {still(5, 1), still(95, 2)}, assemble},
        {2, 100, {still(5, 1), still(50, 2), still(95, 3)}, assemble},
        // 0.95 of 10 s rounds to the very end: the still stays one second inside.
        {2, 10, {still(1, 1), still(5, 2), still(9, 3)}, assemble},
        {3, 100, {}, clip(5)},
        {5, 12, {}, clip(12)},
        {7, 1000, {}, clip(90)},
        // An unknown duration keeps the length asked for.
        {4, 0, {}, clip(10)},
        {8, 100, {},
         F + QStringLiteral(" -y -i ") + qS +
             QStringLiteral(" -preset ultrafast -c:v libx264 -profile:v main -level 3.1 -pix_fmt yuv420p ") + fit +
             QStringLiteral(" -c:a pcm_s16le -x264opts crf=28 ") + O},
        {9, 100, {}, QString()},
    };
    for (const Case &c : cases) {
        const Module1::PreviewCommands got =
            Module1::PreviewCommandLines(F, S, P, QStringLiteral("G"), c.duration, c.type, 28);
        EXPECT_EQ(got.stills, c.stills) << c.type << " " << c.duration;
        EXPECT_EQ(got.movie, c.movie) << c.type << " " << c.duration;
    }
    // A "%" in the folder stays a "%" for the image sequence.
    EXPECT_TRUE(Module1::PreviewCommandLines(F, S, QStringLiteral("/tmp/100%"), QStringLiteral("G"), 10, 0, 0)
                    .movie.contains(QStringLiteral("/tmp/100%%/thumb%03d.jpeg")));
}

// Real previews of each family from a 4:2:2 source (which the main profile
// refuses without the conversion to 4:2:0): the movie opens, and a preview
// of fewer stills leaves no still of the one before.
TEST_F(PreviewTest, EachFamilyMakesAMovieThatOpens) {
    ClipSpec spec;
    spec.duration = 3;
    spec.container = QStringLiteral("mov");
    spec.videoCodec = QStringLiteral("prores_ks");
    spec.extraVideoFilter = QStringLiteral("format=yuv422p10le");
    const QString source = TestSupport::makeClip(spec);
    ASSERT_FALSE(source.isEmpty());
    const QString guid = QStringLiteral("11111111-2222-3333-4444-555555555555");
    struct Case {
        int type;
        QStringList stills;
        double duration;
    };
    const Case cases[] = {
        {2, {"thumb001.jpeg", "thumb002.jpeg", "thumb003.jpeg"}, 0},
        {1, {"thumb001.jpeg", "thumb002.jpeg"}, 0},
        {3, {"thumb001.jpeg", "thumb002.jpeg"}, 3.0},
        {8, {"thumb001.jpeg", "thumb002.jpeg"}, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        setPrefs(c.type);
        // The duration is asked of mediainfo when 0 is given.
        ASSERT_TRUE(Module1::Make_Preview(source, guid, 0));
        const QString movie = rowFolder(guid) + QLatin1Char('/') + guid + QStringLiteral(".mov");
        const TestSupport::ProbeInfo info = TestSupport::probe(movie);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
        if (c.duration > 0) {
            EXPECT_NEAR(info.duration, c.duration, 0.2);
        }
        EXPECT_EQ(QDir(rowFolder(guid)).entryList({QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name), c.stills);
    }
}

// A source wider than the movie layer opens (8320 pixels): the stills, a
// clip and the whole file each give a preview scaled to fit, which opens.
TEST_F(PreviewTest, ASourceWiderThanTheLayerOpensGivesAFittedPreview) {
    ClipSpec spec;
    spec.width = 8320;
    spec.height = 128;
    spec.duration = 1;
    spec.audioStreams = 0;
    spec.name = QStringLiteral("panorama");
    const QString source = TestSupport::makeClip(spec);
    ASSERT_FALSE(source.isEmpty());
    EXPECT_FALSE(QtKit::Movie::openAsMovie(source) && QtKit::Movie::openAsMovie(source)->isValid());
    const QString guid = QStringLiteral("CCCCCCCC-2222-3333-4444-555555555555");
    for (int type : {0, 3, 8}) {
        SCOPED_TRACE(type);
        setPrefs(type);
        ASSERT_TRUE(Module1::Make_Preview(source, guid, 1));
        const auto movie =
            QtKit::Movie::openAsMovie(rowFolder(guid) + QLatin1Char('/') + guid + QStringLiteral(".mov"));
        ASSERT_TRUE(movie && movie->isValid());
        EXPECT_EQ(movie->width(), 8192);
        EXPECT_EQ(movie->height(), 126);
    }
}

// A failed preview counts as not made and leaves no half-written movie: the
// row keeps the one it had, or none; with no preview folder the preview is
// skipped with a line.
TEST_F(PreviewTest, FailuresAreReportedAndLeaveNothing) {
    setPrefs(3);
    const QString guid = QStringLiteral("AAAAAAAA-2222-3333-4444-555555555555");
    const QString noise = TestSupport::writeFile(home().path(QStringLiteral("bruit.mov")), QByteArray(4096, 'x'));
    const QString movie = rowFolder(guid) + QLatin1Char('/') + guid + QStringLiteral(".mov");
    EXPECT_FALSE(Module1::Make_Preview(noise, guid, 5));
    EXPECT_FALSE(QFile::exists(movie));
    EXPECT_TRUE(traceText().contains(QStringLiteral("fichier de preview rapide non créé pour batch ")));

    const QString good = TestSupport::makeClip();
    ASSERT_TRUE(Module1::Make_Preview(good, guid, 2));
    const QByteArray made = TestSupport::readFile(movie);
    const Module1::PreviewResult failed = Module1::Make_Preview(noise, guid, 5, Module1::PreviewRun());
    EXPECT_EQ(failed.kind, Module1::PreviewResult::Failed);
    EXPECT_TRUE(failed.reason.startsWith(QStringLiteral("ffmpeg a échoué (code "))) << failed.reason.toStdString();
    EXPECT_EQ(TestSupport::readFile(movie), made);
    EXPECT_EQ(QDir(rowFolder(guid)).entryList({QStringLiteral("*.mov*")}, QDir::Files | QDir::Hidden), QStringList{guid + QStringLiteral(".mov")});

    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("folder_preview"), QStringLiteral("3")}}));
    EXPECT_FALSE(Module1::Make_Preview(TestSupport::makeClip(), guid, 2));
    EXPECT_TRUE(traceText().contains(QStringLiteral("pas de dossier de preview")));
}

// The import's hook makes a preview only when asked and only for what the
// movie layer cannot play; Ctrl shows the preview folder.
TEST_F(PreviewTest, ThumbnailsHookFollowsThePreferences) {
    const QString source = TestSupport::makeClip();
    const QString guid = QStringLiteral("BBBBBBBB-2222-3333-4444-555555555555");
    const QString movie = rowFolder(guid) + QLatin1Char('/') + guid + QStringLiteral(".mov");
    setPrefs(0, "False");
    Module1::Make_Thumbnails(source, 2, guid, false);
    EXPECT_FALSE(QFile::exists(movie));
    setPrefs(0, "True");
    Module1::Make_Thumbnails(source, 2, guid, true);
    EXPECT_FALSE(QFile::exists(movie));
    Module1::Make_Thumbnails(source, 2, guid, false);
    EXPECT_TRUE(QFile::exists(movie));

    TestSupport::ScriptedDialogs dialogs;
    dialogs.modifiers = Qt::ControlModifier;
    setPrefs(0, "False");
    Module1::Make_Thumbnails(source, 2, guid);
    EXPECT_EQ(dialogs.urls, QStringList({QUrl::fromLocalFile(Module1::Get_PreviewFolder()).toString()}));
}

// A "%" in the preview folder's path is no image pattern: the stills land
// where they should and the movie is made from them.
TEST_F(PreviewTest, PercentInThePreviewFolderIsTakenLiterally) {
    const QString folder = home().path(QStringLiteral("aperçus 100%d%%"));
    QDir().mkpath(folder);
    ASSERT_TRUE(Module1::Write_Prefs({{QStringLiteral("type_preview"), QStringLiteral("1")},
                                      {QStringLiteral("folder_preview"), QStringLiteral("2")},
                                      {QStringLiteral("foldername_preview"), Framework::ShellPath(folder)}}));
    ASSERT_EQ(Module1::Get_PreviewFolder(), folder + QStringLiteral("/Vantrelo"));
    const QString guid = QStringLiteral("CCCCCCCC-2222-3333-4444-555555555555");
    ASSERT_TRUE(Module1::Make_Preview(TestSupport::makeClip(), guid, 2));
    EXPECT_EQ(QDir(rowFolder(guid)).entryList({QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name),
              QStringList({QStringLiteral("thumb001.jpeg"), QStringLiteral("thumb002.jpeg")}));
    const TestSupport::ProbeInfo info = TestSupport::probe(rowFolder(guid) + QLatin1Char('/') + guid + QStringLiteral(".mov"));
    ASSERT_TRUE(info.ok);
    EXPECT_GE(info.frames, 0);
    EXPECT_EQ(info.first(QStringLiteral("video"))->codec, QStringLiteral("h264"));
}

TEST_F(PreviewTest, DeletingStillsTakesFilesOnly) {
    const QString folder = home().path(QStringLiteral("row"));
    QDir().mkpath(folder + QStringLiteral("/x.jpeg"));
    for (const char *name : {"thumb001.jpeg", "clip.JPEG.txt", "keep.jpg", "jpeg"})
        TestSupport::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x");
    Module1::DeleteFilesWithExtension(folder, QStringLiteral("jpeg"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({QStringLiteral("jpeg"), QStringLiteral("keep.jpg"), QStringLiteral("x.jpeg")}));
}
