// The preview window's size, crop and filter controls, and its filter chain.
#include "preview/preview.h"

#include "core/helpers.h"
#include "core/trace.h"
#include "framework/seams.h"
#include "framework/text.h"
#include "preview/previewchain.h"
#include "preview/updownarrows.h"
#include "qtkit/movieplayer.h"
#include "qtkit/videoplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <cmath>

namespace {

// Cuts the fraction towards zero. The clamp comes before the cast because converting a double that
// int cannot hold is undefined, and these values come from typed text.
int whole(double value) {
    return int(std::clamp<double>(std::trunc(value), INT32_MIN, INT32_MAX));
}

// v - (k mod M), with k the whole value of v: the step's multiple on the side
// of zero, but never below one step (a size of 0 is no picture).
double snap(double v, int modulo) {
    // With a modulo of 16, 725 loses 725 % 16 = 5 and gives 720, while 10 would give 0 and is
    // raised to 16.
    return std::max<double>(v - (whole(v) % modulo), modulo);
}

} // namespace

// Ties the controls to their handlers. Most changes end in Maj_vf(true), which rebuilds the filter
// chain and may make a new clip.
void preview::connectHandlers() {
    connect(hFlip, &QCheckBox::toggled, this, [this] { Maj_vf(true); });
    connect(vFlip, &QCheckBox::toggled, this, [this] { Maj_vf(true); });
    connect(Deinterlace, &QCheckBox::toggled, this, [this] { Maj_vf(true); });
    connect(unsharp, &QCheckBox::toggled, this, [this] { Maj_vf(true); });
    connect(denoise, &QComboBox::currentIndexChanged, this, [this] {
        denoise_Change();
        Maj_vf(true);
    });
    connect(Mode_size, &QComboBox::currentIndexChanged, this, [this] {
        Mode_size_Change();
        Maj_vf(true);
    });
    connect(Modele, &QComboBox::currentIndexChanged, this, &preview::Modele_Change);
    connect(width_UD, &UpDownArrows::Up, this, [this] { width_UD_Step(true); });
    connect(width_UD, &UpDownArrows::Down, this, [this] { width_UD_Step(false); });
    connect(Height_UD, &UpDownArrows::Up, this, [this] { Height_UD_Step(true); });
    connect(Height_UD, &UpDownArrows::Down, this, [this] { Height_UD_Step(false); });
    const std::pair<QLineEdit *, UpDownArrows *> crops[] = {
        {crop_left, crop_left_ud}, {crop_top, crop_top_ud}, {crop_right, crop_right_ud}, {crop_bottom, crop_bottom_ud}};
    for (const auto &[f, arrows] : crops) {
        // textChanged also fires when code sets the text, so the crop arrows and the Command-click
        // rebuild the chain through this connection without calling Maj_vf themselves.
        connect(f, &QLineEdit::textChanged, this, &preview::crop_TextChange);
        // The lambdas outlive the loop, so each takes its own copy of the pointer; a plain
        // variable is used because C++17 lambdas cannot capture a structured binding.
        QLineEdit *fieldOf = f;
        connect(arrows, &UpDownArrows::Up, this, [this, fieldOf] { crop_ud_Step(fieldOf, true); });
        connect(arrows, &UpDownArrows::Down, this, [this, fieldOf] { crop_ud_Step(fieldOf, false); });
    }
    connect(BevelButton2, &QToolButton::clicked, this, &preview::BevelButton2_Action);
    connect(BevelButton3, &QToolButton::clicked, this, &preview::BevelButton3_Action);
    connect(DisclosureTriangle1, &QToolButton::clicked, this, &preview::DisclosureTriangle1_Action);
    connect(MoviePlayer1, &MoviePlayer::stopped, this, &preview::MoviePlayer1_Stop);
    connect(Slider1, &QSlider::valueChanged, this, &preview::Slider1_ValueChanged);
}

// For the two size fields a key press is settled here: true swallows it, false lets the field
// handle it. Focus loss and mouse presses only add a side effect and go on to the base class. Any
// other watched QLineEdit is taken for a crop field, so watching one that is not would let a
// Command-click set it to 0.
bool preview::eventFilter(QObject *watched, QEvent *event) {
    auto *f = qobject_cast<QLineEdit *>(watched);
    if (f && (f == width_tf || f == Height_TF)) {
        if (event->type() == QEvent::KeyPress)
            return SizeField_KeyDown(f, static_cast<QKeyEvent *>(event)->text());
        if (event->type() == QEvent::FocusOut)
            SizeField_LostFocus(f);
    } else if (f && event->type() == QEvent::MouseButtonPress) {
        crop_MouseDown(f);
    }
    return QDialog::eventFilter(watched, event);
}

