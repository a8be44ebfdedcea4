// The job list's contextual menu: the per-row commands and the choice of the
// first selected row's video and audio streams. Items are known by their
// tags alone ("make_preview", "Vstream#000", ...).

#include "app/window1.h"

#include "core/trace.h"
#include "framework/folderitem.h"
#include "framework/text.h"
#include "h264/calc_debit.h"
#include "medialist/joblistview.h"
#include "medialist/keptlength.h"
#include "medialist/mediasummary.h"
#include "medialist/rowwindows.h"
#include "medialist/settingsclipboard.h"
#include "preview/makepreview.h"
#include "framework/quoting.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <stdexcept>

using Framework::Text::InStr;
using Framework::Text::NthField;
using Framework::Text::Val;

namespace {

// The tag travels as the action's data and is what ListBox1_ContextualMenuAction compares, so a
// caption can change freely but a tag must change in both places.
QAction *addTagged(QMenu *menu, const QString &caption, const QString &tag) {
    QAction *a = menu->addAction(caption);
    a->setData(tag);
    return a;
}

// Pads the index to three digits: "Vstream#" and 7 give "Vstream#007". The handler reads the
// number back from what follows the prefix.
QString streamTag(const char *prefix, int index) {
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

// A kind without streams gets no submenu at all. A current index of -1, meaning no stream is
// chosen, leaves every entry unticked.
void addStreamMenu(QMenu *base, const QString &title, const QStringList &streams, const char *prefix,
                   int current) {
    if (streams.isEmpty())
        return;
    QMenu *sub = base->addMenu(title);
    sub->setObjectName(title);
    for (int i = 0; i < streams.size(); ++i) {
        QAction *a = addTagged(sub, streams.at(i), streamTag(prefix, i));
        a->setCheckable(true);
        a->setChecked(i == current);
    }
}

} // namespace

bool Window1::ListBox1_ConstructContextualMenu(QMenu *base, int, int) {
    if (ListBox1->SelCount() == 0)
        return false;
    addTagged(base, QStringLiteral("Générer prévisualisation"), QStringLiteral("make_preview"));
    QMenu *settings = base->addMenu(QStringLiteral("Paramètres"));
    settings->setObjectName(QStringLiteral("Paramètres"));
    addTagged(settings, QStringLiteral("Editer"), QStringLiteral("setup_files"));
    addTagged(settings, QStringLiteral("Couper"), QStringLiteral("cut_files"));
    QMenu *bitrate = settings->addMenu(QStringLiteral("Débit"));
    bitrate->setObjectName(QStringLiteral("Débit"));
    addTagged(bitrate, QStringLiteral("Définir"), QStringLiteral("bitrate_define"));
    addTagged(bitrate, QStringLiteral("Supprimer"), QStringLiteral("bitrate_remove"));
    settings->addSeparator();
    addTagged(settings, QStringLiteral("Copier"), QStringLiteral("Copier"));
    addTagged(settings, QStringLiteral("Coller"), QStringLiteral("Coller"));

    // Both stream submenus describe the first selected row only, even when several are selected.
    const int row = ListBox1->ListIndex();
    const FileListModel *rows = ListBox1->Rows();
    const Module1::Infofile info = rows->Info(row);
    addStreamMenu(base, QStringLiteral("Video"), rows->VideoStreams(row), "Vstream#", info.VideoStream);
    addStreamMenu(base, QStringLiteral("Audio"), rows->AudioStreams(row), "Astream#", info.AudioStream);
    return true;
}

namespace {

// Picks stream n of a kind, or drops the current one when it is picked again
// (the only video stream of a file cannot be dropped). Returns the record.
Module1::Infofile chooseStream(Module1::Infofile info, bool audio, int n, const QStringList &streams) {
    // These refer into the function's own copy of the record, so the row stays as it was until the
    // caller stores the result.
    int32_t &index = audio ? info.AudioStream : info.VideoStream;
    int32_t &id = audio ? info.AudioStreamID : info.VideoStreamID;
    if (n == index) {
        // Dropping a stream resets the index alone and leaves its ID as it was. When
        // VideoLastIndex is 0 the video choice is returned unchanged.
        if (audio || info.VideoLastIndex > 0)
            index = -1;
        return info;
    }
    // Thrown before the record is touched; the menu handler catches it and the row keeps its
    // choice.
    if (n < 0 || n >= streams.size())
        throw std::out_of_range("no such stream");
    index = n;
    id = Module1::StreamID(streams.at(n));
    return info;
}

} // namespace

// Returns true when there is no row or action, or once a stream choice is stored. The other
// commands, and a stream choice that threw, go on to the closing trace and return false. An
// unknown tag changes nothing.
bool Window1::ListBox1_ContextualMenuAction(QAction *hitItem) {
    const int row = ListBox1->ListIndex();
    if (row < 0 || !hitItem)
        return true;
    QElapsedTimer clock;
    clock.start();
    FileListModel *rows = ListBox1->Rows();
    const QString tag = hitItem->data().toString();

    try {
        const bool audio = InStr(tag, QStringLiteral("Astream#")) > 0;
        if (audio || InStr(tag, QStringLiteral("Vstream#")) > 0) {
            const QString prefix = audio ? QStringLiteral("Astream#") : QStringLiteral("Vstream#");
            // For "Astream#003" the second field around the prefix is "003", which gives stream 3.
            const int n = Module1::ToInt32(Val(NthField(tag, prefix, 2)));
            const Module1::Infofile before = rows->Info(row);
            const Module1::Infofile after =
                chooseStream(before, audio, n, audio ? rows->AudioStreams(row) : rows->VideoStreams(row));
            // Qt has already flipped the tick of a checkable action by now, so it is set again
            // from the record. Picking the only video stream, 0, makes Qt untick it; the record
            // still says 0, and the tick comes back.
            hitItem->setChecked((audio ? after.AudioStream : after.VideoStream) == n);
            rows->SetInfo(row, after);
            return true;
        }
        if (tag == QLatin1String("setup_files")) {
            Module1::ShowPreviewWindow(ListBox1);
        } else if (tag == QLatin1String("cut_files")) {
            Module1::ShowCutWindow(ListBox1);
        } else if (tag == QLatin1String("bitrate_define")) {
            DefineRowBitrate(row);
        } else if (tag == QLatin1String("bitrate_remove")) {
            Module1::Infofile info = rows->Info(row);
            // -1 stands for no bitrate of the row's own; DefineRowBitrate then starts from the
            // window's general video bitrate.
            info.VideoBitrate = -1;
            rows->SetInfo(row, info);
        } else if (tag == QLatin1String("make_preview")) {
            // Shown in the run console, where Escape stops it; the row is not changed.
            const Module1::Infofile info = rows->Info(row);
            Module1::Make_Preview(Framework::FromShellPath(rows->SourcePath(row)), info.Guid,
                                  static_cast<qint64>(info.DurationMs / 1000), &Module1::RunPreviewInConsole);
        } else if (tag == QLatin1String("Copier")) {
            Module1::CopySettings(*rows, row);
        } else if (tag == QLatin1String("Coller")) {
            Module1::PasteSettings(*rows, row);
        }
    } catch (const std::exception &) {
        // An exception from any command ends here, so it does not reach Qt's event loop, and the
        // closing trace is still written.
        Module1::trace(QStringLiteral("Exception"));
    }

    // Asked again because a command may have run a dialog, during which the selection or the rows
    // could change.
    const int now = ListBox1->ListIndex();
    const QString elapsed = QLocale::c().toString(clock.nsecsElapsed() / 1e6, 'f', 3);
    Module1::trace(QStringLiteral("Listbox1->ContextualMenuAction(") + tag + QStringLiteral(") réalisé en ")
                   + elapsed + QStringLiteral(" ms")
                   + (now >= 0 ? rows->SourcePath(now) + QStringLiteral(" GUID : ") + rows->RowGuid(now)
                               : QStringLiteral(" GUID : ")));
    return false;
}

// The row's own video bitrate, set through the calculator from its kept
// length: the cut ranges when it has any, else the whole source.
void Window1::DefineRowBitrate(int row) {
    FileListModel *rows = ListBox1->Rows();
    // A row that is not ticked is left alone, and so is one whose kept length is zero, from which
    // no bitrate can be worked out.
    if (!rows->Ticked(row))
        return;
    const Module1::Infofile info = rows->Info(row);
    const KeptLength length = RowKeptLength(rows->Row(row));
    if (length.durationMs <= 0)
        return;
    const QString video = info.VideoBitrate == -1 ? x264_VideoBitrate->currentText()
                                                  : QString::number(info.VideoBitrate);
    calc_debit calculator(video, x264_AudioBitrate->currentText(), QString::number(length.frames),
                          QString::number(length.durationMs), this);
    // The dialog runs its own event loop, in which rows may move or be removed. The GUID finds the
    // row again afterwards, where the row number could point to another one.
    const QString guid = rows->RowGuid(row);
    calculator.exec();
    // The calculator hands its answer back through static members, valider and Debit_video, so
    // they are read right after exec and before another calculator can run.
    if (!calc_debit::valider)
        return;
    const int at = rows->RowOfGuid(guid);
    if (at < 0)
        return;
    // The record is read afresh, not reused from before the dialog, so that changes made to it
    // meanwhile are kept.
    Module1::Infofile changed = rows->Info(at);
    changed.VideoBitrate = calc_debit::Debit_video;
    rows->SetInfo(at, changed);
}
