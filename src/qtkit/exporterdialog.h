#pragma once
// An exporter's own settings dialog: video codec, quality, size and rate,
// sound codec, bit rate and sampling, beside a sample picture of the movie
// being exported. DV offers only its two standards.
//
//   if (QtKit::ExporterDialog::edit(*exporter, firstPicture, parent)) ... settings changed

#include "qtkit/exporters.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QSlider;

namespace QtKit {

class ExporterDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExporterDialog(const ExportMovie &exporter, QWidget *parent = nullptr);

    void setSettings(const ExporterSettings &settings);
    ExporterSettings settings() const;
    void setSample(const QImage &sample);

    // Shows the dialog modally on the exporter's settings; true, with the
    // exporter's settings changed to the user's choice, when confirmed.
    static bool edit(ExportMovie &exporter, const QImage &sample, QWidget *parent = nullptr);

    QComboBox *VideoCodec;
    QSlider *Quality;
    QLabel *QualityValue;
    QWidget *QualityRow; // the slider with its end labels
    QComboBox *Size;
    QComboBox *Rate;
    QComboBox *AudioCodec;
    QComboBox *AudioBitrate;
    QComboBox *SampleRate;
    QLabel *Sample;

private:
    void updateEnabled();
    ExporterSettings m_base;
};

} // namespace QtKit
