/*
 * Copies the tab's controls into one JoinSettings value and derives the frame size, the frame rate
 * and any reason to refuse from it. The sizes stay as typed text and are read through
 * NormalisedSizeText, the same rule the fields follow on losing the focus. A side of 0 means
 * unusable, and JoinRefusal turns it into a message.
 */
#include "quicktime/joinsettings.h"

#include "app/custombutton.h"
#include "app/window1.h"
#include "framework/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <cmath>

namespace Module1 {

namespace {

// The encoder's limit; larger frames are refused before anything is asked.
constexpr int kMaxJoinSide = 8192;

// The range is tested before the cast, so a huge number cannot overflow int: "-640" gives 640,
// "9000" gives 0.
int sideOf(const QString &text) {
    const double v = Framework::Text::Val(NormalisedSizeText(text));
    return v >= 1 && v <= kMaxJoinSide ? int(v) : 0;
}

} // namespace

QString NormalisedSizeText(const QString &text) {
    if (!Framework::Text::IsNumeric(text))
        return QStringLiteral("0");
    const double v = std::abs(Framework::Text::Val(text));
    // Keeps the value well within what llround can return.
    if (!std::isfinite(v) || v > 1e15)
        return QStringLiteral("0");
    return QString::number(std::llround(v));
}

int JoinSettings::width() const { return sideOf(widthText); }
int JoinSettings::height() const { return sideOf(heightText); }

JoinSettings ReadJoinSettings(const Window1 &w) {
    JoinSettings s;
    // Without a selected row codecType stays empty, which JoinRefusal reports.
    if (w.PopupMenu6->currentIndex() >= 0)
        s.codecType = w.PopupMenu6->currentData().toString();
    s.quality = w.Slider2->value();
    s.useDialog = w.CheckBox3->isChecked();
    s.widthText = w.video_width->text();
    s.heightText = w.video_height->text();
    s.ntsc = w.PopupMenu5->currentIndex() == 1;
    s.titleTemplate = w.Quicktitle->text();
    s.font = w.PopupMenu7->currentText();
    s.titleSize = w.Title_size->value();
    s.titleX = w.Title_PosHz->value();
    s.titleY = w.Title_PosVl->value();
    s.titleColor = w.CustomButton1->buttoncolor;
    s.source = ReadQuicktimeSettings(w);
    return s;
}

QString JoinRefusal(const JoinSettings &s) {
    if (s.width() == 0 || s.height() == 0)
        return QStringLiteral("La résolution du film doit être comprise entre 1 et %1 pixels de côté.")
            .arg(kMaxJoinSide);
    if (s.codecType.isEmpty())
        return QStringLiteral("Choisissez un codec vidéo dans l'onglet « Joindre et convertir » avant de joindre.");
    return QString();
}

JoinRate JoinFrameRate(const JoinSettings &s) {
    return s.ntsc ? JoinRate{30000, 1001} : JoinRate{25, 1};
}

} // namespace Module1