bool preview::SizeField_KeyDown(QLineEdit *, const QString &key) {
    // Digits and control keys pass; anything else (forward delete too) is swallowed.
    if (key.size() == 1 && key.at(0).isDigit())
        return false;
    // Keys that give no text, such as arrows and modifiers, must reach the field or the cursor
    // could not be moved.
    if (key.isEmpty())
        return false;
    // Backspace (8), Tab (9) and Return (13) are below 32 and pass; letters and forward delete
    // (127) are not.
    return !(key.size() == 1 && key.at(0).unicode() < 32);
}

void preview::SizeField_LostFocus(QLineEdit *field) {
    // Text that is not a number, an empty field for instance, is left as it stands.
    if (!Framework::Text::IsNumeric(field->text()))
        return;
    field->setText(Module1::ChainNumber(snap(Framework::Text::Val(field->text()), Modulo)));
}

namespace {
// One step, then the snap: with a modulo of 16, 725 goes up to 741 and lands on 736, or down to
// 709 and lands on 704. Stepping down from 16 stays at 16.
double stepSize(double v, bool up, int modulo) {
    return snap(up ? v + modulo : v - modulo, modulo);
}
} // namespace

void preview::width_UD_Step(bool up) {
    const double w = stepSize(Framework::Text::Val(width_tf->text()), up, Modulo);
    width_tf->setText(Module1::ChainNumber(w));
    const double r = MovieRatio();
    // The other side follows only in mode 1, where both fields are shown. The test on r also keeps
    // the division below from a zero ratio.
    if (AR_Lock->isChecked() && Sequence && Mode_size->currentIndex() == 1 && r > 0) {
        const int h = int(std::lround(w / r));
        // For a width of 1280 and a ratio of 2.35, 544.7 rounds to 545 and is cut to 544.
        Height_TF->setText(QString::number(std::max(h - h % Modulo, Modulo)));
    }
    Maj_vf(true);
}

void preview::Height_UD_Step(bool up) {
    const double h = stepSize(Framework::Text::Val(Height_TF->text()), up, Modulo);
    Height_TF->setText(Module1::ChainNumber(h));
    const double r = MovieRatio();
    if (AR_Lock->isChecked() && Sequence && Mode_size->currentIndex() == 1 && r > 0) {
        const int w = int(std::lround(h * r));
        // Rounding down makes the lock approximate: a height of 544 at a ratio of 2.35 gives 1278,
        // cut to 1264, not the 1280 that led to 544.
        width_tf->setText(QString::number(std::max(w - w % Modulo, Modulo)));
    }
    Maj_vf(true);
}

void preview::Mode_size_Change() {
    const int index = Mode_size->currentIndex();
    // A combo box without a selection reports -1; the controls then keep their visibility.
    if (index < 0 || index > 4)
        return;
    // Mode 1 shows both fields, 2 the width alone, 3 the height alone; 0 and 4 show neither.
    const bool width = index == 1 || index == 2;
    const bool height = index == 1 || index == 3;
    for (QWidget *w : {static_cast<QWidget *>(width_tf), static_cast<QWidget *>(width_UD), Width_Lbl})
        w->setVisible(width);
    for (QWidget *w : {static_cast<QWidget *>(Height_TF), static_cast<QWidget *>(Height_UD), Height_Lbl})
        w->setVisible(height);
    AR_Lock->setVisible(index == 1);
    Modele->setVisible(index == 4);
    Modele_Lbl->setVisible(index == 4);
    if (index == 4) {
        // The preset list takes the row of the width field, which is hidden in this mode.
        Modele->move(Modele->x(), width_tf->y() - 2);
        Modele_Lbl->move(Modele_Lbl->x(), Width_Lbl->y());
    }
}

void preview::Modele_Change() {
    // While the row loads, the stored size stays as it was stored.
    if (isLoad)
        return;
    const int index = Modele->currentIndex();
    const int height = Module1::PresetHeight(index);
    if (height == 0)
        return;
    // The height goes in before the deinterlace box is ticked: if that box was off, its toggled
    // signal runs Maj_vf at once, which reads this field.
    Height_TF->setText(QString::number(height));
    if (index < 4)
        Deinterlace->setChecked(true);
    const double r = MovieRatio();
    // Without an open movie there is no ratio: the new height stays and the width keeps its former
    // value.
    if (!Sequence || r <= 0) {
        Module1::trace(QStringLiteral("Modele.Change() > Exception pas de prévisualisation ouverte"));
        return;
    }
    // At 16:9 a height of 480 gives 853.3, rounded to 853 and cut to 848 with a modulo of 16.
    const int w = int(std::lround(Framework::Text::Val(Height_TF->text()) * r));
    width_tf->setText(QString::number(w - w % Modulo));
}

