/*
 * Runs the modal dialog that edits one row's size, crop and picture treatment next to a preview
 * clip. The constructor builds the controls, connects them, loads the selected row through
 * Event_Open and then works out the clip's path from the row's Guid. The edited values live in the
 * controls until BevelButton2_Action copies them into ifo and hands it to the list.
 * BevelButton3_Action and reject leave the row alone and delete a clip made during this opening.
 * loadFailed blocks storing, and isLoad marks the time when values are being loaded.
 */
#include "preview/preview.h"

#include "app/tabpanel.h"
#include "core/prefs.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "framework/text.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "preview/previewclip.h"
#include "preview/previewfolder.h"
#include "preview/previewframes.h"
#include "preview/previewprogress.h"
#include "preview/updownarrows.h"
#include "qtkit/movieplayer.h"
#include "qtkit/videoplay.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>

namespace {

// Returns the pointer with its own type, so a control can be created, named, placed and assigned
// in one expression. Ownership stays with the parent widget given by the caller.
template <typename T>
T *place(T *control, const char *name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// Callers give the horizontal alignment only; vertical centring is added here.
QLabel *label(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h,
              Qt::Alignment align = Qt::AlignLeft) {
    auto *lbl = place(new QLabel(text, parent), name, l, t, w, h);
    lbl->setAlignment(align | Qt::AlignVCenter);
    return lbl;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h) {
    return place(new QCheckBox(text, parent), name, l, t, w, h);
}

// Read-only to typing: the numbers are set from code.
QLineEdit *field(QWidget *parent, const char *name, int l, int t, int w, int h) {
    auto *f = place(new QLineEdit(parent), name, l, t, w, h);
    f->setReadOnly(true);
    return f;
}

// The order of the items matters: the row stores a popup's index, not its text, so inserting or
// moving an item changes the meaning of rows already stored.
QComboBox *popup(QWidget *parent, const char *name, const QStringList &items, int l, int t, int w, int h) {
    auto *p = place(new QComboBox(parent), name, l, t, w, h);
    p->addItems(items);
    return p;
}

} // namespace

// The controls must exist before connectHandlers and Event_Open use them. Without a list or a
// selected row, source and guid are not filled and no preview is prepared.
preview::preview(JobListView *list, QWidget *parent) : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("preview"));
    setWindowTitle(QStringLiteral("Preview"));
    // CustomizeWindowHint drops the platform's default title bar buttons, leaving the title and
    // the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
    connectHandlers();
    Event_Open();

    Module1::trace(QStringLiteral("Preview.Constructor"));
    isLoad = true;
    const int row = m_list ? m_list->ListIndex() : -1;
    if (row >= 0) {
        // The list keeps shell paths: a name with a blank or a quote is escaped there.
        source = Framework::FromShellPath(m_list->Rows()->SourcePath(row));
        // This Guid names the preview folder, whereas m_rowGuid, set in Event_Open, is what finds
        // the row again when storing.
        guid = m_list->Rows()->Info(row).Guid;
    }
    Modulo = Module1::PreviewModulo(Module1::Open_Prefs(QStringLiteral("modulo")));
    // FastPreviewPathNow reads the guid member, so this has to come after guid is set.
    activefile = guid.isEmpty() ? QString() : FastPreviewPathNow();
    isLoad = false;
    if (!guid.isEmpty()) {
        // A clip made now shows the row's stored settings, not a bare picture.
        Maj_vf(false);
        update();
    }
    m_opened = true;
}

// Covers a dialog destroyed without passing through reject. It stops the making and the playing
// but leaves the clip's file on disk.
preview::~preview() {
    stopMaking();
    if (Sequence)
        Sequence->stop();
}

// Gives an empty path when there is no guid or no preview folder, rather than a path built on an
// empty folder.
QString preview::FastPreviewPathNow() const {
    const QString folder = rowFolder();
    return folder.isEmpty() ? QString() : Module1::FastPreviewPath(folder, guid);
}

