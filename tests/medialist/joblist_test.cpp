#include "joblistfixture.h"

#include "app/vantrelo.h"
#include "h264/calc_debit.h"
#include "medialist/joblistpaint.h"
#include "medialist/settingsclipboard.h"
#include "support/menus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace JobListFixture;
using TestSupport::findTag;

namespace {

void pressKey(QWidget *target, Qt::Key key, const QString &text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &e);
}

// "caption[tag]" for every item of a menu, submenus as "caption>" followed
// by their items in braces, check marks as "*".
QString describe(const QMenu *menu) {
    QStringList items;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            items << QStringLiteral("-");
        } else if (a->menu()) {
            items << a->text() + QStringLiteral(">{") + describe(a->menu()) + QLatin1Char('}');
        } else {
            QString s = a->text();
            if (!a->data().toString().isEmpty())
                s += QLatin1Char('[') + a->data().toString() + QLatin1Char(']');
            if (a->isChecked())
                s += QLatin1Char('*');
            items << s;
        }
    }
    return items.join(QStringLiteral(", "));
}

QStringList childTexts(QTreeWidgetItem *item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

QStringList topTexts(QTreeWidget *tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

} // namespace

// Where the thumbnail and the text go at each row height: centred in the
// 16:9 box, a wider picture scaled into the box rather than past it.
TEST(JobListPaint, ThumbnailAndTextPlaces) {
    struct Case {
        int rh, width;
        QRect expected;
    } cases[] = {
        {64, 84, {14, 0, 84, 64}},   {64, 112, {0, 0, 112, 64}},
        {48, 84, {11, 0, 63, 48}},   {48, 112, {0, 0, 84, 48}},
        {32, 84, {7, 0, 42, 32}},    {32, 112, {0, 0, 56, 32}},
        {64, 150, {0, 8, 113, 48}},  {48, 150, {0, 6, 85, 36}}, {32, 150, {0, 4, 56, 24}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JobListPaint::ThumbnailRect(c.rh, QSize(c.width, 64)), c.expected) << c.rh << " " << c.width;
    EXPECT_EQ(JobListPaint::TextX(64), 123);
    EXPECT_EQ(JobListPaint::TextX(48), 95);
    EXPECT_EQ(JobListPaint::TextX(32), 66);
}

// The five lines read the same field positions whatever form the summary has.
TEST(JobListPaint, FiveLinesOfEachSummaryForm) {
    const QString quick = QStringLiteral("MPEG-4\n*320\n*240\n*320 x 240\n*00:00:02.000\n*4:3\n*AAC\n");
    struct Case {
        QString summary;
        QStringList lines;
    } cases[] = {
        {FullSummary(), {"MPEG-4 (Base Media)", "320 x 240", "00:00:02.000", "4:3", "AAC"}},
        {FullSummary(QString()), {"MPEG-4", "320 x 240", "00:00:02.000", "4:3", "AAC"}},
        {quick, {"MPEG-4 (240)", "", "4:3", "", ""}},
        {QStringLiteral("Non Renseigné******"), {"Non Renseigné", "", "", "", ""}},
        {QString(), {"", "", "", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JobListPaint::Lines(c.summary), c.lines) << c.summary.toStdString();
}

// The painted list: the thumbnail and the red first line show in column 0,
// and nothing runs into the row below, at any row height.
TEST_F(JobListTest, PaintingStaysInsideEachRow) {
    RowSpec wide;
    wide.name = QStringLiteral("a");
    wide.thumbnailWidth = 150;
    add(wide);
    RowSpec bare;
    bare.name = QStringLiteral("b");
    bare.thumbnailWidth = 0; // no picture: the list's own tick box only
    add(bare);
    w->resize(942, 702);
    const int textRoom = list()->columnWidth(0) - JobListPaint::TextX(32);
    const int allColumns = list()->header()->length();
    for (int rh : {32, 48, 64}) {
        list()->SetDefaultRowHeight(rh);
        // The lines keep their room beside the wider box, within the same width.
        EXPECT_EQ(list()->columnWidth(0) - JobListPaint::TextX(rh), textRoom) << rh;
        EXPECT_EQ(list()->header()->length(), allColumns) << rh;
        const QImage shot = list()->viewport()->grab().toImage();
        const QRect first = list()->visualRect(rows()->index(0, 0));
        const QRect second = list()->visualRect(rows()->index(1, 0));
        ASSERT_EQ(first.height(), rh);
        auto count = [&shot](QRect r, auto pred) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += pred(QColor(shot.pixel(x, y)));
            return n;
        };
        auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
        auto red = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
        EXPECT_GT(count(first, blue), rh * 30) << rh;
        EXPECT_GT(count(first, red), 5) << rh;
        // Right of the tick box of the row below, nothing was drawn.
        const QRect below(second.left() + 30, second.top(), second.width() - 31, second.height() - 2);
        auto inked = [](QColor c) { return c.lightness() < 200; };
        EXPECT_EQ(count(below, inked), 0) << rh;
        EXPECT_EQ(count(below, blue), 0) << rh;
    }
    if (qEnvironmentVariableIsSet("VANTRELO_SCREENSHOTS")) {
        list()->SetDefaultRowHeight(64);
        w->grab().save(qEnvironmentVariable("VANTRELO_SCREENSHOTS") + QStringLiteral("/joblist.png"));
    }
}

// Backspace and Delete remove every selected row, Space inverts each
// selected row's tick; other keys and an empty selection change nothing.
TEST_F(JobListTest, KeysRemoveAndTickTheSelectedRows) {
    importClips({"a", "b", "c", "d", "e"});
    ASSERT_EQ(rows()->ListCount(), 5);
    rows()->SetTicked(3, false);

    select({1, 3});
    pressKey(list(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(rows()->Ticked(1));
    EXPECT_TRUE(rows()->Ticked(3));
    EXPECT_TRUE(rows()->Ticked(0));
    pressKey(list(), Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "d", "e"}));

    select({0, 2, 4});
    pressKey(list(), Qt::Key_Backspace);
    EXPECT_EQ(names(), (QStringList{"b", "d"}));
    select({1});
    pressKey(list(), Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"b"}));

    select({});
    pressKey(list(), Qt::Key_Backspace);
    pressKey(list(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(names(), (QStringList{"b"}));
    EXPECT_FALSE(rows()->Ticked(0));
}

// A selection fills the tree with closed folders; a folder lists its pieces
// when it opens, afresh each time; an empty selection leaves the tree.
TEST_F(JobListTest, SelectionFillsTheInformationTree) {
    TestSupport::ClipSpec spec = SmallClip();
    spec.container = QStringLiteral("mkv");
    spec.audioStreams = 2;
    spec.subtitle = true;
    spec.name = QStringLiteral("joblist_streams");
    const QString clip = TestSupport::makeClip(spec);
    TestSupport::importCopy(clip, home().path(QStringLiteral("films")), QStringLiteral("un, deux.mkv"));
    const QString gone = TestSupport::copyClipTo(TestSupport::makeClip(SmallClip()), home().path(QStringLiteral("films/b.mp4")));
    TestSupport::importRow(gone);
    ASSERT_EQ(rows()->ListCount(), 2);
    QFile::remove(gone);
    QTreeWidget *tree = w->Listbox2;

    select({0});
    EXPECT_EQ(topTexts(tree), (QStringList{"Fichier", "Video #1", "Audio #1", "Audio #2", "Sous-titre #1"}));
    QTreeWidgetItem *file = tree->topLevelItem(0);
    EXPECT_FALSE(file->isExpanded());
    EXPECT_EQ(file->childCount(), 0);
    file->setExpanded(true);
    const QStringList pieces = childTexts(file);
    // The comma of the name splits it: seven pieces in place of six.
    ASSERT_EQ(pieces.size(), 7) << pieces.join('|').toStdString();
    EXPECT_EQ(pieces.at(0), QStringLiteral(" Nom=un"));
    EXPECT_EQ(pieces.at(1), QStringLiteral(" deux.mkv"));
    EXPECT_TRUE(pieces.at(2).startsWith(QStringLiteral(" Jour= ")));
    EXPECT_TRUE(pieces.at(3).startsWith(QStringLiteral(" Heure=")));
    EXPECT_EQ(pieces.at(4), QStringLiteral(" Format=Matroska"));
    EXPECT_TRUE(pieces.at(5).startsWith(QStringLiteral(" Durée=2 s"))) << pieces.at(5).toStdString(); // the subtitle lasts 2 s
    EXPECT_EQ(pieces.at(6), QStringLiteral(" Images=25"));

    QTreeWidgetItem *video = tree->topLevelItem(1);
    video->setExpanded(true);
    const QStringList videoPieces = childTexts(video);
    EXPECT_EQ(videoPieces.mid(0, 4), (QStringList{" ID=1", " Codec=", " Format=Advanced Video Codec", " Dimension=160 x 120"}))
        << videoPieces.join('|').toStdString();
    // Closing and opening again gives the same children, not twice as many.
    video->setExpanded(false);
    video->setExpanded(true);
    EXPECT_EQ(childTexts(video), videoPieces);

    // A double-click opens a closed folder and closes an open one.
    tree->setCurrentItem(tree->topLevelItem(3));
    w->Listbox2_DoubleClick();
    EXPECT_TRUE(tree->topLevelItem(3)->isExpanded());
    EXPECT_EQ(childTexts(tree->topLevelItem(3)).first(), QStringLiteral(" ID=3"));
    w->Listbox2_DoubleClick();
    EXPECT_FALSE(tree->topLevelItem(3)->isExpanded());
    tree->topLevelItem(4)->setExpanded(true);
    EXPECT_EQ(childTexts(tree->topLevelItem(4)).first(), QStringLiteral(" ID=4"));

    // Several rows show the first; none leaves the tree as it was.
    select({1, 0});
    EXPECT_EQ(topTexts(tree).size(), 5);
    select({1});
    EXPECT_EQ(topTexts(tree), (QStringList{"Fichier", "Video #1", "Audio #1"}));
    tree->topLevelItem(0)->setExpanded(true);
    // A file that is gone keeps its name and shows no date.
    EXPECT_EQ(childTexts(tree->topLevelItem(0)).mid(0, 3),
              (QStringList{" Nom=b.mp4", " Jour=  - ", " Heure :  - "}));
    select({});
    EXPECT_EQ(topTexts(tree).size(), 3);
}

// The contextual menu: the commands, then the first selected row's video and
// audio streams (never its subtitles) with the current ones marked; nothing
// without a selection.
TEST_F(JobListTest, ContextualMenuOffersTheRowsStreams) {
    TestSupport::ClipSpec spec = SmallClip();
    spec.container = QStringLiteral("mkv");
    spec.audioStreams = 2;
    spec.subtitle = true;
    spec.name = QStringLiteral("joblist_streams");
    TestSupport::importRow(TestSupport::makeClip(spec));
    TestSupport::importRow(TestSupport::soundOnlyFile(home().path(QStringLiteral("films"))));
    ASSERT_EQ(rows()->ListCount(), 2);
    ASSERT_EQ(rows()->AudioStreams(0).size(), 2);
    ASSERT_EQ(rows()->SubtitleStreams(0).size(), 1);
    ASSERT_TRUE(rows()->VideoStreams(1).isEmpty());
    Module1::Infofile info = rows()->Info(0);
    info.AudioStream = 1;
    rows()->SetInfo(0, info);

    QMenu none;
    w->ListBox1_ConstructContextualMenu(&none, 0, 0);
    EXPECT_TRUE(none.isEmpty());

    select({0, 1});
    QMenu menu;
    w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
    const QString commands = QStringLiteral(
        "Générer prévisualisation[make_preview], Paramètres>{Editer[setup_files], Couper[cut_files], Débit>{Définir[bitrate_define], Supprimer[bitrate_remove]}, -, Copier[Copier], Coller[Coller]}");
    const QStringList audio = rows()->AudioStreams(0);
    EXPECT_EQ(describe(&menu), commands + QStringLiteral(", Video>{") + rows()->VideoStreams(0).at(0) +
                                   QStringLiteral("[Vstream#000]*}, Audio>{") + audio.at(0) +
                                   QStringLiteral("[Astream#000], ") + audio.at(1) + QStringLiteral("[Astream#001]*}"));
    EXPECT_TRUE(audio.at(0).startsWith(QStringLiteral("Stream#0, ID=2")));
    EXPECT_TRUE(audio.at(1).startsWith(QStringLiteral("Stream#1, ID=3")));

    select({1});
    QMenu second;
    w->ListBox1_ConstructContextualMenu(&second, 0, 0);
    EXPECT_EQ(describe(&second), commands + QStringLiteral(", Audio>{") + rows()->AudioStreams(1).at(0) +
                                     QStringLiteral("[Astream#000]*}"));
}

// Picking a stream chooses it with its ID; picking the current one drops it
// (the only video stream stays); a choice writes no trace line, a command
// writes its timing in milliseconds.
TEST_F(JobListTest, StreamChoiceIsWrittenIntoTheRecord) {
    RowSpec three;
    three.name = QStringLiteral("a");
    three.audios = 3;
    add(three);
    RowSpec twoVideos;
    twoVideos.name = QStringLiteral("b");
    twoVideos.videos = 2;
    add(twoVideos);

    auto pick = [this](const QString &tag) {
        QMenu menu;
        w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
        QAction *a = findTag(&menu, tag);
        EXPECT_TRUE(a) << tag.toStdString();
        return a ? w->ListBox1_ContextualMenuAction(a) : false;
    };
    auto marks = [this](const QString &title) {
        QMenu menu;
        w->ListBox1_ConstructContextualMenu(&menu, 0, 0);
        QString checked;
        for (QAction *a : menu.actions())
            if (a->menu() && a->text() == title)
                for (QAction *s : a->menu()->actions())
                    checked += s->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
        return checked;
    };

    select({0});
    EXPECT_TRUE(pick(QStringLiteral("Astream#002")));
    EXPECT_EQ(rows()->Info(0).AudioStream, 2);
    EXPECT_EQ(rows()->Info(0).AudioStreamID, 13);
    EXPECT_EQ(marks(QStringLiteral("Audio")), QStringLiteral("..x"));
    EXPECT_TRUE(pick(QStringLiteral("Astream#002")));
    EXPECT_EQ(rows()->Info(0).AudioStream, -1);
    EXPECT_EQ(rows()->Info(0).AudioStreamID, 13);
    EXPECT_EQ(marks(QStringLiteral("Audio")), QStringLiteral("..."));
    EXPECT_TRUE(pick(QStringLiteral("Astream#000")));
    EXPECT_EQ(rows()->Info(0).AudioStream, 0);
    EXPECT_EQ(rows()->Info(0).AudioStreamID, 11);
    // The one video stream cannot be dropped; the audio choice stays.
    EXPECT_TRUE(pick(QStringLiteral("Vstream#000")));
    EXPECT_EQ(rows()->Info(0).VideoStream, 0);
    EXPECT_EQ(rows()->Info(0).AudioStream, 0);

    select({1});
    EXPECT_TRUE(pick(QStringLiteral("Vstream#001")));
    EXPECT_EQ(rows()->Info(1).VideoStream, 1);
    EXPECT_EQ(rows()->Info(1).VideoStreamID, 2);
    EXPECT_TRUE(pick(QStringLiteral("Vstream#001")));
    EXPECT_EQ(rows()->Info(1).VideoStream, -1);
    EXPECT_EQ(marks(QStringLiteral("Video")), QStringLiteral(".."));
    EXPECT_FALSE(TraceText().contains(QStringLiteral("ContextualMenuAction")));

    // A stream beyond the row's list changes nothing and is traced.
    QAction beyond;
    beyond.setData(QStringLiteral("Astream#007"));
    const Module1::Infofile before = rows()->Info(1);
    EXPECT_FALSE(w->ListBox1_ContextualMenuAction(&beyond));
    EXPECT_EQ(rows()->Info(1), before);
    EXPECT_TRUE(TraceText().contains(QStringLiteral(":: Exception\n")));

    EXPECT_FALSE(pick(QStringLiteral("bitrate_remove")));
    const QRegularExpression timing(QStringLiteral(
        R"(Listbox1->ContextualMenuAction\(bitrate_remove\) réalisé en \d+\.\d{3} ms/films/b\.mp4 GUID : 0000000b-)"));
    EXPECT_TRUE(TraceText().contains(timing)) << TraceText().toStdString();

    // With no selection nothing happens and nothing is traced.
    select({});
    QAction remove;
    remove.setData(QStringLiteral("bitrate_remove"));
    const int lines = TraceText().count(QLatin1Char('\n'));
    EXPECT_TRUE(w->ListBox1_ContextualMenuAction(&remove));
    EXPECT_EQ(TraceText().count(QLatin1Char('\n')), lines);
}

// "Définir" opens the calculator on the row's kept length (its cut ranges,
// else the whole source) and its own bitrate (else the H.264 tab's);
// OK stores the bitrate, Annuler keeps the old one; "Supprimer" removes it.
TEST_F(JobListTest, RowBitrateThroughTheCalculator) {
    add(QStringLiteral("a"));
    rows()->SetCutRanges(0, {QTPlgTimeRange64(0, 10, 1), QTPlgTimeRange64(600, 20.5 * 600, 600)});
    add(QStringLiteral("b"));
    RowSpec quick;
    quick.name = QStringLiteral("c");
    quick.summary = QStringLiteral("Non Renseigné******");
    add(quick);
    w->x264_VideoBitrate->setCurrentText(QStringLiteral("1800"));

    struct Opened {
        bool shown = false;
        QString video;
        int32_t audio = 0, frames = 0;
        int64_t duration = 0;
    };
    // Opens "Définir" on a row, answering the calculator with the given
    // bitrate and button.
    auto define = [this](int row, const QString &typed, bool ok) {
        Opened seen;
        QTimer::singleShot(0, [&] {
            auto *calc = qobject_cast<calc_debit *>(QApplication::activeModalWidget());
            if (!calc)
                return;
            seen = {true, calc->Debit->text(), calc_debit::Debit_audio, calc_debit::framecount,
                    calc_debit::duree_en_ms};
            calc->Debit->setText(typed);
            (ok ? calc->BevelButton1 : calc->BevelButton2)->click();
        });
        select({row});
        QAction item;
        item.setData(QStringLiteral("bitrate_define"));
        EXPECT_FALSE(w->ListBox1_ContextualMenuAction(&item));
        QApplication::processEvents(); // a timer left unused goes now
        return seen;
    };

    Opened cut = define(0, QStringLiteral("2100"), true);
    EXPECT_TRUE(cut.shown);
    EXPECT_EQ(cut.duration, 30500);
    EXPECT_EQ(cut.frames, 762);
    EXPECT_EQ(cut.video, QStringLiteral("1800"));
    EXPECT_EQ(cut.audio, w->x264_AudioBitrate->currentText().toInt());
    EXPECT_EQ(rows()->Info(0).VideoBitrate, 2100);

    Opened again = define(0, QStringLiteral("3000"), false);
    EXPECT_EQ(again.video, QStringLiteral("2100"));
    EXPECT_EQ(rows()->Info(0).VideoBitrate, 2100);

    Opened whole = define(1, QStringLiteral("0"), true);
    EXPECT_EQ(whole.duration, 2000);
    EXPECT_EQ(whole.frames, 50);
    EXPECT_EQ(rows()->Info(1).VideoBitrate, 1); // never below 1 kbit/s, never -1

    rows()->SetTicked(1, false);
    EXPECT_FALSE(define(1, QStringLiteral("500"), true).shown);
    EXPECT_FALSE(define(2, QStringLiteral("500"), true).shown); // no duration in a quick summary

    QAction remove;
    remove.setData(QStringLiteral("bitrate_remove"));
    select({0});
    w->ListBox1_ContextualMenuAction(&remove);
    EXPECT_EQ(rows()->Info(0).VideoBitrate, -1);
    EXPECT_EQ(rows()->Info(0).SourceWidth, 320);
}

// Copy and paste carry the sixteen video settings, only from a row with a
// picture size; the list pastes into its first selected row, the menu into
// every selected row; the two share one clipboard.
TEST_F(JobListTest, CopyAndPasteTheVideoSettings) {
    for (const char *n : {"a", "b", "c", "d"})
        add(QString::fromLatin1(n));
    add(QStringLiteral("e"));
    Module1::Infofile sound = rows()->Info(4); // a file with no picture
    sound.SourceWidth = 0;
    sound.SourceHeight = 0;
    rows()->SetInfo(4, sound);

    Module1::Infofile source = rows()->Info(0);
    source.TargetWidth = 1280;
    source.TargetHeight = 720;
    source.SizeMode = 1;
    source.KeepAspect = false;
    source.FlipVertical = true;
    source.FlipHorizontal = true;
    source.Deinterlace = true;
    source.Unsharp = true;
    source.DenoiseMode = 2;
    source.DenoiseStrength = 7;
    source.CropLeft = 100;
    source.CropTop = 8;
    source.CropRight = 12;
    source.CropBottom = 16;
    source.SizePreset = 3;
    source.PadMode = true;
    source.VideoBitrate = 4000;
    source.AudioStream = 1;
    rows()->SetInfo(0, source);
    Module1::Infofile other = rows()->Info(2);
    other.VideoBitrate = 900;
    rows()->SetInfo(2, other);
    const Module1::Infofile untouched[] = {rows()->Info(1), rows()->Info(2), rows()->Info(3)};

    auto menuItem = [this](const char *tag) {
        QAction item;
        item.setData(QString::fromLatin1(tag));
        w->ListBox1_ContextualMenuAction(&item);
    };
    // A paste before any copy changes nothing.
    select({1});
    menuItem("Coller");
    App()->HandleMenuItem(QStringLiteral("ParamètresColler"));
    EXPECT_EQ(rows()->Info(1), untouched[0]);

    select({0});
    menuItem("Copier");
    EXPECT_EQ(Module1::Copy_Infofile, source);
    select({2, 1});
    menuItem("Coller");
    const Module1::Infofile pasted = rows()->Info(1);
    EXPECT_EQ(pasted, Module1::PastedSettings(untouched[0], source));
    EXPECT_EQ(rows()->Info(2), untouched[1]); // the list pastes into the first selected row only
    // Each of the sixteen fields came over; the rest stayed the row's own.
    Module1::Infofile expected = source;
    expected.Guid = untouched[0].Guid;
    expected.VideoBitrate = untouched[0].VideoBitrate;
    expected.AudioStream = untouched[0].AudioStream;
    EXPECT_EQ(pasted, expected);

    // The menu's paste goes into every selected row, ticked or not.
    rows()->SetTicked(3, false);
    select({2, 3});
    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("ParamètresColler")));
    EXPECT_EQ(rows()->Info(2).CropLeft, 100);
    EXPECT_EQ(rows()->Info(2).VideoBitrate, 900);
    EXPECT_EQ(rows()->Info(3).TargetWidth, 1280);
    EXPECT_EQ(rows()->Info(3).Guid, untouched[2].Guid);

    // A copy from a row with no picture size pastes nothing, through either menu.
    select({4});
    EXPECT_TRUE(App()->HandleMenuItem(QStringLiteral("ParamètresCopier")));
    EXPECT_EQ(Module1::Copy_Infofile.SourceWidth, 0);
    rows()->SetInfo(1, untouched[0]);
    select({1});
    menuItem("Coller");
    App()->HandleMenuItem(QStringLiteral("ParamètresColler"));
    EXPECT_EQ(rows()->Info(1), untouched[0]);

    // Copied from a row later deleted, the settings still paste.
    select({0});
    App()->HandleMenuItem(QStringLiteral("ParamètresCopier"));
    rows()->RemoveRow(0);
    select({0});
    menuItem("Coller");
    EXPECT_EQ(rows()->Info(0).CropLeft, 100);
}

// The list's menu commands: delete the current row and select the one above
// it, delete all, tick and untick all without touching the selection, and
// the three row heights.
TEST_F(JobListTest, MenuCommandsOnTheRows) {
    auto run = [](const char *item) { return App()->HandleMenuItem(QString::fromUtf8(item)); };
    for (const char *n : {"a", "b", "c", "d", "e"})
        add(QString::fromLatin1(n));

    select({});
    EXPECT_TRUE(run("EditionSupprimersélection"));
    EXPECT_EQ(rows()->ListCount(), 5);
    select({3, 4});
    run("EditionSupprimersélection");
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "e"}));
    EXPECT_EQ(list()->ListIndex(), 2);
    EXPECT_EQ(list()->SelCount(), 1);
    select({0});
    run("EditionSupprimersélection");
    EXPECT_EQ(names(), (QStringList{"b", "c", "e"}));
    EXPECT_EQ(list()->ListIndex(), 0);

    rows()->SetTicked(1, false);
    select({1});
    run("EditSelectAll");
    EXPECT_TRUE(rows()->Ticked(0) && rows()->Ticked(1) && rows()->Ticked(2));
    run("EditionToutdéselectionner");
    EXPECT_FALSE(rows()->Ticked(0) || rows()->Ticked(1) || rows()->Ticked(2));
    EXPECT_EQ(list()->ListIndex(), 1);
    EXPECT_EQ(list()->SelCount(), 1);

    run("AffichageGrand");
    EXPECT_EQ(list()->DefaultRowHeight(), 64);
    EXPECT_EQ(list()->visualRect(rows()->index(0, 1)).height(), 64);
    run("AffichageMoyen");
    EXPECT_EQ(list()->DefaultRowHeight(), 48);
    run("AffichagePetit");
    EXPECT_EQ(list()->DefaultRowHeight(), 32);

    run("EditionSupprimertout");
    EXPECT_EQ(rows()->ListCount(), 0);
    run("EditionSupprimersélection");
    run("EditionSupprimertout");
    EXPECT_EQ(rows()->ListCount(), 0);

    select({});
    add(QStringLiteral("z"));
    select({0});
    run("EditionSupprimersélection");
    EXPECT_EQ(rows()->ListCount(), 0);
    EXPECT_EQ(list()->ListIndex(), -1);
}