void preview::denoise_Change() {
    denoise_nr->setVisible(denoise->currentIndex() == 1);
}

void preview::crop_TextChange() {
    Maj_vf(true);
}

bool preview::crop_MouseDown(QLineEdit *field) {
    if (Framework::Keyboard::CommandKey())
        field->setText(QStringLiteral("0"));
    // The caller ignores this result, so the click still places the cursor in the field.
    return false;
}

void preview::crop_ud_Step(QLineEdit *field, bool up) {
    const int value = whole(Framework::Text::Val(field->text()));
    const bool horizontal = field == crop_left || field == crop_right;
    QLineEdit *opposite = field == crop_left ? crop_right
                          : field == crop_right ? crop_left
                          : field == crop_top  ? crop_bottom
                                               : crop_top;
    // Both crops of an axis share the source's size on that axis, not the preview movie's.
    const int limit = horizontal ? ifo.SourceWidth : ifo.SourceHeight;
    if (!up) {
        const int p = Module1::GetPreviousMod(value, Modulo);
        // A step that would fall below zero leaves the field alone.
        if (p >= 0)
            field->setText(QString::number(p));
        return;
    }
    const int n = Module1::GetNextMod(value, Modulo);
    // At least one step of picture stays on each axis.
    if (n + whole(Framework::Text::Val(opposite->text())) <= limit - Modulo)
        field->setText(QString::number(n));
}

double preview::MovieRatio() const {
    // As the picture is seen: an anamorphic preview's stored width says nothing.
    return Sequence && Sequence->isValid() ? Sequence->movie()->displayRatio() : 0.0;
}

// Gathers the controls into one input, has the chain built and puts it in TextField1. A false vid
// rebuilds the text without starting a clip, as frames_DoubleClick needs because it calls
// Maj_video itself.
QString preview::Maj_vf(bool vid) {
    // Signals sent before the constructor has set activefile do nothing here.
    if (activefile.isEmpty())
        return QString();
    Module1::trace(QStringLiteral("Maj_Vf() :: vid = ") + Framework::Text::BoolText(vid));
    Module1::PreviewChainInput in;
    in.deinterlace = Deinterlace->isChecked();
    if (Sequence && Sequence->isValid())
        in.samples = Sequence->samplesCount();
    in.unsharp = unsharp->isChecked();
    in.denoise = denoise->currentIndex();
    in.denoiseStrength = denoise_nr->value();
    in.hFlip = hFlip->isChecked();
    in.vFlip = vFlip->isChecked();
    in.cropLeft = crop_left->text();
    in.cropTop = crop_top->text();
    in.cropRight = crop_right->text();
    in.cropBottom = crop_bottom->text();
    in.padMode = PADMode->isChecked();
    in.sourceWidth = ifo.SourceWidth;
    in.sourceHeight = ifo.SourceHeight;
    in.sizeMode = Mode_size->currentIndex();
    in.widthText = width_tf->text();
    in.heightText = Height_TF->text();
    in.modele = Modele->currentIndex();
    const Module1::PreviewChain chain = Module1::PreviewFilterChain(in);
    if (chain.failed) {
        Module1::trace(QStringLiteral("Maj_Vf() -> Exception"));
        Module1::trace(QStringLiteral("Maj_Vf() -> cmd = ") + chain.chain);
        // A failed chain is returned but not shown: TextField1 keeps the last good one and no clip
        // is made.
        return chain.chain;
    }
    if (in.sizeMode == 4) {
        const int w = int(std::lround(Framework::Text::Val(Height_TF->text()) * MovieRatio()));
        width_tf->setText(QString::number(w - w % Modulo));
    }
    // This must come before Maj_video, which takes its filters from this field.
    TextField1->setText(chain.chain);
    // Holding Command puts off the live clip, so several settings can be changed, or a crop
    // cleared by Command-click, without running ffmpeg each time.
    if (LiveMode->isChecked() && vid && !Framework::Keyboard::CommandKey())
        Maj_video();
    Module1::trace(QStringLiteral("Maj_Vf() -> cmd = ") + chain.chain);
    return chain.chain;
}
