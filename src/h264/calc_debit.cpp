/*
 * Keeps a bitrate and a file size in step in a small modal window, for a duration, frame count and
 * audio bitrate taken over when the window is built. The constructor parses the opener's texts
 * into static values, builds and connects the fields, and only then fills them. A change in one
 * field runs its handler, which computes the other; two flags stop that write from coming back as
 * a new change. The buttons leave the outcome in the static values before the window closes.
 */
#include "h264/calc_debit.h"

#include "core/helpers.h"
#include "framework/seams.h"
#include "framework/text.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cmath>
#include <limits>

using Framework::Text::IsNumeric;
using Framework::Text::Val;

int32_t calc_debit::Debit_video = 0;
int32_t calc_debit::Debit_audio = 0;
int32_t calc_debit::framecount = 0;
int64_t calc_debit::duree_en_ms = 0;
bool calc_debit::valider = false;

namespace {

// About 10.4 bytes a frame: 90000 frames cost 914 KB.
constexpr double OverheadKBPerFrame = 0.01015625;

// Drops the fraction, and gives 0 for NaN, infinity or a value outside 32 bits, since casting such
// a double is undefined. A value such as -2147483648.9 still passes, because it is cut to
// -2147483648.
int32_t wholePart32(double v) {
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0)
        return 0;
    return static_cast<int32_t>(v);
}

// The 64-bit counterpart; its bound lies a little under 2^63 (about 9.22e18), so values close to
// the limit give 0 as well.
int64_t wholePart64(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    return static_cast<int64_t>(v);
}

// Runs a function on the key presses of a field; the key always goes on.
class KeyHook : public QObject {
public:
    // The field becomes the parent and deletes the hook with itself, which is why the callers keep
    // no pointer to it.
    KeyHook(QLineEdit *field, std::function<void(int)> onKey)
        : QObject(field), m_onKey(std::move(onKey)) {
        field->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            m_onKey(static_cast<QKeyEvent *>(event)->key());
        return false;
    }

private:
    std::function<void(int)> m_onKey;
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    // Keyboard focus stays in the text fields, and Enter pressed there does not trigger a button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

} // namespace

