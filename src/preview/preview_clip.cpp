// The preview window's fast preview movie: opening it (and the row's source in
// the player), making it anew with ffmpeg, and showing the chosen frame.
#include "preview/preview.h"

#include "app/modulevalues.h"
#include "core/helpers.h"
#include "core/prefs.h"
#include "core/tools.h"
#include "core/trace.h"
#include "framework/text.h"
#include "preview/makepreview.h"
#include "preview/previewbuild.h"
#include "preview/previewclip.h"
#include "preview/previewfolder.h"
#include "preview/previewframes.h"
#include "preview/previewprogress.h"
#include "qtkit/movie.h"
#include "qtkit/movieplayer.h"
#include "qtkit/videoplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

void preview::update() {
    ++m_updateDepth;
    if (m_updateDepth == 1)
        m_madeInUpdate = false;
    activefile = FastPreviewPathNow();
    // A missing or unreadable fast preview is made once per outermost call.
    if (!activefile.isEmpty() && !m_madeInUpdate && !QtKit::Movie::openAsMovie(activefile)) {
        m_madeInUpdate = true;
        Maj_video();
        activefile = FastPreviewPathNow();
    }
    frames->update();
    if (!activefile.isEmpty() && QFileInfo::exists(activefile)) {
        if (Sequence) {
            Sequence->stop();
            Sequence.reset();
        }
        auto movie = std::make_shared<QtKit::Movie>(activefile);
        auto sequence = std::make_unique<QtKit::VideoPlay>(movie);
        if (sequence->isValid()) {
            Sequence = std::move(sequence);
            const qint64 count = Sequence->samplesCount();
            Slider1->blockSignals(true);
            Slider1->setRange(1, int(std::max<qint64>(1, count)));
            Slider1->blockSignals(false);
            Slider1->setVisible(count != 1);
            frames->update();
        } else {
            Module1::trace(QStringLiteral("Update() :: Le fichier n'est pas une vidéo valide ->") + activefile);
            // Not a movie: it goes, so the next making starts from nothing.
            QFile::remove(activefile);
        }
    } else {
        Module1::trace(QStringLiteral("Update() :: Le fichier n'existe pas ->") + activefile);
    }

    if (!source.isEmpty() && QFileInfo::exists(source) && MoviePlayer1->movie() == nullptr) {
        if (!MoviePlayer1->setMovieFile(source)) {
            const QString moviePath =
                Module1::RowPreviewMovie(source, guid, qint64(ifo.DurationMs / 1000), Module1::PreviewRun());
            if (!moviePath.isEmpty())
                MoviePlayer1->setMovieFile(moviePath);
        }
        MoviePlayer1->setEditingEnabled(true);
    }
    --m_updateDepth;
}

void preview::Maj_video() {
    if (isunload || isLoad || m_making)
        return;
    Module1::trace(QStringLiteral("Maj_video()"));
    if (Sequence) {
        Sequence->stop();
        Sequence.reset();
    }
    const QString folder = rowFolder();
    if (folder.isEmpty()) {
        Module1::trace(QStringLiteral("maj_Video()->Exception :: pas de dossier de prévisualisation"));
        frames->update();
        return;
    }
    QDir().mkpath(folder);
    if (ifo.DurationMs == 0 && !source.isEmpty())
        ifo.DurationMs = Framework::Text::Val(Module1::get_mediainfo(source, QStringLiteral("General;%Duration%")));

    Module1::FastPreviewInput in;
    in.ffmpeg = Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
    in.source = source;
    in.rowFolder = folder;
    in.guid = guid;
    in.filters = TextField1->text();
    in.mode = Module1::mode_preview;
    in.hasStart = timegrabSet;
    in.start = timegrab.startInSeconds();
    in.durationSeconds = ifo.DurationMs / 1000;
    in.quality = int(Module1::Open_PrefsInteger(QStringLiteral("quality_preview")));
    const Module1::FastPreviewCommands commands = Module1::FastPreviewCommandLines(in);

    Module1::PreviewMaking making;
    making.rowFolder = folder;
    making.stills = commands.stills;
    making.movie = commands.movie;
    making.output = Module1::FastPreviewPath(folder, guid);
    // Every command runs on the event loop, stills too, so Escape can stop them;
    // only clips and the whole source have a length to show progress against.
    const auto run = [this, &commands](const QStringList &lines) {
        return Module1::RunEach(lines, [&](const QString &command) {
            return ViewProgress(command, command == commands.movie && commands.withProgress ? commands.expected : 0);
        });
    };
    // The fast preview shows the current settings: a former one never stays.
    const Module1::PreviewResult result = Module1::MakePreviewMovie(making, run, Module1::PreviewOld::Delete);
    const bool made = result.made();
    if (made && m_opened)
        m_madeHere = true;
    if (commands.withProgress && !commands.movie.isEmpty())
        Module1::trace(QStringLiteral("Maj_video()-> ") + commands.movie);
    if (result.kind == Module1::PreviewResult::Stopped)
        return;
    if (m_updateDepth > 0 || made)
        update();
    else
        frames->update();
    Slider1_ValueChanged();
    QDialog::update();
}

void preview::setControlsEnabled(bool enabled) {
    for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!control->objectName().isEmpty() && control != Pbar)
            control->setEnabled(enabled);
    if (enabled)
        BevelButton2->setEnabled(!loadFailed);
}

RunOutcome preview::ViewProgress(const QString &command, int expected) {
    m_making = true;
    // The clip an opening makes (the whole of a long film, maybe) is made in
    // the shown window: its bar is seen and Escape can stop it.
    if (!isVisible())
        show();
    setControlsEnabled(false);
    RunOutcome outcome;
    if (isunload) // stopped while the controls went off
        outcome.kind = RunOutcome::Stopped;
    else
        outcome = m_progress->Run(command, expected);
    setControlsEnabled(true);
    m_making = false;
    return outcome;
}

void preview::stopMaking() {
    if (!m_making)
        return;
    isunload = true;
    m_progress->Stop();
}

void preview::Slider1_ValueChanged() {
    if (!Sequence || !Sequence->isValid())
        return;
    // Frame n of 1..count starts n - 1 frame lengths into the movie.
    const qint64 n = std::max(1, Slider1->value());
    Sequence->movie()->setPosterTime((n - 1) * Sequence->sampleDuration());
    frames->update();
}

void preview::frames_DoubleClick() {
    Maj_vf(false);
    Maj_video();
}

void preview::frames_ContextualMenuAction(int tag) {
    if (tag >= 0 && tag <= 90)
        Module1::mode_preview = tag;
    else if (tag == -1)
        Maj_video();
}
