#pragma once
// The "AVC H.264" tab's controls as one plain value, read once per run on the
// GUI thread. The H.264 command builders take it and touch no widget.
//
//   H264Settings s = ReadH264Settings(*Window1::instance());
//   H264RowJob job = MakeH264RowJob(s, row, ffmpegPath);   // per row; s may be corrected
//   ApplyH264Corrections(*Window1::instance(), s);           // back on the GUI thread

#include "engine/conversionsettings.h"

#include <QString>
#include <optional>

class Window1;

namespace Module1 {

struct H264Settings {
    PopupChoice x264_tune;       // 0 "Aucun", 1 "Film" ... 8 "Zerolatency"
    PopupChoice x264_Preset;     // "ultrafast" ... "placebo"
    PopupChoice x264_Profile;    // 0 "Automatique", 1 "Baseline", 2 "Main", 3 "High"
    PopupChoice x264_device;     // 0 "Sans" ... 10 "Youtube"
    PopupChoice x264_mode;       // 0 "Débit vidéo", 1 "Qualité", 2 "Constant", 3 "2 passes", 4 "3 passes"
    PopupChoice x264_dimension;  // 0 "Source" ... 8 "1080 (HD)"
    PopupChoice x264_AudioCodec; // 0 MP3, 1 AAC, any other index PCM
    PopupChoice x264_AudioBitrate;
    PopupChoice x264_Framerate;  // the audio sample rate
    QString x264_VideoBitrate;   // the bitrate box's text, kbit/s
    int x264_modeQP = 23;        // the quality slider
    QString x264_dimension_W = QStringLiteral("640");
    QString x264_dimension_h = QStringLiteral("480");
    bool x264_Quicktime = true;
    bool x264_Demuxer = false;
    QString x264_OtherOptions;   // hidden field; wins over otherparam when it holds text
    QString otherparam;          // the batch tab's extra options
    QString Extension;           // container popup's text
    bool Premux = false;
    bool KeepDate = false;       // the preference "Keepdate"
    int RemuxFps = 0;            // the "Images/sec" row, for the pre-mux

    // What a fresh window shows.
    static H264Settings Defaults();

    bool operator==(const H264Settings &) const = default;
};

// Reads the tab (and the few shared controls and preferences it uses) once.
H264Settings ReadH264Settings(const Window1 &window);

// Shows the audio popups' corrections that a run made (MP3 needs 16 kHz at
// least, AAC 256 kbit/s at most). GUI thread only.
void ApplyH264Corrections(Window1 &window, const H264Settings &settings);

// The bitrate box's text as kbit/s: a positive whole number (blanks around
// it allowed), else nothing.
std::optional<int> H264BitrateValue(const QString &text);

// True for the modes that encode at a bitrate (0, 3 and 4).
bool H264ModeUsesBitrate(int mode);

} // namespace Module1
