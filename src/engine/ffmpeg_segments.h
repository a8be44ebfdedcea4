#pragma once
// The middle of make_ffmpeg's command: the video codec options and the
// picture and audio options. Private to the engine.

#include "engine/make_ffmpeg.h"

#include <optional>

namespace Module1::detail {

// What one make_ffmpeg call works on. The segments append to command and
// change settings where a codec or a size forces a companion setting.
struct Build {
    Build(ConversionSettings &settings, QString &command, const QString &quotedInput, const QString &sourcePath,
          const Infofile &info, const MediaQuery &query)
        : settings(settings), command(command), quotedInput(quotedInput), sourcePath(sourcePath), info(info),
          query(query) {}

    ConversionSettings &settings;
    QString &command;
    QString quotedInput; // the quoted source with its stream maps
    QString sourcePath;  // plain path of the source
    const Infofile &info;
    MediaQuery query;

    // Whether mediainfo calls the source's video standard PAL; asked once.
    bool sourceIsPal();
    bool palProbed() const { return m_pal.has_value(); }

private:
    std::optional<bool> m_pal;
};

// A popup's text equals a name, ignoring case.
inline bool SameText(const QString &text, const char *utf8) {
    return text.compare(QString::fromUtf8(utf8), Qt::CaseInsensitive) == 0;
}

void AppendVideoCodecOptions(Build &b);
void AppendPictureAudioOptions(Build &b);

} // namespace Module1::detail