calc_debit::calc_debit(const QString &video, const QString &audio, const QString &frames,
                       const QString &durationMs, QWidget *parent)
    : QDialog(parent) {
    valider = false;
    Debit_audio = wholePart32(Val(audio));
    Debit_video = wholePart32(Val(video));
    framecount = wholePart32(Val(frames));
    duree_en_ms = wholePart64(Val(durationMs));

    setObjectName(QStringLiteral("calc_debit"));
    setWindowTitle(QStringLiteral("Débit/Taille"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(299, 130);

    Label1 = new QLabel(QStringLiteral("Débit binaire"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 15, 100, 20);
    Debit = new QLineEdit(this);
    Debit->setObjectName(QStringLiteral("Debit"));
    Debit->setGeometry(160, 14, 119, 22);
    BevelButton3 = makeButton(this, "BevelButton3", QStringLiteral("Taille en Mo"), {20, 48, 128, 22});
    Taille = new QLineEdit(this);
    Taille->setObjectName(QStringLiteral("Taille"));
    Taille->setGeometry(160, 48, 119, 22);
    BevelButton1 = makeButton(this, "BevelButton1", QStringLiteral("OK"), {20, 88, 119, 22});
    BevelButton2 = makeButton(this, "BevelButton2", QStringLiteral("Annuler"), {160, 88, 119, 22});
    setTabOrder(Debit, Taille);

    BevelButton3_Open();

    connect(BevelButton1, &QPushButton::clicked, this, &calc_debit::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &calc_debit::BevelButton2_Action);
    connect(Debit, &QLineEdit::textChanged, this, &calc_debit::Debit_TextChange);
    connect(Taille, &QLineEdit::textChanged, this, &calc_debit::Taille_TextChange);
    new KeyHook(Debit, [this](int key) { Debit_KeyDown(key); });
    new KeyHook(Taille, [this](int key) { Taille_KeyDown(key); });

    // Comes after the connections, so filling Debit already runs Debit_TextChange; start is still
    // true and keeps Taille_TextChange idle meanwhile.
    Event_Open();
    if (parent)
        move(parent->frameGeometry().center() - rect().center());
}

// Sound and video are each cut to whole megabytes, then the container's share is added and the sum
// rounded. With 3600000 ms, 90000 frames, audio 128 and bitrate 1000: 56 + 439 + 914/1024 =
// 495.89, so "496".
QString calc_debit::getTaille(const QString &bitrate) {
    const double d = static_cast<double>(duree_en_ms);
    const int64_t audio = wholePart64(static_cast<double>(int64_t(Debit_audio) * duree_en_ms)
                                      / 1000.0 / 8.0 / 1024.0);
    const int64_t video = wholePart64(Val(bitrate) * d / 1000.0 / 8.0 / 1024.0);
    const int64_t overhead = wholePart64(framecount * OverheadKBPerFrame);
    const double size = static_cast<double>(video + audio) + static_cast<double>(overhead) / 1024.0;
    return QString::number(wholePart64(std::round(size)));
}

// Takes the container's share off the size, spreads the rest over the duration and subtracts the
// sound. It does not invert getTaille exactly: for the same hour, 496 MB leaves 506990 KB, a total
// of 1127 kbit/s, and 1127 - 128 gives "999", not 1000. A small size can give a negative text.
QString calc_debit::getDebit(const QString &size) {
    // The openers never pass a duration of 0; were one to come, no rate fits.
    if (duree_en_ms <= 0)
        return QStringLiteral("0");
    const int64_t overhead = wholePart64(std::round(framecount * OverheadKBPerFrame));
    const int64_t kilobytes = wholePart64(std::round(Val(size) * 1024.0)) - overhead;
    const int64_t bits = kilobytes * 8 * 1024;
    const double rate = std::round(static_cast<double>(bits) / (duree_en_ms / 1000.0) / 1024.0);
    return QString::number(wholePart64(rate) - Debit_audio);
}

// The longer the film, the less one megabyte changes its bitrate, so the step grows. The limits
// themselves belong to the lower step: 1200 seconds gives 5, 1201 gives 10.
int calc_debit::SizeStep() {
    const int64_t seconds = static_cast<int64_t>(std::floor(duree_en_ms / 1000.0));
    if (seconds > 4800) return 50;
    if (seconds > 2400) return 20;
    if (seconds > 1200) return 10;
    if (seconds > 600) return 5;
    return 1;
}

const QList<QPair<QString, QString>> &calc_debit::SizePresets() {
    static const QList<QPair<QString, QString>> presets = {
        {QStringLiteral("700 Mo"), QStringLiteral("700")},
        {QStringLiteral("800 Mo"), QStringLiteral("800")},
        {QStringLiteral("1/3 DVD"), QStringLiteral("1493")},
        {QStringLiteral("DVD"), QStringLiteral("4480")},
        {QStringLiteral("-"), QString()},
        {QStringLiteral("Vimeo"), QStringLiteral("500")},
        {QStringLiteral("Wat.tv"), QStringLiteral("200")},
    };
    return presets;
}

// Reads the field afresh, whatever the handlers made of it: a text without a leading number counts
// as 0 and is raised to MinimumBitrate. The shared values are set before done(), which does not
// pass through reject(), so valider stays true.
void calc_debit::BevelButton1_Action() {
    const int32_t typed = wholePart32(Val(Debit->text()));
    Debit_video = std::max(typed, MinimumBitrate);
    valider = true;
    done(QDialog::Accepted);
}

void calc_debit::BevelButton2_Action() {
    valider = false;
    done(QDialog::Rejected);
}

// Escape and the close box count as "Annuler".
void calc_debit::reject() {
    valider = false;
    QDialog::reject();
}

// A text that IsNumeric refuses leaves the size as it was. blockdebit is up while Taille is
// written, so Taille_TextChange does not answer by replacing the typed 1000 with 999.
void calc_debit::Debit_TextChange() {
    if (!IsNumeric(Debit->text()))
        return;
    blockdebit = true;
    if (!blocktaille)
        Taille->setText(getTaille(Debit->text()));
    blockdebit = false;
}

// Mirror of Debit_TextChange, with blocktaille protecting the typed size; start also holds it back
// until Event_Open has finished.
void calc_debit::Taille_TextChange() {
    if (!IsNumeric(Taille->text()) || start)
        return;
    blocktaille = true;
    if (!blockdebit)
        Debit->setText(getDebit(Taille->text()));
    blocktaille = false;
}

// Steps by 50, or by 10 with the command key. setText emits textChanged, so the size follows by
// itself; the returned value is not used by the KeyHook.
bool calc_debit::Debit_KeyDown(int key) {
    const int step = Framework::Keyboard::CommandKey() ? 10 : 50;
    const int value = wholePart32(Val(Debit->text()));
    if (key == Qt::Key_Up)
        Debit->setText(QString::number(Module1::GetPreviousMod(value, step)));
    else if (key == Qt::Key_Down)
        Debit->setText(QString::number(Module1::GetNextMod(value, step)));
    return false;
}

bool calc_debit::Taille_KeyDown(int key) {
    const int value = wholePart32(Val(Taille->text()));
    if (key == Qt::Key_Up)
        Taille->setText(QString::number(Module1::GetPreviousMod(value, SizeStep())));
    else if (key == Qt::Key_Down)
        Taille->setText(QString::number(Module1::GetNextMod(value, SizeStep())));
    return false;
}

void calc_debit::BevelButton3_Open() {
    BevelButton3->setText(QStringLiteral("Taille en Mo"));
    BevelButton3->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
    auto *menu = new QMenu(BevelButton3);
    menu->setObjectName(QStringLiteral("BevelButton3Menu"));
    const auto &presets = SizePresets();
    for (int row = 0; row < presets.size(); ++row) {
        if (presets.at(row).first == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(presets.at(row).first);
        // The row is the index in SizePresets(), separator included, so it must not be replaced by
        // a count of menu actions.
        connect(a, &QAction::triggered, this, [this, row] { BevelButton3_Action(row); });
    }
    BevelButton3->setMenu(menu);
}

void calc_debit::BevelButton3_Action(int row) {
    const auto &presets = SizePresets();
    if (row < 0 || row >= presets.size() || presets.at(row).second.isEmpty())
        return;
    Taille->setText(presets.at(row).second);
}

// Shows the opener's bitrate and the size it gives. start falls last: from then on a change of
// size rewrites the bitrate.
void calc_debit::Event_Open() {
    Debit->setText(QString::number(Debit_video));
    Taille->setText(getTaille(Debit->text()));
    start = false;
}
