/*
 * Shows an exporter's settings as popups and a slider, and turns the user's choice back into an
 * ExporterSettings. The exporter supplies the choices for codecs, size and rate, and their values
 * travel as item data: setSettings() selects rows by them and settings() reads them back. m_base
 * keeps the settings last loaded, so whatever the widgets cannot express comes out unchanged.
 * updateEnabled() adapts the controls to the chosen codecs, and edit() writes to the exporter when
 * the dialog is accepted.
 */
#include "qtkit/exporterdialog.h"

#include "qtkit/codeclist.h"
#include "qtkit/compressiondialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace QtKit {

namespace {

const QSize kSampleSize(240, 135);

// The object name is how a popup can be found from outside; the item data, not the text, is what
// the rest of the dialog works with.
QComboBox *popup(const QString &name, const QList<ExporterChoice> &choices, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const ExporterChoice &c : choices)
        box->addItem(c.text, c.value);
    return box;
}

// A value that is not in the list leaves the current row alone, rather than clearing the popup
// with index -1.
void select(QComboBox *box, const QVariant &value) {
    const int row = box->findData(value);
    if (row >= 0)
        box->setCurrentIndex(row);
}

} // namespace

ExporterDialog::ExporterDialog(const ExportMovie &exporter, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExporterDialog"));
    setWindowTitle(QStringLiteral("Réglages d'exportation : ") + exporter.component().name);
    setModal(true);
    m_base = exporter.settings;

    Sample = new QLabel(this);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setFixedSize(kSampleSize);
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setFrameShape(QFrame::StyledPanel);

    VideoCodec = popup(QStringLiteral("VideoCodec"), exporter.videoChoices(), this);
    Quality = new QSlider(Qt::Horizontal, this);
    Quality->setObjectName(QStringLiteral("Quality"));
    Quality->setRange(1, 100);
    Quality->setPageStep(20);
    QualityValue = new QLabel(this);
    QualityValue->setObjectName(QStringLiteral("QualityValue"));
    QualityValue->setMinimumWidth(QualityValue->fontMetrics().horizontalAdvance(QStringLiteral("100")) + 4);
    QualityValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(Quality, &QSlider::valueChanged, this, [this](int v) { QualityValue->setText(QString::number(v)); });
    // The slider and its labels sit in one widget so that updateEnabled() can hide the row with a
    // single call.
    QualityRow = new QWidget(this);
    auto *qualityRow = new QHBoxLayout(QualityRow);
    qualityRow->setContentsMargins(0, 0, 0, 0);
    qualityRow->addWidget(new QLabel(QStringLiteral("Basse"), this));
    qualityRow->addWidget(Quality, 1);
    qualityRow->addWidget(new QLabel(QStringLiteral("Optimale"), this));
    qualityRow->addWidget(QualityValue);
    Size = popup(QStringLiteral("Size"), exporter.sizeChoices(), this);
    Rate = popup(QStringLiteral("Rate"), exporter.rateChoices(), this);

    auto *video = new QGroupBox(QStringLiteral("Vidéo"), this);
    auto *videoForm = new QFormLayout(video);
    videoForm->addRow(QStringLiteral("Compression :"), VideoCodec);
    videoForm->addRow(QStringLiteral("Qualité :"), QualityRow);
    videoForm->addRow(QStringLiteral("Taille :"), Size);
    videoForm->addRow(QStringLiteral("Images/s :"), Rate);
    // For DV both lists came back empty. The popups are still created, since setSettings() and
    // settings() use them, and are hidden along with their form labels.
    if (exporter.isDv()) {
        // The standard sets both.
        Size->setVisible(false);
        Rate->setVisible(false);
        videoForm->labelForField(Size)->setVisible(false);
        videoForm->labelForField(Rate)->setVisible(false);
    }

    AudioCodec = popup(QStringLiteral("AudioCodec"), exporter.audioChoices(), this);
    AudioBitrate = new QComboBox(this);
    AudioBitrate->setObjectName(QStringLiteral("AudioBitrate"));
    // These rates, and the two sampling rates below, match the ones ExportMovie::Read() accepts; a
    // value added here alone could be saved but not loaded again.
    for (int k : {128, 160, 192, 256, 320})
        AudioBitrate->addItem(QString::number(k) + QStringLiteral(" kbit/s"), k);
    SampleRate = new QComboBox(this);
    SampleRate->setObjectName(QStringLiteral("SampleRate"));
    SampleRate->addItem(QStringLiteral("48 kHz"), 48000);
    SampleRate->addItem(QStringLiteral("44,1 kHz"), 44100);
    auto *audio = new QGroupBox(QStringLiteral("Audio"), this);
    auto *audioForm = new QFormLayout(audio);
    audioForm->addRow(QStringLiteral("Format :"), AudioCodec);
    audioForm->addRow(QStringLiteral("Débit :"), AudioBitrate);
    audioForm->addRow(QStringLiteral("Échantillonnage :"), SampleRate);

    // Connected after the popups are filled, because adding the first item already changes the
    // current index and updateEnabled() uses widgets from both groups.
    connect(VideoCodec, &QComboBox::currentIndexChanged, this, &ExporterDialog::updateEnabled);
    connect(AudioCodec, &QComboBox::currentIndexChanged, this, &ExporterDialog::updateEnabled);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *groups = new QVBoxLayout;
    groups->addWidget(video);
    groups->addWidget(audio);
    auto *top = new QHBoxLayout;
    top->addWidget(Sample, 0, Qt::AlignTop);
    top->addLayout(groups, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Comes last because it touches the widgets of both groups and ends in updateEnabled().
    setSettings(exporter.settings);
    setSample(QImage());
}

void ExporterDialog::setSettings(const ExporterSettings &s) {
    m_base = s;
    select(VideoCodec, s.videoCodec);
    Quality->setValue(std::clamp(s.quality, 1, 100));
    // setValue() signals only a change: the slider starts at 1, so loading a quality of 1 would
    // otherwise leave the label blank.
    QualityValue->setText(QString::number(Quality->value()));
    // The size is looked up in the "1280x720" form that sizeChoices() uses for its values.
    select(Size, s.size.isValid() ? QString::number(s.size.width()) + QLatin1Char('x') + QString::number(s.size.height())
                                  : QString());
    select(Rate, s.rate);
    select(AudioCodec, s.audioCodec);
    select(AudioBitrate, s.audioBitrate);
    select(SampleRate, s.sampleRate);
    // Called directly, since selecting a row that is already current emits no signal.
    updateEnabled();
}

ExporterSettings ExporterDialog::settings() const {
    // Starting from the loaded settings preserves the size and rate of a DV exporter, whose two
    // popups have no rows to read.
    ExporterSettings s = m_base;
    s.videoCodec = VideoCodec->currentData().toString();
    s.quality = Quality->value();
    if (Size->count() > 0) {
        // "640x360" splits into two parts and gives 640 by 360; data that does not split in two
        // gives an invalid size, meaning the source's own.
        const QStringList wh = Size->currentData().toString().split(QLatin1Char('x'));
        s.size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    }
    if (Rate->count() > 0)
        s.rate = Rate->currentData().toString();
    s.audioCodec = AudioCodec->currentData().toString();
    s.audioBitrate = AudioBitrate->currentData().toInt();
    s.sampleRate = SampleRate->currentData().toInt();
    return s;
}

// DV has no quality to choose, nor a bit rate to PCM; DV's sound is fixed.
void ExporterDialog::updateEnabled() {
    const Codec codec = codecOfType(VideoCodec->currentData().toString());
    // The quality of 50 is just a probe: an encoder without a quantiser answers 0 and one without
    // a rate factor answers -1, whatever the quality. If both say so, the slider would have no
    // effect and is hidden.
    const bool quality = quantiserFor(codec, 50) > 0 || crfFor(codec, 50) >= 0;
    QualityRow->setVisible(quality);
    // Adding the row to the form made the group box its parent, so the form is reached through
    // there; hiding the row widget alone would leave "Qualité :" standing by itself.
    if (auto *form = qobject_cast<QFormLayout *>(QualityRow->parentWidget()->layout()))
        if (QWidget *label = form->labelForField(QualityRow))
            label->setVisible(quality);
    const bool pcm = AudioCodec->currentData().toString() == QLatin1String("pcm16");
    // A disabled popup keeps its row, so settings() still returns the bit rate and it is back in
    // use if the user leaves PCM.
    AudioBitrate->setEnabled(!pcm);
    // A fixed picture size marks the DV codecs, whose sound outputArguments() writes at 48 kHz
    // whatever this popup says.
    SampleRate->setEnabled(!codec.fixedSize.isValid());
}

void ExporterDialog::setSample(const QImage &sample) {
    Sample->setPixmap(fittedSample(sample, kSampleSize));
}

bool ExporterDialog::edit(ExportMovie &exporter, const QImage &sample, QWidget *parent) {
    ExporterDialog dialog(exporter, parent);
    dialog.setSample(sample);
    // Cancelling returns before the exporter is touched; otherwise its settings are replaced as a
    // whole.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    exporter.settings = dialog.settings();
    return true;
}

} // namespace QtKit
