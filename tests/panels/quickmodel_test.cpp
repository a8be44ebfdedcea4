// A real conversion from a quick model chosen through the popups, as the user
// makes it: category, then model, then "Convertir".

#include "panelfixture.h"

#include "support/clips.h"
#include "support/dialogs.h"

#include "app/tabpanel.h"
#include "framework/quoting.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using TestSupport::probe;

namespace {

// A generated clip under a holiday name, added as the import makes a row;
// the output folder is returned.
QString addHolidayRow(FileListModel *rows) {
    TestSupport::ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.duration = 1;
    const QString clip = TestSupport::copyClipTo(TestSupport::makeClip(spec),
                                                 QDir::homePath() + QStringLiteral("/Films/Vacances d'été.mov"));
    EXPECT_FALSE(clip.isEmpty());
    const QString out = QDir::homePath() + QStringLiteral("/Sorties");
    QDir().mkpath(out);

    FileListRow row;
    row.SourcePath = Framework::ShellPath(clip);
    row.DestinationPath = Framework::ShellPath(out + QStringLiteral("/Vacances d'été.MPG"));
    const TestSupport::ProbeInfo source = probe(clip);
    row.Info.Guid = row.RowGuid = QStringLiteral("0").repeated(36);
    row.Info.SourceWidth = row.Info.TargetWidth = 160;
    row.Info.SourceHeight = row.Info.TargetHeight = 120;
    row.Info.FrameRate = source.frameRate;
    row.Info.DurationMs = source.duration * 1000;
    row.Info.VideoBitrate = -1;
    row.Info.AudioLastIndex = 0;
    row.Info.SubtitleLastIndex = -1;
    row.Info.SubtitleStream = -1;
    rows->AddRow(row);
    return out;
}

// Presses "Convertir" with the row's destination checked first, and reads
// back the one file written: the very name the row shows.
TestSupport::ProbeInfo convertTheRow(Window1 *w, const QString &out, const QString &name, const QString &format) {
    EXPECT_EQ(w->ListBox1->Rows()->DestinationPath(0), Framework::ShellPath(out + QLatin1Char('/') + name));
    TestSupport::ScriptedDialogs dialogs;
    w->BevelButton1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{name});
    const TestSupport::ProbeInfo made = probe(out + QLatin1Char('/') + name);
    EXPECT_TRUE(made.ok);
    EXPECT_TRUE(made.formatName.contains(format)) << made.formatName.toStdString();
    EXPECT_NEAR(made.duration, 1.0, 0.2);
    return made;
}

} // namespace

TEST_F(PanelTest, AQuickModelChosenThroughThePopupsConverts) {
    const QString out = addHolidayRow(rows());

    choose(w->Categorie, QStringLiteral("Mobile"));
    choose(w->Modele, QStringLiteral("Smartphone 480p compatible (H.264 Baseline MP4)"));
    ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));
    // The preset's "mp4", in the container popup's capitals as the row shows it.
    const TestSupport::ProbeInfo made =
        convertTheRow(w, out, QStringLiteral("Vacances d'été.MP4"), QStringLiteral("mp4"));
    const TestSupport::StreamInfo *video = made.first(QStringLiteral("video"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, QStringLiteral("h264"));
    EXPECT_EQ(video->height, 480);
    const TestSupport::StreamInfo *audio = made.first(QStringLiteral("audio"));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, QStringLiteral("aac"));
}

// The codec row "H.264" chooses MOV and writes H.264 into it.
TEST_F(PanelTest, TheH264RowConvertsIntoMov) {
    const QString out = addHolidayRow(rows());
    choose(w->Codec_video, QStringLiteral("H.264"));
    ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));
    const TestSupport::ProbeInfo made =
        convertTheRow(w, out, QStringLiteral("Vacances d'été.MOV"), QStringLiteral("mov"));
    const TestSupport::StreamInfo *video = made.first(QStringLiteral("video"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, QStringLiteral("h264"));
}

// Back to "Manuel" after a quick model: the popups show the choices that
// "Convertir" takes (the automatic mode's), the container and the row follow
// them, and the file written is the one shown, made as shown.
TEST_F(PanelTest, ManuelAfterAQuickModelShowsWhatConvertirWrites) {
    const QString out = addHolidayRow(rows());
    choose(w->Categorie, QStringLiteral("Internet"));
    choose(w->Modele, QStringLiteral("YouTube 720p (H.264 MP4)"));
    ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));

    choose(w->Categorie, QStringLiteral("Manuel"));
    const QList<QComboBox *> popups = {w->Codec_video, w->Resolution,  w->Bitrate_video, w->Aspect_ratio,
                                       w->Framerate,   w->Codec_audio, w->Sample_rate,   w->Bitrate_audio};
    auto shown = [&popups] {
        QStringList texts;
        for (const QComboBox *p : popups)
            texts << p->currentText();
        return texts;
    };
    const QStringList before = shown();
    EXPECT_EQ(before, (QStringList{"MPEG-4", "VGA", "1000", "Automatique", "Automatique", "AAC", "Automatique", "128"}));
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));

    const TestSupport::ProbeInfo made =
        convertTheRow(w, out, QStringLiteral("Vacances d'été.MOV"), QStringLiteral("mov"));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));
    const TestSupport::StreamInfo *video = made.first(QStringLiteral("video"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, QStringLiteral("mpeg4"));
    EXPECT_EQ(video->width, 640);
    EXPECT_EQ(video->height, 480);
    const TestSupport::StreamInfo *audio = made.first(QStringLiteral("audio"));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, QStringLiteral("aac"));
}

// The H.264 page shows its own container while it is shown; the batch page
// gets its own back, and converts into it. A container chosen on the H.264
// page stays.
TEST_F(PanelTest, TheH264PageLeavesTheBatchContainerAsItFoundIt) {
    const QString out = addHolidayRow(rows());
    choose(w->Codec_video, QStringLiteral("Apple ProRes"));
    ASSERT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));
    auto shell = [&out](const char *name) { return Framework::ShellPath(out + QLatin1Char('/') + QString::fromUtf8(name)); };

    w->TabPanel1->setCurrentIndex(6); // "AVC H.264"
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MP4"));
    EXPECT_EQ(rows()->DestinationPath(0), shell("Vacances d'été.MP4"));
    w->TabPanel1->setCurrentIndex(5); // "Options"
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));
    w->TabPanel1->setCurrentIndex(0);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MOV"));

    const TestSupport::ProbeInfo made =
        convertTheRow(w, out, QStringLiteral("Vacances d'été.MOV"), QStringLiteral("mov"));
    const TestSupport::StreamInfo *video = made.first(QStringLiteral("video"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, QStringLiteral("prores"));

    w->TabPanel1->setCurrentIndex(6);
    choose(w->Extension, QStringLiteral("MKV"));
    w->TabPanel1->setCurrentIndex(0);
    EXPECT_EQ(w->Extension->currentText(), QStringLiteral("MKV"));
    EXPECT_EQ(rows()->DestinationPath(0), shell("Vacances d'été.MKV"));
}
