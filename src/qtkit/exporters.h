#pragma once
// The movie exporter components: each one a container with its encoders
// ("Moov" a QuickTime movie, "mpg4" an MPEG-4 file, "VfW " an AVI file,
// "dvc!" a DV stream), its settings with their defaults, the readable text
// of those settings, the small XML file that keeps them ("Vantrelo.qt") and
// the ffmpeg output arguments of an export with them. Nothing here runs a
// program: the export itself belongs to the "Quicktime Direct" tab.
//
//   auto exporter = QtKit::ExportMovie::create(QtKit::exporterComponent(QStringLiteral("mpg4")));
//   exporter->settings.quality = 60;
//   QString args = exporter->outputArguments({QSize(640, 360), 1.0, true});

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

namespace QtKit {

// A component's identity: four-character codes, compared ignoring case.
struct ExporterComponent {
    QString type;         // "spit"
    QString subtype;      // "Moov", "dvc!", "VfW " (with its blank), "mpg4"
    QString manufacturer; // "appl"
    QString name;         // shown in the exporter popup
    QString extension;    // of the exported file, dot included

    bool isValid() const { return !subtype.isEmpty(); }
};

// Every exporter component, in one fixed order.
QList<ExporterComponent> componentsList();
// The component of a subtype (ignoring case), or an invalid one.
ExporterComponent exporterComponent(const QString &subtype);

// One choice of a settings popup: the value stored, the text shown.
struct ExporterChoice {
    QString value;
    QString text;
};

// The settings of one exporter. Video codecs are the four-character types
// of the codec list (their quality mapping and encoders come from there).
struct ExporterSettings {
    QString videoCodec;
    int quality = 80;         // 1 to 100
    QSize size;               // invalid: the source's
    QString rate;             // "" the source's, "25" or "30000/1001"
    QString audioCodec;       // "aac", "pcm16" or "mp3"
    int audioBitrate = 160;   // kbit/s, for AAC and MP3
    int sampleRate = 48000;   // Hz
};

// What an export needs to know of the movie it reads.
struct ExportSource {
    QSize size;               // stored picture size
    double pixelAspect = 1;   // width of a pixel over its height (0: unknown, square)
    bool hasSound = false;
    QString soundMap;         // ffmpeg's "-map" of the sound to take; "" the first
};

class ExportMovie {
public:
    // A new exporter with the component's defaults; null for an invalid one.
    static std::shared_ptr<ExportMovie> create(const ExporterComponent &component);

    const ExporterComponent &component() const { return m_component; }
    // The component's subtype.
    QString fileType() const { return m_component.subtype; }

    static ExporterSettings defaults(const QString &subtype);
    QList<ExporterChoice> videoChoices() const;
    QList<ExporterChoice> audioChoices() const;
    // The sizes and rates offered; DV has its standard's and none to choose.
    QList<ExporterChoice> sizeChoices() const;
    QList<ExporterChoice> rateChoices() const;
    bool isDv() const;

    // Two lines: "Vidéo : H.264, qualité 80, taille de la source, 25 i/s"
    // and "Audio : AAC 160 kbit/s, 48 kHz".
    QString settingsAsString() const;

    // Replaces the settings with those saved in the file. False, with a
    // French reason, for a missing or damaged file, or one of another
    // exporter or version: the settings are then the defaults.
    bool Read(const QString &path, QString *why = nullptr);
    // Saves the settings, replacing the file only once it is complete.
    bool Write(const QString &path, QString *why = nullptr) const;

    // ffmpeg's options for the output file (codecs, filters, format), to stand
    // between the inputs and the quoted output path. A source without sound
    // gets silence for DV, which needs sound; the silence is the input
    // silenceInput() adds after the movie's own.
    QString outputArguments(const ExportSource &source) const;
    // The extra input a source without sound needs (" -f lavfi -i ..."), or "".
    QString silenceInput(const ExportSource &source) const;

    ExporterSettings settings;

    static constexpr int kVersion = 1;

private:
    explicit ExportMovie(ExporterComponent component);
    ExporterComponent m_component;
};

} // namespace QtKit
