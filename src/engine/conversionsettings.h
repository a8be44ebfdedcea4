#pragma once
// The main window's conversion controls as one plain value.
//
// How the engine is called:
//   1. On the GUI thread, once per batch (or per "Appliquer", per import):
//        Module1::ConversionSettings s = Module1::ReadConversionSettings(*Window1::instance());
//   2. For each row, from any thread (no widget is touched):
//        Module1::FfmpegArguments a = Module1::make_ffmpeg(s, row.SourcePath, row.DestinationPath,
//                                                          row.Info, row.CutRanges);
//        s = a.settings;               // the next row sees the forced companions
//      and prefix a.arguments with Module1::get_cmd_soft("ffmpeg").
//   3. Back on the GUI thread, show what the builder forced:
//        Module1::ApplyForcedSettings(*Window1::instance(), s);
//   Destinations: Module1::Make_filename(s.Change_name, source, destination, folder)
//   (see engine/make_filename.h).

#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class Window1;

namespace Module1 {

// A popup as the builders see it: its rows and the chosen one.
struct PopupChoice {
    QStringList items;
    int index = 0; // -1: nothing chosen

    // The chosen row's text; empty when nothing is chosen.
    QString text() const;
    // Chooses the last row whose text equals text (ignoring case), else row 0,
    // as choosing in the window does.
    void select(const QString &text);

    // The rows and the chosen row of a window popup (empty when none).
    static PopupChoice Read(const QComboBox *popup);
    // The rows and the initial row the window's layout gives a popup.
    static PopupChoice FromLayout(const char *name);
    // Shows the chosen row on the popup without running its handlers.
    void applyTo(QComboBox *popup) const;

    bool operator==(const PopupChoice &) const = default;
};

struct ConversionSettings {
    // Group "Vidéo" and "Audio".
    PopupChoice Codec_video;
    PopupChoice Bitrate_video;
    PopupChoice Framerate;    // 0 Automatique, 1 PAL, 2 NTSC
    PopupChoice Resolution;
    PopupChoice Aspect_ratio; // 0 Automatique, 1 4:3, 2 16:9
    PopupChoice Codec_audio;
    PopupChoice Bitrate_audio;
    PopupChoice Sample_rate;
    // Tab "Options".
    PopupChoice ResizeMethod;
    bool Deinterlace = false;
    // Category index (0 "Manuel") and the quick model's title.
    int Categorie = 0;
    QString Modele;
    // Tab "Conversion par lot".
    QString otherparam;                      // extra options, as typed
    QString Change_name = QStringLiteral("%S"); // file-name mask
    QString EditField2;                      // output folder
    bool CheckBox1 = false;                  // "Dossier source"
    QString Extension;                       // container popup's text
    // The preference "Thread" (0 to 4), read with the controls.
    QString Thread;
    // The installed ffmpeg's encoders ("EV" video, "EA" audio, as
    // Module1::get_ffmpeg_format gives them). When known, make_ffmpeg swaps
    // the missing ones without asking ffmpeg again for each row; when not,
    // it asks at each call. ReadConversionSettings leaves them unknown: a
    // batch may fill them once, off the GUI thread.
    std::optional<QStringList> VideoEncoders;
    std::optional<QStringList> AudioEncoders;

    // Every popup with the window's rows, each on "Automatique" (row 0), every
    // video codec listed, and the encoders of a usual ffmpeg build (libx264,
    // libxvid and libmp3lame, no libfaac): what a fresh window shows. For
    // tests and tools.
    static ConversionSettings Defaults();

    bool operator==(const ConversionSettings &) const = default;
};

// Reads the controls once. GUI thread only.
ConversionSettings ReadConversionSettings(const Window1 &window);

// Shows in the window what the builder forced (the popups' rows and
// "Désentrelacer"). Runs no handler: those popups have none. GUI thread only.
void ApplyForcedSettings(Window1 &window, const ConversionSettings &settings);

} // namespace Module1
