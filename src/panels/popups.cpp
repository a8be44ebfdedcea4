// The category, quick model, codec and container popups of the conversion
// settings, and the eight manual popups that end a chosen category.

#include "panels/popups.h"

#include "app/window1.h"
#include "core/helpers.h"
#include "core/profiles.h"
#include "framework/text.h"
#include "medialist/joblistview.h"

#include <QComboBox>
#include <iterator>

using namespace Module1;

namespace Panels {

namespace {

// The presets file's groups, by row of the category popup ("Manuel" has none).
const char *const kCategoryGroups[] = {"", "video", "pal", "ntsc", "audio", "iMovie", "Internet", "mobile"};

struct CodecContainer {
    const char *codec; // upper case
    const char *container;
};

const CodecContainer kCodecContainers[] = {
    {"MPEG-1", "MPG"},  {"MPEG-2", "MPG"},       {"DVD", "MPG"},   {"DV", "DV"},
    {"FLASH", "FLV"},   {"X264", "MP4"},         {"XVID", "AVI"},  {"DIVX", "AVI"},
    {"HUFFYUV", "AVI"}, {"MJPEG", "AVI"},        {"MPEG-4", "MOV"}, {"H.264", "MOV"},
    {"APPLE PRORES", "MOV"}, {"DNXHD", "MOV"},   {"WINDOWS MEDIA", "WMV"},
};

// The row of the container popup whose text is T (letter case aside); the
// first row, "AVI", when none is.
void selectContainer(Window1 &w, const QString &container) {
    SelectRow(w, w.Extension, get_index(w.Extension, container), &Window1::Extension_Change);
}

// The container named by the chosen quick model's preset.
void selectModelContainer(Window1 &w) {
    const QString title = w.Modele->currentIndex() >= 0 ? w.Modele->currentText() : QString();
    const QString preset = find_profile(title.toUpper());
    const QString extension = Framework::Text::CountFields(preset, QStringLiteral("^")) >= 2
                                  ? Framework::Text::NthField(preset, QStringLiteral("^"), 2)
                                  : QString();
    selectContainer(w, extension);
}

// Leaving a manual popup that shows a value ends the chosen category.
void leaveManual(Window1 &w, QComboBox *popup) {
    if (popup->currentIndex() != 0)
        w.Categorie->setCurrentIndex(0);
}

} // namespace

QString CategoryGroup(int row) {
    if (row < 0 || row >= int(std::size(kCategoryGroups)))
        return QString();
    return QString::fromUtf8(kCategoryGroups[row]);
}

QString ContainerOfCodec(const QString &codec) {
    const QString wanted = codec.toUpper();
    for (const CodecContainer &c : kCodecContainers)
        if (wanted == QLatin1String(c.codec))
            return QString::fromLatin1(c.container);
    return QString();
}

void SelectRow(Window1 &w, QComboBox *popup, int row, void (Window1::*handler)()) {
    if (popup->currentIndex() == row)
        (w.*handler)();
    else
        popup->setCurrentIndex(row);
}

QString WithContainer(const QString &destination, const QString &container) {
    if (destination.isEmpty())
        return destination;
    // A destination without an extension keeps its folder and name: taking
    // "the text before the last dot" would leave nothing but the extension.
    const QString stem = get_extension(destination).isEmpty() && !destination.endsWith(QLatin1Char('.'))
                             ? destination
                             : sans_extension(destination);
    return stem + QLatin1Char('.') + container.toUpper();
}

} // namespace Panels

using namespace Panels;

void Window1::Codec_video_Change() {
    const QString codec = Codec_video->currentText().toUpper();
    if (codec == QLatin1String("AUTOMATIQUE")) {
        // The sources' own type, as the import filter names it.
        if (PopupMenu1->currentIndex() > 0)
            selectContainer(*this, PopupMenu1->currentText());
        else
            selectContainer(*this, QStringLiteral("MPG"));
        return;
    }
    const QString container = ContainerOfCodec(codec);
    if (!container.isEmpty())
        selectContainer(*this, container);
}

void Window1::Codec_video_MouseExit() { leaveManual(*this, Codec_video); }
void Window1::Resolution_MouseExit() { leaveManual(*this, Resolution); }
void Window1::Bitrate_video_MouseExit() { leaveManual(*this, Bitrate_video); }
void Window1::Framerate_MouseExit() { leaveManual(*this, Framerate); }
void Window1::Aspect_ratio_MouseExit() { leaveManual(*this, Aspect_ratio); }
void Window1::Codec_audio_MouseExit() { leaveManual(*this, Codec_audio); }
void Window1::Sample_rate_MouseExit() { leaveManual(*this, Sample_rate); }
void Window1::Bitrate_audio_MouseExit() { leaveManual(*this, Bitrate_audio); }

void Window1::Modele_Change() {
    // Emptying the popup (a new category, or "Manuel") chooses no model: the
    // container stays as it is.
    if (Modele->currentIndex() < 0)
        return;
    selectModelContainer(*this);
}

void Window1::Extension_Change() {
    if (Extension->currentIndex() < 0)
        return;
    FileListModel *rows = ListBox1->Rows();
    for (int row = 0; row < rows->ListCount(); ++row)
        rows->SetDestinationPath(row, WithContainer(rows->DestinationPath(row), Extension->currentText()));
}

void Window1::Categorie_Change() {
    const int row = Categorie->currentIndex();
    if (Categorie->currentText().toUpper() != QLatin1String("MANUEL")) {
        // A category sets everything: the manual choices go back to "Automatique".
        SelectRow(*this, Codec_video, 0, &Window1::Codec_video_Change);
        for (QComboBox *popup : {Codec_audio, Resolution, Bitrate_video, Bitrate_audio, Sample_rate, Framerate,
                                 Aspect_ratio})
            popup->setCurrentIndex(0);
    }
    if (row == 0) {
        Open_Profile(Modele, QString());
        // Back to "Manuel" with every manual popup on "Automatique" (as a
        // category leaves them): the automatic mode gives them the choices
        // "Convertir" would take, now, so that the popups, the container and
        // the destinations show what will be written.
        ismodeauto();
    } else if (row >= 1 && row <= 7) {
        Open_Profile(Modele, CategoryGroup(row));
        selectModelContainer(*this);
    }
}
