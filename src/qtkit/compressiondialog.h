#pragma once
// The compression settings dialog of a new video track: the codec among
// those this program writes, the quality from "Basse" to "Optimale", and a
// sample picture of the movie. The recompression and the join show it when
// "Utiliser configuration Quicktime" is ticked.
//
//   QtKit::VideoCompression c{type, quality};
//   if (QtKit::CompressionDialog::select(c, firstPicture, parent)) ... c holds the choice

#include "qtkit/moviewriter.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QSlider;

namespace QtKit {

class CompressionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CompressionDialog(QWidget *parent = nullptr);

    void setCompression(const VideoCompression &compression);
    VideoCompression compression() const;
    // Shown shrunk to the preview's size, proportions kept.
    void setSample(const QImage &sample);

    // Shows the dialog modally with the settings given; true, with the
    // settings changed to the user's choice, when the user confirmed.
    static bool select(VideoCompression &compression, const QImage &sample, QWidget *parent = nullptr);

    QComboBox *Codec;
    QSlider *Quality;
    QLabel *QualityValue;
    QLabel *Sample;
};

} // namespace QtKit