// Each control gets the dialog or a tab page as its parent, and Qt deletes it with that parent.
// The creation order also sets the stacking and the default tab order.
void preview::buildControls() {
    const QStringList pages{QStringLiteral("Dimension"), QStringLiteral("Crop"), QStringLiteral("Traitement")};
    Slider1 = place(new QSlider(Qt::Horizontal, this), "Slider1", 20, 374, 570, 30);
    Slider1->setRange(0, 100);
    Slider1->setSingleStep(10);
    Slider1->setPageStep(20);
    // Without tracking, valueChanged comes when the handle is released, not at each step of a
    // drag.
    Slider1->setTracking(false);
    Slider1->setTickPosition(QSlider::TicksBelow);
    frames = place(new PreviewFrames(this), "frames", 20, 14, 570, 348);
    // Lies over the middle of the frames area, and shows above it because it is created later. It
    // stays hidden until there is progress to show.
    Pbar = place(new QProgressBar(this), "Pbar", 75, 178, 461, 20);
    Pbar->setRange(0, 100);
    Pbar->setValue(0);
    Pbar->hide();
    m_progress = std::make_unique<Module1::PreviewProgress>(Pbar);
    TextField1 = place(new QLineEdit(this), "TextField1", 26, 408, 823, 22);
    TabPanel1 = place(new TabPanel(pages, this), "TabPanel1", 611, 13, 238, 203);
    // Pages are numbered from 1, in the order of the names in pages.
    QWidget *dim = TabPanel1->Page(1);
    QWidget *crop = TabPanel1->Page(2);
    QWidget *work = TabPanel1->Page(3);
    // Positions on a page are counted from the panel's corner.
    const int ox = 611, oy = 13;
    // The coordinates are the dialog's, less the panel's corner: 629 - 611 = 18 and 48 - 13 = 35
    // within the page.
    hFlip = checkBox(work, "hFlip", QStringLiteral("Retournement horizontal"), 629 - ox, 48 - oy, 200, 20);
    vFlip = checkBox(work, "vFlip", QStringLiteral("Retournement vertical"), 629 - ox, 74 - oy, 200, 20);
    width_tf = field(dim, "width_tf", 696 - ox, 117 - oy, 112, 22);
    Mode_size = popup(dim, "Mode_size",
                      {QStringLiteral("Source"), QStringLiteral("libre"), QStringLiteral("Largeur"),
                       QStringLiteral("Hauteur"), QStringLiteral("Modèle")},
                      696 - ox, 55 - oy, 137, 24);
    Height_TF = field(dim, "Height_TF", 696 - ox, 149 - oy, 112, 22);
    Label1 = label(dim, "Label1", QStringLiteral("Méthode"), 624 - ox, 57 - oy, 70, 20);
    Width_Lbl = label(dim, "Width_Lbl", QStringLiteral("Largeur"), 629 - ox, 118 - oy, 66, 20);
    Height_Lbl = label(dim, "Height_Lbl", QStringLiteral("Hauteur"), 629 - ox, 150 - oy, 66, 20);
    AR_Lock = checkBox(dim, "AR_Lock", QStringLiteral("Maintenir Aspect Ratio"), 624 - ox, 88 - oy, 200, 20);
    width_UD = place(new UpDownArrows(dim), "width_UD", 812 - ox, 116 - oy, 16, 24);
    Height_UD = place(new UpDownArrows(dim), "Height_UD", 812 - ox, 148 - oy, 16, 24);
    Deinterlace = checkBox(work, "Deinterlace", QStringLiteral("De-interlace"), 629 - ox, 100 - oy, 150, 20);
    unsharp = checkBox(work, "unsharp", QStringLiteral("Unsharp"), 629 - ox, 126 - oy, 150, 20);
    denoise = popup(work, "denoise", {QStringLiteral("Sans"), QStringLiteral("Normal"), QStringLiteral("3D")},
                    686 - ox, 155 - oy, 145, 24);
    Label2 = label(work, "Label2", QStringLiteral("Denoise"), 629 - ox, 157 - oy, 57, 20);
    denoise_nr = place(new QSlider(Qt::Horizontal, work), "denoise_nr", 685 - ox, 181 - oy, 146, 23);
    // A value set outside this range is clamped by the slider, which Event_Open uses to detect a
    // stored strength it cannot show.
    denoise_nr->setRange(0, 100000);
    denoise_nr->setSingleStep(1);
    denoise_nr->setPageStep(20);
    denoise_nr->setTracking(false);
    Modele = popup(dim, "Modele",
                   {QStringLiteral("320p (Mobile)"), QStringLiteral("360p (Mobile)"), QStringLiteral("576 (SD)"),
                    QStringLiteral("720 (HD)"), QStringLiteral("1080 (HD)")},
                   696 - ox, 184 - oy, 137, 24);
    Modele_Lbl = label(dim, "Modele_Lbl", QStringLiteral("Modèle"), 629 - ox, 185 - oy, 66, 20);
    const QString zeroTip = QStringLiteral("Maintenir ⌘ et cliquez pour remise à zéro");
    crop_left = field(crop, "crop_left", 626 - ox, 101 - oy, 61, 22);
    crop_left_ud = place(new UpDownArrows(crop), "crop_left_ud", 689 - ox, 100 - oy, 16, 24);
    crop_top = field(crop, "crop_top", 686 - ox, 66 - oy, 61, 22);
    crop_top_ud = place(new UpDownArrows(crop), "crop_top_ud", 749 - ox, 65 - oy, 16, 24);
    crop_right_ud = place(new UpDownArrows(crop), "crop_right_ud", 815 - ox, 100 - oy, 16, 24);
    crop_right = field(crop, "crop_right", 752 - ox, 101 - oy, 61, 22);
    crop_bottom = field(crop, "crop_bottom", 686 - ox, 135 - oy, 61, 22);
    crop_bottom_ud = place(new UpDownArrows(crop), "crop_bottom_ud", 749 - ox, 134 - oy, 16, 24);
    // The filter lets the dialog see the fields' events before they do, as a read-only field has
    // no click signal of its own. The tip announces the Command-click that sets a value to zero.
    for (QLineEdit *f : {crop_left, crop_top, crop_right, crop_bottom}) {
        f->setToolTip(zeroTip);
        f->installEventFilter(this);
    }
    for (QLineEdit *f : {width_tf, Height_TF})
        f->installEventFilter(this);
    // These four labels are not kept in members, as nothing here changes them later; the page owns
    // them.
    label(crop, "Label3", QStringLiteral("Haut"), 666 - ox, 45 - oy, 100, 20, Qt::AlignHCenter);
    label(crop, "Label4", QStringLiteral("Bas"), 666 - ox, 159 - oy, 100, 20, Qt::AlignHCenter);
    label(crop, "Label5", QStringLiteral("Gauche"), 621 - ox, 79 - oy, 60, 20);
    label(crop, "Label6", QStringLiteral("Droite"), 771 - ox, 126 - oy, 62, 20, Qt::AlignRight);
    PADMode = checkBox(crop, "PADMode", QStringLiteral("Adapter aux dimensions"), 626 - ox, 185 - oy, 210, 20);

    BevelButton2 = place(new QToolButton(this), "BevelButton2", 713, 372, 66, 24);
    BevelButton2->setText(QStringLiteral("Modifier"));
    // Clicking the button does not take the keyboard focus away from the control being used.
    BevelButton2->setFocusPolicy(Qt::NoFocus);
    LiveMode = checkBox(this, "LiveMode", QStringLiteral("Mode Live"), 628, 374, 84, 20);
    LiveMode->setToolTip(QStringLiteral("Activez cette option pour actualiser en temps réel les modifications. "
                                        "Attention : ce réglage peux ralentir le fonctionnement"));
    BevelButton3 = place(new QToolButton(this), "BevelButton3", 783, 372, 66, 24);
    BevelButton3->setText(QStringLiteral("Annuler"));
    BevelButton3->setFocusPolicy(Qt::NoFocus);
    MoviePlayer1 = place(new MoviePlayer(this), "MoviePlayer1", 611, 228, 238, 134);
    DisclosureTriangle1 = place(new QToolButton(this), "DisclosureTriangle1", 607, 374, 18, 18);
    DisclosureTriangle1->setArrowType(Qt::RightArrow);
    DisclosureTriangle1->setAutoRaise(true);
    // Checkable, so that isChecked() remembers the open or closed state DisclosureTriangle1_Action
    // draws.
    DisclosureTriangle1->setCheckable(true);
    DisclosureTriangle1->setFocusPolicy(Qt::NoFocus);
    DisclosureTriangle1->setToolTip(QStringLiteral("Actualiser la prévisualisation"));
    setFixedSize(869, 450);
}

