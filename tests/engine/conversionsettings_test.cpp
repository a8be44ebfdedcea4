/*
 * Checks the round trip between the main window's controls and the ConversionSettings value that
 * conversions work from. ReadConversionSettings takes a snapshot of the window, the test or
 * make_ffmpeg changes the settings, and ApplyForcedSettings writes the result back into the
 * controls. Both tests share the single Window1 instance and wait for its codec list before
 * choosing anything.
 */
#include "engine/conversionsettings.h"
#include "core/prefs.h"
#include "engine/make_ffmpeg.h"
#include "support/appfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

class ConversionSettingsWindow : public AppTest {};

TEST_F(ConversionSettingsWindow, ReadOnceAndForcedValuesShownBack) {
    Window1 *w = Window1::instance();
    // Must precede the choices below: on a QComboBox that is not editable, setCurrentText changes
    // nothing when the text is not in the list.
    w->WaitForCodecList();
    w->Bitrate_video->setCurrentText(QStringLiteral("1500"));
    w->Framerate->setCurrentIndex(2);
    w->Codec_audio->setCurrentText(QStringLiteral("AAC"));
    w->ResizeMethod->setCurrentText(QStringLiteral("lanczos"));
    w->Deinterlace->setChecked(true);
    w->otherparam->setText(QStringLiteral("-metadata title=\"x\" "));
    w->Change_name->setText(QStringLiteral("%S_%Y"));
    w->EditField2->setText(QStringLiteral("/sortie"));

    Module1::ConversionSettings s = Module1::ReadConversionSettings(*w);
    EXPECT_EQ(s.Bitrate_video.text(), QStringLiteral("1500"));
    EXPECT_EQ(s.Framerate.index, 2);
    EXPECT_EQ(s.Codec_audio.text(), QStringLiteral("AAC"));
    EXPECT_EQ(s.ResizeMethod.text(), QStringLiteral("lanczos"));
    EXPECT_TRUE(s.Deinterlace);
    EXPECT_EQ(s.otherparam, QStringLiteral("-metadata title=\"x\" "));
    EXPECT_EQ(s.Change_name, QStringLiteral("%S_%Y"));
    EXPECT_EQ(s.EditField2, QStringLiteral("/sortie"));
    EXPECT_EQ(s.Codec_video.items.first(), QStringLiteral("Automatique"));
    // Ties the window's resolution list to the one in Defaults(): an entry added to one alone
    // fails here.
    EXPECT_EQ(s.Resolution.items, Module1::ConversionSettings::Defaults().Resolution.items);
    EXPECT_EQ(s.Categorie, 0);

    // The window changing afterwards does not reach the value.
    w->Bitrate_video->setCurrentIndex(0);
    EXPECT_EQ(s.Bitrate_video.text(), QStringLiteral("1500"));

    s.Codec_audio.select(QStringLiteral("MP2"));
    s.Resolution.select(QStringLiteral("CIF"));
    s.Aspect_ratio.index = 1;
    s.Deinterlace = false;
    int codecAudio = 0;
    // Connected after the choices above, so the counter sees only what ApplyForcedSettings does.
    // AAC becomes MP2, a real index change, yet the count must stay 0: the write-back must not set
    // off the handlers that answer a user's choice.
    QObject::connect(w->Codec_audio, &QComboBox::currentIndexChanged, [&codecAudio] { ++codecAudio; });
    Module1::ApplyForcedSettings(*w, s);
    EXPECT_EQ(w->Codec_audio->currentText(), QStringLiteral("MP2"));
    EXPECT_EQ(w->Resolution->currentText(), QStringLiteral("CIF"));
    EXPECT_EQ(w->Aspect_ratio->currentIndex(), 1);
    // The window was moved to entry 0 above, so 1500 can only have come back from the snapshot.
    EXPECT_EQ(w->Bitrate_video->currentText(), QStringLiteral("1500"));
    EXPECT_FALSE(w->Deinterlace->isChecked());
    EXPECT_EQ(codecAudio, 0);
}

TEST_F(ConversionSettingsWindow, WhatMpeg1ForcesShowsInTheWindowAfterTheRow) {
    Window1 *w = Window1::instance();
    w->WaitForCodecList();
    w->Codec_video->setCurrentText(QStringLiteral("MPEG-1"));
    w->Codec_audio->setCurrentText(QStringLiteral("AAC"));
    w->Bitrate_audio->setCurrentText(QStringLiteral("448"));
    Module1::ConversionSettings s = Module1::ReadConversionSettings(*w);
    Module1::Infofile info;
    info.VideoBitrate = -1;
    const auto built = Module1::make_ffmpeg(s, QStringLiteral("/films/a.mov"), home().path(QStringLiteral("o")) +
                                                QStringLiteral("/a.mpg"), info, {},
                                            [](const QString &, const QString &) { return QString(); });
    // Applies built.settings rather than s, since the forced values are in the result: AAC at 448
    // was chosen, MP2 at 224 must show.
    Module1::ApplyForcedSettings(*w, built.settings);
    EXPECT_EQ(w->Codec_audio->currentText(), QStringLiteral("MP2"));
    EXPECT_EQ(w->Resolution->currentText(), QStringLiteral("CIF"));
    EXPECT_EQ(w->Bitrate_video->currentText(), QStringLiteral("1150"));
    EXPECT_EQ(w->Bitrate_audio->currentText(), QStringLiteral("224"));
    EXPECT_EQ(w->Sample_rate->currentText(), QStringLiteral("44100"));
    // Compares the whole Resolution value, not just its text, so a second read gives the next
    // conversion the same setting.
    EXPECT_EQ(Module1::ReadConversionSettings(*w).Resolution, built.settings.Resolution);
}

} // namespace
