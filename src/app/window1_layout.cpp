/*
 * Describes the main window as data: a single table with an entry for each control, giving the
 * window member it belongs to, its kind, place, group or tab page, caption, choices and starting
 * state. Nothing here creates a widget. The table is built at the first call of Controls and then
 * stays unchanged, and Find looks up one entry in it by name. PageCaptions holds the tab titles
 * and serves the table too, which passes them to the tab panel as its text. The position of a
 * title gives the page number that the entries use.
 */
#include "app/window1_layout.h"

#include "app/custombutton.h"
#include "app/linklabel.h"
#include "app/tabpanel.h"
#include "app/window1.h"
#include "medialist/joblistview.h"
#include "qtkit/movieplayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

namespace Window1Layout {

namespace {

// Takes the member pointer and the name from one token, so the two cannot drift apart:
// M(Framerate) gives &Window1::Framerate and the name "Framerate". Renaming a member therefore
// renames its entry, and strings that refer to it, such as the parent names below, have to follow
// by hand. Designated initializers must keep the order in which the struct declares its fields, so
// M comes first in an entry and the other fields follow in one fixed order.
#define M(control) .member = &Window1::control, .name = QStringLiteral(#control)

// Builds a popup's choices from plain literals, keeping their order. The bytes are decoded as
// UTF-8, so an accented entry such as "Qualité" comes out whole as long as the source is saved and
// compiled as UTF-8. x264_mode_Change decodes its names the same way before it compares them.
QStringList L(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// A group box stands before the controls that name it as parent, and TabPanel1 before those with a
// page, so a pass from top to bottom meets each container first; new entries should keep to that.
// This function must not call Controls or Find, whose table is still being built while it runs.
std::vector<Control> makeTable() {
    using K = Kind;
    // For PopupMenu1, beside "avec type de fichier" in the import group. The list is separate from
    // the container list below: VOB and MTS can be picked here but are not among the Extension
    // choices, and WMV is there but not here.
    const QStringList fileTypes = L({"Automatique", "AVI", "MOD", "TOD", "M2T", "MPG", "VOB", "MP4",
                                     "MOV", "FLV", "DV", "MTS", "MKV"});
    // "x264" and "h.264" are two separate choices, so code that tests the text has to tell them
    // apart. Lists that begin with "Automatique" keep it at index 0, the entry a Qt combo box
    // shows when it is filled and nothing else is set.
    const QStringList videoCodecs = L({"Automatique", "MPEG1", "MPEG2", "DVD", "DV", "Flash", "x264",
                                       "h.264", "XVID", "DIVX", "MPEG4", "mjpeg", "DNxHD"});
    // Names rather than pixel sizes, unlike qtSizes, so code that reads this popup has to turn the
    // name into a width and a height. "Source" and "Source personnalisée" name no size of their
    // own.
    const QStringList resolutions = L({"Automatique", "Source", "Source personnalisée", "QCIF",
                                       "QVGA", "CIF", "VGA", "DV/D1 4/3", "DV/D1 16/9 Large",
                                       "720 (HD Ready)", "HDV", "1080 (Full HD)"});
    // Plain numbers in kbps, the unit standing in the label beside the popup, so 8500 means 8.5
    // Mbit/s. A value put in between shifts the index of those after it.
    const QStringList videoBitrates = L({"Automatique", "100", "200", "300", "400", "500", "600",
                                         "800", "1000", "1150", "1500", "2000", "3000", "4000",
                                         "6000", "8500", "10000", "15000", "19000", "25000",
                                         "28500", "30000"});
    // The rate stands in brackets after the standard's name, so the text as a whole is no number.
    // 29.97 is the rounded form of 30000/1001, which remuxRates lists as a fraction.
    const QStringList frameRates = L({"Automatique", "PAL (25.00 fps)", "NTSC (29.97 fps)"});
    // ARDVD has its own list without "Automatique": "16:9" is index 2 here and index 1 there.
    const QStringList aspects = L({"Automatique", "4:3", "16:9"});
    // The DVD and H.264 pages have shorter lists of their own, so the same index means another
    // codec in each popup: 1 is "AC3" here, "MP2" in CodecaudioDVD and "AAC" in x264_AudioCodec.
    const QStringList audioCodecs = L({"Automatique", "AC3", "AAC", "MP2", "MP3", "OGG", "PCM"});
    // In Hz. Despite its name, x264_Framerate holds these same eight rates without "Automatique"
    // and stands beside "Fréquence Hz", so its indexes are one lower: 44100 is 7 here and 6 there.
    const QStringList sampleRates = L({"Automatique", "11025", "12000", "16000", "22050", "24000",
                                       "32000", "44100", "48000"});
    // In kbps, for Bitrate_audio alone; BitrateaudioDVD and x264_AudioBitrate carry shorter lists
    // in their own entries. 192 is index 10 here, 3 in the DVD list and 4 in the H.264 one, so a
    // choice can be carried across by its text but not by its index.
    const QStringList audioBitrates = L({"Automatique", "24", "32", "48", "56", "64", "96", "112",
                                         "128", "160", "192", "224", "256", "288", "320", "352",
                                         "384", "416", "448"});
    // "Manuel" has to stay first: BevelButton1_Action recognises it by index 0 of Categorie.
    const QStringList categories = L({"Manuel", "Video générique", "Video PAL", "Video NTSC",
                                      "Audio", "iMovie", "Internet", "Mobile"});
    // There is no "Automatique" here. TabPanel1_Change looks "MP4" up by its text and restores the
    // former container by its index, so that entry must keep its wording and the list must not be
    // reordered while the window is open.
    const QStringList extensions = L({"AVI", "MOD", "TOD", "M2T", "MPG", "MP4", "MOV", "FLV", "DV",
                                      "WMV", "MKV"});
    // After "Automatique" the entries are FFmpeg's own names for its scaling methods, so they stay
    // untranslated and in lower case, unlike the captions around them.
    const QStringList resizeMethods = L({"Automatique", "fast_bilinear", "bilinear", "bicubic",
                                         "neighbor", "area", "bicublin", "gauss", "sinc",
                                         "lanczos", "spline"});
    // Two rates are kept as exact fractions: 30000/1001 is about 29.970 and 24000/1001 about
    // 23.976. The difference counts over time: an hour at 30 has 108000 frames, at 30000/1001
    // about 107892.
    const QStringList remuxRates = L({"Automatique", "24", "25", "30", "24000/1001", "30000/1001"});
    // Shared by PopupMenu8 on page 2 and PopupMenu11 on page 3, so a change here reaches both
    // QuickTime pages and an index means the same in each.
    const QStringList qtAudio = L({"pcm 16 bits", "pcm 24 bits", "pcm 32 bits", "AAC", "MP3"});
    // Shared by PopupMenu9 and PopupMenu10 in the same way. After "Source" each entry is the
    // width, a small x and the height without spaces, so 1280x720 splits at the x into 1280 and
    // 720; a new size should keep that form.
    const QStringList qtSizes = L({"Source", "128x96", "176x144", "352x288", "640x480", "720x480",
                                   "704x576", "720x576", "1280x720", "1440x1080", "1920x1080"});

    // These strings repeat the group boxes' names as M writes them. The compiler does not compare
    // them with the members, so a misspelt or outdated one would name a parent that is not in the
    // table.
    const QString vid = QStringLiteral("GroupBox1");
    const QString aud = QStringLiteral("GroupBox2");
    // GroupBox4 is itself the parent of GroupBox1, GroupBox2 and GroupBox6, so nesting goes two
    // deep: Codec_video sits in GroupBox1, which sits in GroupBox4.
    const QString conv = QStringLiteral("GroupBox4");
    const QString cont = QStringLiteral("GroupBox6");
    // GroupBox3 and GroupBox4 have no page: with their contents they stand above the tab panel,
    // outside its pages.
    const QString imp = QStringLiteral("GroupBox3");
    // Controls in this group give page 6 as well as the parent, and so does the group box itself;
    // moving the group to another page means changing the number in each of them.
    const QString avchd = QStringLiteral("GroupBox7");
    const QString source = QStringLiteral("GroupBox8");

    // Geometry is x, y, width, height, and a grouped control is measured from the same origin as
    // its group: Codec_video at 157, 381 lies 132 to the right of and 25 below the corner of
    // GroupBox1 at 25, 356. x264_modeQP and x264_VideoBitrate overlap at x 372 because
    // x264_mode_Change shows one or the other. That handler compares the item texts of x264_mode,
    // so a new wording must be made there too. In Qt's count from 0, value 6 among the x264_Preset
    // items is "slow".
    return {
        // Conversion settings group and its three sub-groups.
        {M(GroupBox4), .kind = K::GroupBox, .geometry = {14, 306, 693, 218}, .text = "Paramètres de conversion"},
        {M(GroupBox1), .kind = K::GroupBox, .parent = conv, .geometry = {25, 356, 330, 162}, .text = "Vidéo"},
        {M(Codec_video), .kind = K::PopupMenu, .parent = vid, .geometry = {157, 381, 182, 20}, .items = videoCodecs},
        {M(StaticText1), .kind = K::Label, .parent = vid, .geometry = {36, 382, 100, 20}, .text = "Compression"},
        {M(StaticText2), .kind = K::Label, .parent = vid, .geometry = {36, 436, 121, 20}, .text = "Débit binaire kbps"},
        {M(Bitrate_video), .kind = K::PopupMenu, .parent = vid, .geometry = {157, 435, 182, 20}, .items = videoBitrates},
        {M(Framerate), .kind = K::PopupMenu, .parent = vid, .geometry = {157, 462, 182, 20}, .items = frameRates},
        {M(StaticText3), .kind = K::Label, .parent = vid, .geometry = {36, 463, 121, 20}, .text = "Images/sec"},
        {M(StaticText4), .kind = K::Label, .parent = vid, .geometry = {36, 409, 121, 20}, .text = "Résolution"},
        {M(Resolution), .kind = K::PopupMenu, .parent = vid, .geometry = {157, 408, 182, 20}, .items = resolutions},
        {M(Aspect_ratio), .kind = K::PopupMenu, .parent = vid, .geometry = {157, 489, 182, 20}, .items = aspects},
        {M(StaticText11), .kind = K::Label, .parent = vid, .geometry = {36, 490, 121, 20}, .text = "Aspect Ratio"},
        {M(GroupBox2), .kind = K::GroupBox, .parent = conv, .geometry = {372, 356, 330, 109}, .text = "Audio"},
        {M(StaticText5), .kind = K::Label, .parent = aud, .geometry = {383, 382, 100, 20}, .text = "Compression"},
        {M(Codec_audio), .kind = K::PopupMenu, .parent = aud, .geometry = {504, 381, 182, 20}, .items = audioCodecs},
        {M(Bitrate_audio), .kind = K::PopupMenu, .parent = aud, .geometry = {504, 435, 182, 20}, .items = audioBitrates},
        {M(Sample_rate), .kind = K::PopupMenu, .parent = aud, .geometry = {504, 408, 182, 20}, .items = sampleRates},
        {M(StaticText7), .kind = K::Label, .parent = aud, .geometry = {383, 436, 121, 20}, .text = "Débit binaire kbps"},
        {M(StaticText8), .kind = K::Label, .parent = aud, .geometry = {383, 409, 121, 20}, .text = "Fréquence Hz"},
        {M(Modele), .kind = K::PopupMenu, .parent = conv, .geometry = {301, 330, 401, 30}, .value = 1},
        {M(StaticText9), .kind = K::Label, .parent = conv, .geometry = {36, 331, 190, 20}, .text = "Modèles rapides"},
        {M(GroupBox6), .kind = K::GroupBox, .parent = conv, .geometry = {372, 468, 330, 50}, .text = "Container"},
        {M(Extension), .kind = K::PopupMenu, .parent = cont, .geometry = {504, 489, 182, 20}, .items = extensions},
        {M(StaticText12), .kind = K::Label, .parent = cont, .geometry = {383, 489, 104, 20}, .text = "Extension"},
        {M(Categorie), .kind = K::PopupMenu, .parent = conv, .geometry = {157, 330, 132, 20}, .items = categories},

        // Job list and import group.
        {M(ListBox1), .kind = K::ListBox, .geometry = {14, 73, 693, 222}},
        {M(GroupBox3), .kind = K::GroupBox, .geometry = {14, 9, 908, 58}, .text = "Importer des fichiers"},
        {M(BevelButton5), .kind = K::BevelButton, .parent = imp, .geometry = {25, 33, 147, 27}, .text = "Importer dossier"},
        {M(PopupMenu1), .kind = K::PopupMenu, .parent = imp, .geometry = {315, 36, 123, 21}, .items = fileTypes},
        {M(StaticText10), .kind = K::Label, .parent = imp, .geometry = {184, 37, 139, 20}, .text = "avec type de fichier"},
        {M(BevelButton7), .kind = K::BevelButton, .parent = imp, .geometry = {491, 32, 147, 27}, .text = "Importation auto"},
        {M(BevelButton8), .kind = K::BevelButton, .parent = imp, .geometry = {761, 32, 147, 27}, .text = "Importer fichier"},

        // The tab panel and the controls built with it.
        {M(TabPanel1), .kind = K::TabPanel, .geometry = {14, 529, 912, 131}, .text = PageCaptions().join(QLatin1Char('\n'))},
        {M(BevelButton1), .kind = K::BevelButton, .page = 1, .geometry = {775, 568, 119, 67}, .text = "Convertir"},
        {M(StaticText44), .kind = K::Label, .page = 3, .geometry = {25, 582, 382, 62}, .flags = MultiLine},
        {M(EditField2), .kind = K::TextField, .page = 1, .geometry = {219, 559, 340, 21}},
        {M(BevelButton2), .kind = K::BevelButton, .page = 1, .geometry = {577, 559, 78, 21}, .text = "Choisir"},
        {M(BevelButton6), .kind = K::BevelButton, .page = 5, .geometry = {775, 568, 119, 67}, .text = "Créer", .icon = Icon::DvdDisc},
        {M(FormatDVD), .kind = K::PopupMenu, .page = 5, .geometry = {192, 567, 143, 20}, .items = L({"PAL", "NTSC"})},
        {M(StaticText13), .kind = K::Label, .page = 1, .geometry = {28, 560, 160, 20}, .text = "Dossier de destination"},
        {M(StaticText14), .kind = K::Label, .page = 5, .geometry = {32, 567, 148, 20}, .text = "Fréquence d'images"},
        {M(ARDVD), .kind = K::PopupMenu, .page = 5, .geometry = {192, 596, 143, 20}, .items = L({"4:3", "16:9"}), .value = 1},
        {M(StaticText15), .kind = K::Label, .page = 5, .geometry = {32, 597, 148, 20}, .text = "Aspect Ratio"},
        {M(CodecaudioDVD), .kind = K::PopupMenu, .page = 5, .geometry = {539, 567, 143, 20}, .items = L({"AC3", "MP2"})},
        {M(StaticText16), .kind = K::Label, .page = 5, .geometry = {379, 567, 136, 20}, .text = "Compression"},
        {M(BitrateVideoDVD), .kind = K::PopupMenu, .page = 5, .geometry = {192, 625, 143, 20},
         .items = L({"Automatique", "ULTRA FINE (8,5 Mbit/s)", "FIN (5,5 MBit/s)", "NORMAL (4,2 MBit/s)", "COPIE DIRECTE"})},
        {M(StaticText17), .kind = K::Label, .page = 5, .geometry = {32, 626, 136, 20}, .text = "Débit binaire kbps"},
        {M(BitrateaudioDVD), .kind = K::PopupMenu, .page = 5, .geometry = {539, 596, 143, 20},
         .items = L({"Automatique", "128", "160", "192", "224", "256", "320", "384"})},
        {M(StaticText18), .kind = K::Label, .page = 5, .geometry = {379, 598, 136, 20}, .text = "Débit binaire kbps"},
        {M(otherparam), .kind = K::TextField, .page = 1, .geometry = {219, 623, 340, 22}},
        {M(StaticText19), .kind = K::Label, .page = 1, .geometry = {28, 624, 185, 20}, .text = "Paramètres supplémentaires"},
        {M(Change_name), .kind = K::TextField, .page = 1, .geometry = {219, 590, 340, 22}, .text = "%S"},
        {M(BevelButton9), .kind = K::BevelButton, .page = 1, .geometry = {577, 591, 78, 22}, .text = "Appliquer"},
        {M(StaticText20), .kind = K::Label, .page = 1, .geometry = {28, 591, 192, 20}, .text = "Masque pour nom des fichiers"},
        {M(mode2pass), .kind = K::CheckBox, .page = 6, .geometry = {36, 562, 189, 20}, .text = "Mode 2 passes"},
        {M(StaticText21), .kind = K::Label, .page = 6, .geometry = {237, 562, 144, 20}, .text = "Redimensionnement"},
        {M(ResizeMethod), .kind = K::PopupMenu, .page = 6, .geometry = {393, 561, 159, 20}, .items = resizeMethods},
        {M(Deinterlace), .kind = K::CheckBox, .page = 6, .geometry = {36, 584, 189, 20}, .text = "Désentrelacer"},
        {M(Make_ISO), .kind = K::CheckBox, .page = 5, .geometry = {377, 625, 138, 20}, .text = "Créer image ISO"},
        {M(ISO_Name), .kind = K::TextField, .page = 5, .geometry = {539, 625, 143, 22}, .text = "Vantrelo"},
        {M(CopyOnly), .kind = K::CheckBox, .page = 6, .geometry = {36, 606, 201, 20}, .text = "Copie uniquement"},
        {M(GroupBox7), .kind = K::GroupBox, .page = 6, .geometry = {650, 553, 258, 100}, .text = "AVCHD"},
        {M(PopupMenu2), .kind = K::PopupMenu, .page = 6, .parent = avchd, .geometry = {745, 617, 159, 20}, .items = remuxRates, .flags = Hidden},
        {M(StaticText22), .kind = K::Label, .page = 6, .parent = avchd, .geometry = {662, 618, 144, 20}, .text = "Images/sec"},
        {M(Premux), .kind = K::CheckBox, .page = 6, .parent = avchd, .geometry = {662, 584, 201, 20}, .text = "Pré-muxage source"},
        {M(BevelButton10), .kind = K::BevelButton, .page = 2, .geometry = {775, 568, 119, 67}, .flags = Hidden, .icon = Icon::Quicktime},
        {M(StaticText26), .kind = K::Label, .page = 2, .geometry = {25, 584, 100, 20}, .text = "Qualité"},
        {M(StaticText25), .kind = K::Label, .page = 2, .geometry = {25, 558, 100, 20}, .text = "Codec vidéo"},
        {M(Slider1), .kind = K::Slider, .page = 2, .geometry = {139, 584, 166, 16}, .value = 100, .minimum = 1, .maximum = 100},
        {M(PopupMenu3), .kind = K::PopupMenu, .page = 2, .geometry = {137, 557, 168, 20}},
        {M(StaticText24), .kind = K::Label, .page = 2, .geometry = {129, 601, 40, 20}, .text = "Basse", .flags = SmallText},
        {M(StaticText23), .kind = K::Label, .page = 2, .geometry = {275, 601, 40, 20}, .text = "Optimale", .flags = SmallText},
        {M(CheckBox2), .kind = K::CheckBox, .page = 2, .geometry = {25, 626, 232, 20}, .text = "Utiliser configuration Quicktime"},
        {M(BevelButton11), .kind = K::BevelButton, .page = 4, .geometry = {775, 568, 119, 67}, .text = "Joindre"},
        // The frame size names it lists at opening are wider than its room.
        {M(PopupMenu4), .kind = K::PopupMenu, .page = 4, .geometry = {516, 558, 114, 20}, .flags = SmallText},
        {M(video_width), .kind = K::TextField, .page = 4, .geometry = {400, 558, 49, 22}},
        {M(video_height), .kind = K::TextField, .page = 4, .geometry = {461, 558, 49, 22}},
        // "x" goes with video_height; it stands on the page between the two fields.
        {M(StaticText28), .kind = K::Label, .page = 4, .geometry = {450, 559, 12, 20}, .text = "x"},
        {M(StaticText27), .kind = K::Label, .page = 4, .geometry = {316, 558, 72, 20}, .text = "Résolution"},
        {M(PopupMenu5), .kind = K::PopupMenu, .page = 4, .geometry = {642, 558, 114, 20}, .items = L({"PAL", "NTSC"}),
         .helpTag = "Standard vidéo à utiliser"},
        {M(StaticText30), .kind = K::Label, .page = 4, .geometry = {275, 601, 40, 20}, .text = "Optimale", .flags = SmallText},
        {M(StaticText31), .kind = K::Label, .page = 4, .geometry = {129, 601, 40, 20}, .text = "Basse", .flags = SmallText},
        {M(Slider2), .kind = K::Slider, .page = 4, .geometry = {139, 584, 166, 16}, .value = 100, .minimum = 1, .maximum = 100},
        {M(StaticText32), .kind = K::Label, .page = 4, .geometry = {25, 584, 100, 20}, .text = "Qualité"},
        {M(PopupMenu6), .kind = K::PopupMenu, .page = 4, .geometry = {137, 557, 168, 20}},
        {M(StaticText33), .kind = K::Label, .page = 4, .geometry = {25, 558, 100, 20}, .text = "Codec vidéo"},
        {M(CheckBox3), .kind = K::CheckBox, .page = 4, .geometry = {25, 626, 232, 20}, .text = "Utiliser configuration Quicktime"},
        {M(Quicktitle), .kind = K::TextField, .page = 4, .geometry = {401, 584, 355, 22}},
        {M(StaticText34), .kind = K::Label, .page = 4, .geometry = {317, 585, 79, 20}, .text = "Titrage"},

        // Titles of the join page.
        {M(CustomButton1), .kind = K::CustomButton, .page = 4, .geometry = {728, 613, 28, 41}, .helpTag = "Couleur du titrage"},
        // Low in the picture and wholly inside it at the first start (0 is
        // above the top edge); a stored position replaces it.
        {M(Title_PosVl), .kind = K::Slider, .page = 4, .geometry = {616, 638, 100, 16}, .value = 75, .minimum = 0, .maximum = 100},
        {M(Title_PosHz), .kind = K::Slider, .page = 4, .geometry = {616, 613, 100, 16}, .value = 0, .minimum = 0, .maximum = 100},
        {M(StaticText35), .kind = K::Label, .page = 4, .geometry = {558, 609, 46, 20}, .text = "Horiz."},
        {M(StaticText36), .kind = K::Label, .page = 4, .geometry = {558, 634, 46, 20}, .text = "Vert."},
        {M(PopupMenu7), .kind = K::PopupMenu, .page = 4, .geometry = {400, 611, 146, 20}},
        {M(Title_size), .kind = K::Slider, .page = 4, .geometry = {400, 638, 146, 16}, .value = 10, .minimum = 1, .maximum = 20},
        {M(StaticText37), .kind = K::Label, .page = 4, .geometry = {316, 611, 100, 20}, .text = "Police"},
        {M(StaticText38), .kind = K::Label, .page = 4, .geometry = {316, 634, 100, 20}, .text = "Taille"},
        // Batch page additions and the QuickTime pages' settings.
        {M(BevelButton12), .kind = K::BevelButton, .page = 1, .geometry = {577, 622, 78, 22}, .text = "Simule", .flags = Hidden},
        {M(PopupMenu8), .kind = K::PopupMenu, .page = 2, .geometry = {504, 557, 168, 20}, .items = qtAudio},
        {M(StaticText39), .kind = K::Label, .page = 2, .geometry = {383, 558, 100, 20}, .text = "Codec Audio"},
        {M(StaticText40), .kind = K::Label, .page = 2, .geometry = {383, 584, 100, 20}, .text = "Résolution"},
        {M(PopupMenu9), .kind = K::PopupMenu, .page = 2, .geometry = {504, 584, 168, 20}, .items = qtSizes},
        {M(CheckBox4), .kind = K::CheckBox, .page = 2, .geometry = {383, 626, 109, 20}, .text = "Désentrelacer"},
        {M(CheckBox5), .kind = K::CheckBox, .page = 2, .geometry = {504, 626, 232, 20}, .text = "Préparer source Quicktime"},
        {M(Btn_Copy), .kind = K::BevelButton, .page = 1, .geometry = {675, 568, 83, 67}, .text = "Copier", .flags = Hidden},
        {M(BevelButton13), .kind = K::BevelButton, .page = 3, .geometry = {775, 568, 119, 67}, .icon = Icon::Quicktime},
        {M(PopMenu_QTEncoder), .kind = K::PopupMenu, .page = 3, .geometry = {148, 557, 185, 20}},
        {M(BevelButton14), .kind = K::BevelButton, .page = 3, .geometry = {339, 557, 77, 22}, .text = "Options"},
        {M(StaticText41), .kind = K::Label, .page = 3, .geometry = {25, 558, 126, 20}, .text = "Encodeur vidéo"},
        {M(PopupMenu12), .kind = K::PopupMenu, .page = 3, .geometry = {163, 637, 192, 20}, .flags = Hidden},
        {M(CheckBox1), .kind = K::CheckBox, .page = 1, .geometry = {661, 555, 110, 29}, .text = "Dossier source"},
        {M(GroupBox8), .kind = K::GroupBox, .page = 3, .geometry = {419, 558, 338, 97}, .text = "Source"},
        {M(StaticText45), .kind = K::Label, .page = 3, .parent = source, .geometry = {428, 582, 100, 20}, .text = "Codec Audio"},
        {M(StaticText42), .kind = K::Label, .page = 3, .parent = source, .geometry = {428, 606, 100, 20}, .text = "Résolution"},
        {M(PopupMenu11), .kind = K::PopupMenu, .page = 3, .parent = source, .geometry = {559, 581, 168, 20}, .items = qtAudio},
        {M(PopupMenu10), .kind = K::PopupMenu, .page = 3, .parent = source, .geometry = {559, 605, 168, 20}, .items = qtSizes},
        {M(CheckBox7), .kind = K::CheckBox, .page = 3, .parent = source, .geometry = {428, 627, 109, 20}, .text = "Désentrelacer"},
        {M(CheckBox6), .kind = K::CheckBox, .page = 3, .geometry = {540, 627, 195, 20}, .text = "Préparer source Quicktime"},

        // Page "AVC H.264".
        {M(x264_tune), .kind = K::PopupMenu, .page = 7, .geometry = {116, 557, 148, 20},
         .items = L({"Aucun", "Film", "Animation", "Grain", "Stillimage", "Psnr", "Ssim", "Fastdecode", "Zerolatency"})},
        {M(Label1), .kind = K::Label, .page = 7, .geometry = {25, 558, 100, 20}, .text = "Tune"},
        {M(x264_Preset), .kind = K::PopupMenu, .page = 7, .geometry = {116, 582, 148, 20},
         .items = L({"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow", "placebo"}),
         .value = 6},
        {M(x264_dimension), .kind = K::PopupMenu, .page = 7, .geometry = {116, 606, 148, 20},
         .items = L({"Source", "Source personnalisée", "Libre", "Libre sans marge", "320p (Mobile)", "360p (Mobile)",
                     "576 (SD)", "720 (HD)", "1080 (HD)"}),
         .value = 4, .helpTag = "Choisir Source pour utiliser les dimensions du fichier a convertir"},
        {M(Label2), .kind = K::Label, .page = 7, .geometry = {25, 583, 100, 20}, .text = "Preset"},
        {M(Label3), .kind = K::Label, .page = 7, .geometry = {25, 607, 100, 20}, .text = "Dimension"},
        {M(x264_dimension_W), .kind = K::TextField, .page = 7, .geometry = {117, 629, 55, 22}, .text = "640"},
        {M(x264_dimension_h), .kind = K::TextField, .page = 7, .geometry = {209, 629, 55, 22}, .text = "480"},
        {M(x264_dimension_w_lbl), .kind = K::Label, .page = 7, .geometry = {87, 630, 22, 20}, .text = "L", .flags = Centred},
        {M(x264_dimension_h_lbl), .kind = K::Label, .page = 7, .geometry = {179, 630, 22, 20}, .text = "H", .flags = Centred},
        {M(x264_mode), .kind = K::PopupMenu, .page = 7, .geometry = {372, 557, 148, 20},
         .items = L({"Débit vidéo", "Qualité", "Constant", "2 passes", "3 passes"}), .value = 3,
         .helpTag = "Méthode utiliser pour compresser la vidéo. Pour obtenir un fichier d'une taille donnée, "
                    "utilisez les modes 2 passes ou 3 passes. Définissez le débit vidéo à l'aide de la "
                    "calculatrice de débit (cliquez sur Débit vidéo)"},
        {M(x264_Profile), .kind = K::PopupMenu, .page = 7, .geometry = {372, 606, 148, 20},
         .items = L({"Automatique", "Baseline", "Main", "High"})},
        {M(x264_device), .kind = K::PopupMenu, .page = 7, .geometry = {372, 629, 148, 20},
         .items = L({"Sans", "Apple iPod", "Apple iPhone", "Apple iPad", "Apple TV", "Sony PSP", "Téléphone Android",
                     "Tablette Android", "Matroska", "Blu Ray", "Youtube"})},
        {M(Label6), .kind = K::Label, .page = 7, .geometry = {276, 558, 100, 20}, .text = "Mode", .flags = Selectable},
        {M(x264_Profile_lbl), .kind = K::Label, .page = 7, .geometry = {276, 607, 100, 20}, .text = "Profile"},
        {M(Label8), .kind = K::Label, .page = 7, .geometry = {276, 630, 100, 20}, .text = "Périphérique"},
        {M(x264_AudioCodec), .kind = K::PopupMenu, .page = 7, .geometry = {650, 557, 80, 20}, .items = L({"MP3", "AAC"}), .value = 1},
        {M(x264_Framerate), .kind = K::PopupMenu, .page = 7, .geometry = {650, 582, 80, 20},
         .items = L({"11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000"}), .value = 6},
        {M(x264_AudioBitrate), .kind = K::PopupMenu, .page = 7, .geometry = {650, 607, 80, 20},
         .items = L({"64", "96", "128", "160", "192", "256", "384", "448"})},
        {M(Label9), .kind = K::Label, .page = 7, .geometry = {526, 557, 100, 20}, .text = "Codec Audio"},
        {M(Label10), .kind = K::Label, .page = 7, .geometry = {526, 584, 100, 20}, .text = "Fréquence Hz"},
        {M(Label11), .kind = K::Label, .page = 7, .geometry = {526, 608, 120, 20}, .text = "Débit binaire kbps"},
        {M(Label12), .kind = K::Label, .page = 7, .geometry = {719, 640, 100, 20}, .text = "Autres options", .flags = Hidden | Disabled},
        {M(x264_OtherOptions), .kind = K::TextField, .page = 7, .geometry = {843, 638, 80, 22}, .flags = Hidden | Disabled},
        {M(BevelButton15), .kind = K::BevelButton, .page = 7, .geometry = {775, 568, 119, 67}, .text = "Convertir"},
        {M(x264_VideoBitrate), .kind = K::ComboBox, .page = 7, .geometry = {372, 582, 148, 20},
         .items = L({"500", "700", "100", "1500", "2000", "3000", "5000", "8500"})},
        {M(x264_modeQP), .kind = K::Slider, .page = 7, .geometry = {372, 579, 115, 23}, .value = 23, .minimum = 0, .maximum = 51,
         .helpTag = "0 pour la qualité maximum (avec preset sur veryslow)\n18 à 28 pour une bonne qualité"},
        {M(x264_modeQP_lbl), .kind = K::Label, .page = 7, .geometry = {276, 583, 100, 20}, .text = "Qualité"},
        {M(x264_VideoBitrate_lbl), .kind = K::LinkLabel, .page = 7, .geometry = {276, 582, 100, 20}, .text = "Débit vidéo"},
        {M(x264_modeQP_value), .kind = K::Label, .page = 7, .geometry = {494, 583, 26, 20}, .flags = Centred},
        {M(x264_Demuxer), .kind = K::CheckBox, .page = 7, .geometry = {526, 630, 100, 20}, .text = "De-muxage",
         .helpTag = "Pour dé-muxer en flux séparé l'audio et la vidéo"},
        {M(x264_Quicktime), .kind = K::CheckBox, .page = 7, .geometry = {630, 630, 90, 20}, .text = "Quicktime", .flags = Checked,
         .helpTag = "Active la compatibilité Quicktime"},

        // Bottom strip and right column.
        {M(ProgressDVD), .kind = K::ProgressBar, .geometry = {131, 672, 675, 30}, .value = 0, .minimum = 0, .maximum = 100, .flags = Hidden},
        {M(Listbox2), .kind = K::TreeList, .geometry = {724, 77, 198, 303}},
        {M(MoviePlayer1), .kind = K::MoviePlayer, .geometry = {724, 392, 198, 132}},
    };
}

#undef M

} // namespace

// The reference and the entries behind it stay valid until the program ends, since the vector is
// const and never grows. That is what lets Find hand out pointers into it.
const std::vector<Control> &Controls() {
    // A local static is built at the first call, and once even if several threads arrive together.
    // It therefore does not depend on the order in which the globals of other files are set up.
    static const std::vector<Control> table = makeTable();
    return table;
}

// Goes through the entries in order and compares names exactly, case included. The table has both
// "ListBox1" and "Listbox2", so asking for "ListBox2" gives null, which callers have to test for.
// An empty name finds nothing either, since M gives every entry a name.
const Control *Find(const QString &name) {
    // By reference, because the address of c is returned: the address of a copy would be dangling
    // once the loop is left.
    for (const Control &c : Controls())
        if (c.name == name)
            return &c;
    return nullptr;
}

// Makes a new list at each call and does not touch the table. It has to stay that way: makeTable
// calls it while the static in Controls is being initialised, and a call to Controls from here
// would enter that initialisation again.
QStringList PageCaptions() {
    // The order gives the page numbers, counted from 1: BevelButton1 with page 1 is on "Conversion
    // par lot", and the x264 controls with page 7 are on "AVC H.264". Inserting a title means
    // renumbering the entries of the pages after it. The titles are joined with line breaks for
    // TabPanel1, so none may contain one. TabPanel1_Change knows the H.264 page by the "264" in
    // its title, which no other title may contain.
    return L({"Conversion par lot", "Quicktime", "Quicktime Direct", "Joindre et convertir",
              "Création DVD-Video", "Options", "AVC H.264"});
}

} // namespace Window1Layout