// With no guid, the row folder is not even asked for, and callers get an empty string.
QString preview::rowFolder() const {
    return guid.isEmpty() ? QString() : Module1::Get_RowPreviewFolder(guid);
}

// Copies the selected row's settings into the controls. A missing row or a value that cannot be
// shown sets loadFailed, which disables BevelButton2. isLoad is still true on return; the
// constructor clears it once guid and activefile are set.
void preview::Event_Open() {
    Module1::trace(QStringLiteral("Preview.Open()"));
    isLoad = true;
    // The empty range means nothing until timegrabSet is true, which MoviePlayer1_Stop sees to.
    timegrab = QTPlgTimeRange64();
    timegrabSet = false;
    const int row = m_list ? m_list->ListIndex() : -1;
    // A null list gives row -1, so the first test also keeps m_list from being dereferenced in the
    // second.
    if (row < 0 || row >= m_list->Rows()->ListCount()) {
        loadFailed = true;
        Module1::trace(QStringLiteral("Ouverture Preview() :: Exception aucune ligne choisie"));
    } else {
        // The whole record is kept, so that fields without a control here go back unchanged when
        // the row is stored.
        ifo = m_list->Rows()->Info(row);
        m_rowGuid = m_list->Rows()->RowGuid(row);
        if (m_rowGuid.isEmpty())
            m_rowGuid = ifo.Guid;
        // The loaded values must not set one another (a preset would
        // overwrite the stored size): signals wait, the visible effects follow.
        const QList<QWidget *> loaded{width_tf, Height_TF, Mode_size, AR_Lock, vFlip, hFlip,
                                      Deinterlace, unsharp, denoise, denoise_nr, crop_left, crop_right,
                                      crop_bottom, crop_top, PADMode, Modele};
        // While blocked, setting Modele or Mode_size runs no change handler, so the stored width
        // and height survive whatever the order of the lines below.
        for (QWidget *w : loaded)
            w->blockSignals(true);
        width_tf->setText(QString::number(ifo.TargetWidth));
        Height_TF->setText(QString::number(ifo.TargetHeight));
        Mode_size->setCurrentIndex(ifo.SizeMode);
        AR_Lock->setChecked(ifo.KeepAspect);
        vFlip->setChecked(ifo.FlipVertical);
        hFlip->setChecked(ifo.FlipHorizontal);
        Deinterlace->setChecked(ifo.Deinterlace);
        unsharp->setChecked(ifo.Unsharp);
        denoise->setCurrentIndex(ifo.DenoiseMode);
        denoise_nr->setValue(ifo.DenoiseStrength);
        crop_left->setText(QString::number(ifo.CropLeft));
        crop_right->setText(QString::number(ifo.CropRight));
        crop_bottom->setText(QString::number(ifo.CropBottom));
        crop_top->setText(QString::number(ifo.CropTop));
        PADMode->setChecked(ifo.PadMode);
        Modele->setCurrentIndex(ifo.SizePreset);
        for (QWidget *w : loaded)
            w->blockSignals(false);
        // A stored index outside a popup's items cannot be shown, nor stored back.
        if (Mode_size->currentIndex() != ifo.SizeMode || denoise->currentIndex() != ifo.DenoiseMode ||
            Modele->currentIndex() != ifo.SizePreset || denoise_nr->value() != ifo.DenoiseStrength) {
            // For example, a stored SizePreset of 7 with five items leaves the popup at -1, and a
            // strength of 120000 is clamped to 100000. Storing would then replace the row's value
            // with one the user never chose.
            loadFailed = true;
            Module1::trace(QStringLiteral("Ouverture Preview() :: Exception valeur hors limites"));
        }
    }
    // The handlers were not called while signals were blocked, so they are run once by hand to
    // bring the dialog in line with the loaded modes.
    Mode_size_Change();
    denoise_Change();
    BevelButton2->setEnabled(!loadFailed);
    TextField1->hide();
    // The window loses the height of the hidden field at its bottom: 450 - 22 = 428.
    setFixedSize(869, 450 - TextField1->height());
}

