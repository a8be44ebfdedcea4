#pragma once
// The middle of make_ffmpeg's command: the video codec options and the
// picture and audio options. Private to the engine.

#include "engine/make_ffmpeg.h"

#include <optional>

namespace Module1::detail {

// What one make_ffmpeg call works on. The segments append to command and
// change settings where a codec or a size forces a companion setting.
struct Build {
    Build(ConversionSettings &settings, QString &command, const QString &cut, const QString &quotedInput,
          const QString &sourcePath, const Infofile &info, const MediaQuery &query)
        : settings(settings), command(command), cut(cut), quotedInput(quotedInput), sourcePath(sourcePath),
          info(info), query(query) {}

    ConversionSettings &settings;
    QString &command;
    QString cut;         // " -ss T -t L" of the first cut range, or empty
    QString quotedInput; // the quoted source with its stream maps
    QString sourcePath;  // plain path of the source
    const Infofile &info;
    MediaQuery query;

    // Whether the source is PAL (engine/videostandard.h); asked once.
    bool sourceIsPal();
    bool palProbed() const { return m_pal.has_value(); }
    // The source's frame rate: the row's, else the file's own.
    double frameRate();

private:
    std::optional<bool> m_pal;
    std::optional<double> m_rate;
};

// A popup's text equals a name, ignoring case.
inline bool SameText(const QString &text, const char *utf8) {
    return text.compare(QString::fromUtf8(utf8), Qt::CaseInsensitive) == 0;
}

void AppendVideoCodecOptions(Build &b);
void AppendPictureAudioOptions(Build &b);

} // namespace Module1::detail
