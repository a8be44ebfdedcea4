/*
 * Lets the user pick a codec and a quality for a video track, beside a small preview picture. The
 * constructor fills the popup from codecsList(), with the codec type as item data, so that type is
 * what setCompression() looks up and compression() returns. select() runs the whole exchange: it
 * loads the caller's settings into a dialog on the stack, runs it modally and copies the choice
 * back on OK.
 */
#include "qtkit/compressiondialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace QtKit {

static const QSize kSampleSize(240, 135);

CompressionDialog::CompressionDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompressionDialog"));
    setWindowTitle(QStringLiteral("Réglages de compression"));
    setModal(true);

    Sample = new QLabel(this);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setFixedSize(kSampleSize);
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setFrameShape(QFrame::StyledPanel);

    Codec = new QComboBox(this);
    Codec->setObjectName(QStringLiteral("Codec"));
    // The QtKit:: prefix is needed: inside this class the plain name Codec is the combo box
    // member, which hides the struct.
    for (const QtKit::Codec &c : codecsList())
        Codec->addItem(c.name, c.type);

    Quality = new QSlider(Qt::Horizontal, this);
    Quality->setObjectName(QStringLiteral("Quality"));
    Quality->setRange(1, 100);
    Quality->setSingleStep(1);
    Quality->setPageStep(20);
    Quality->setValue(100);
    QualityValue = new QLabel(this);
    QualityValue->setObjectName(QStringLiteral("QualityValue"));
    QualityValue->setMinimumWidth(QualityValue->fontMetrics().horizontalAdvance(QStringLiteral("100")) + 4);
    QualityValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(Quality, &QSlider::valueChanged, this, [this](int v) { QualityValue->setText(QString::number(v)); });
    // The slider was set to 100 before the connection above existed, so the label needs this first
    // text by hand.
    QualityValue->setText(QString::number(Quality->value()));

    auto *low = new QLabel(QStringLiteral("Basse"), this);
    auto *high = new QLabel(QStringLiteral("Optimale"), this);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(low);
    qualityRow->addWidget(Quality, 1);
    qualityRow->addWidget(high);
    qualityRow->addWidget(QualityValue);

    auto *group = new QGroupBox(QStringLiteral("Compression"), this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Type de compression :"), Codec);
    form->addRow(QStringLiteral("Qualité :"), qualityRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(Sample, 0, Qt::AlignTop);
    top->addWidget(group, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setSample(QImage());
}

void CompressionDialog::setCompression(const VideoCompression &compression) {
    // A type missing from the popup leaves the current row as it is, so in a fresh dialog the
    // first codec stays selected and is what OK returns.
    for (int i = 0; i < Codec->count(); ++i)
        if (Codec->itemData(i).toString().compare(compression.type, Qt::CaseInsensitive) == 0)
            Codec->setCurrentIndex(i);
    Quality->setValue(std::clamp(compression.quality, 1, 100));
}

VideoCompression CompressionDialog::compression() const {
    return VideoCompression{Codec->currentData().toString(), Quality->value()};
}

void CompressionDialog::setSample(const QImage &sample) {
    // The canvas has the label's full size and starts black, so a null sample shows a black box
    // and a fitted one gets black bars.
    QImage shown(kSampleSize, QImage::Format_RGB32);
    shown.fill(Qt::black);
    if (!sample.isNull()) {
        // The fit works both ways: a 720x576 sample becomes 168x135 and is drawn 36 pixels from
        // the left, while a 120x90 one is enlarged to 180x135.
        const QSize fitted = sample.size().scaled(kSampleSize, Qt::KeepAspectRatio);
        // The painter lives in this block so that it has finished with the image before the pixmap
        // is made from it.
        QPainter p(&shown);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint((kSampleSize.width() - fitted.width()) / 2, (kSampleSize.height() - fitted.height()) / 2),
                          fitted),
                    sample);
    }
    Sample->setPixmap(QPixmap::fromImage(shown));
}

bool CompressionDialog::select(VideoCompression &compression, const QImage &sample, QWidget *parent) {
    CompressionDialog dialog(parent);
    dialog.setCompression(compression);
    dialog.setSample(sample);
    // On cancel the caller's settings are left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    compression = dialog.compression();
    return true;
}

} // namespace QtKit