// Stores the controls' values in the row and closes. Nothing happens after a failed load or while
// a clip is being made, so the dialog stays open in both cases.
void preview::BevelButton2_Action() {
    if (loadFailed || isMaking())
        return;
    // Clamps before the cast, because converting a double outside the int32_t range is undefined:
    // 3000000000 becomes 2147483647. A fraction is cut towards zero.
    const auto whole = [](const QLineEdit *f) {
        return int32_t(std::clamp<double>(Framework::Text::Val(f->text()), INT32_MIN, INT32_MAX));
    };
    ifo.TargetWidth = whole(width_tf);
    ifo.TargetHeight = whole(Height_TF);
    ifo.SizeMode = Mode_size->currentIndex();
    ifo.KeepAspect = AR_Lock->isChecked();
    ifo.FlipVertical = vFlip->isChecked();
    ifo.FlipHorizontal = hFlip->isChecked();
    ifo.Deinterlace = Deinterlace->isChecked();
    ifo.Unsharp = unsharp->isChecked();
    ifo.DenoiseMode = denoise->currentIndex();
    ifo.DenoiseStrength = denoise_nr->value();
    ifo.CropLeft = whole(crop_left);
    ifo.CropRight = whole(crop_right);
    ifo.CropBottom = whole(crop_bottom);
    ifo.CropTop = whole(crop_top);
    ifo.PadMode = PADMode->isChecked();
    ifo.SizePreset = Modele->currentIndex();
    // Back to the row that was opened, found again by its Guid.
    const int row = m_list ? m_list->Rows()->RowOfGuid(m_rowGuid) : -1;
    // A row no longer in the list gives a negative index: its settings are dropped and the dialog
    // still closes as accepted.
    if (row >= 0)
        m_list->Rows()->SetInfo(row, ifo);
    isunload = true;
    // The clip made here is kept on this path, since it goes with the settings just stored.
    accept();
}

// The row keeps its former settings, as ifo is not handed back to the list. The base class's
// reject is named explicitly because the clip has already been dropped here.
void preview::BevelButton3_Action() {
    isunload = true;
    dropUnkeptClip();
    QDialog::reject();
}

// The making is stopped first, so that nothing is still writing the clip when its file is deleted.
void preview::reject() {
    // Escape or the close box: a clip being made is stopped and thrown away.
    stopMaking();
    dropUnkeptClip();
    QDialog::reject();
}

// Does nothing for a clip that was already there when the dialog opened: only m_madeHere gives the
// right to delete activefile.
void preview::dropUnkeptClip() {
    // A clip made here shows settings the row does not keep: the next opening
    // makes one from what the row holds.
    if (!m_madeHere)
        return;
    // The sequence is stopped and let go before the file is removed, since some systems refuse to
    // delete a file still in use.
    if (Sequence) {
        Sequence->stop();
        Sequence.reset();
    }
    QFile::remove(activefile);
    // Clearing the flag makes a second call harmless.
    m_madeHere = false;
}

// For a visible dialog, the base handler calls reject(), which stops the making again and drops
// the clip. stopMaking must therefore accept being called when nothing is running.
void preview::closeEvent(QCloseEvent *event) {
    stopMaking();
    QDialog::closeEvent(event);
}

// Remembers the player's time range at the moment it stops, and marks it as valid. The trace is
// written in live mode only.
void preview::MoviePlayer1_Stop() {
    timegrab = MoviePlayer1->timeInfo();
    timegrabSet = true;
    if (LiveMode->isChecked())
        Module1::trace(QStringLiteral("MoviePlayer1->Stop() = ") + QString::number(timegrab.startInSeconds()));
}

// The arrow follows the checked state, but opening and closing both go on to Maj_video.
void preview::DisclosureTriangle1_Action() {
    DisclosureTriangle1->setArrowType(DisclosureTriangle1->isChecked() ? Qt::DownArrow : Qt::RightArrow);
    Maj_video();
}
