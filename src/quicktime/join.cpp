/*
 * Joins the ticked rows into one movie of a single size and frame rate. The button handler reads
 * the settings once, refuses what cannot start, asks for a path and calls JoinRows, which opens
 * the writer, prepares each source and runs addvideo2track on it in a frame loop. That function
 * steps by output time and appends one picture and the matching slice of sound per step, so both
 * tracks grow together. The outcome carries counts and reasons back to JoinMessage. The movie is
 * committed only after the writer has finished it.
 */
#include "quicktime/join.h"

#include "app/modulevalues.h"
#include "app/window1.h"
#include "app/wprogres.h"
#include "core/enabling.h"
#include "core/helpers.h"
#include "core/placeholders.h"
#include "core/trace.h"
#include "engine/batchprogress.h"
#include "engine/outputfile.h"
#include "framework/quitsignals.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/codeclist.h"
#include "qtkit/compressiondialog.h"
#include "qtkit/framereader.h"
#include "qtkit/soundreader.h"
#include "quicktime/imageplayeffects.h"
#include "quicktime/picturesbytime.h"
#include "quicktime/recompressionsource.h"
#include "quicktime/sourcemov.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Module1 {

// Fits one side only. A 1920 x 1080 source in a 640 x 480 frame gives 640 x 360, but 600 x 500
// gives 640 x 533, higher than the frame; JoinFrame brings that to the frame's size. A square
// source goes by the height.
QSize JoinScaledSize(QSize source, QSize frame) {
    if (source.width() <= 0 || source.height() <= 0)
        return QSize();
    const double ratio = double(source.width()) / source.height();
    if (ratio > 1)
        return QSize(frame.width(), ImagePlayEffectsLibrary::Whole(frame.width() / ratio));
    return QSize(ImagePlayEffectsLibrary::Whole(ratio * frame.height()), frame.height());
}

QImage JoinFrame(const QImage &scaled, QSize frame, const QString &title, const JoinSettings &s) {
    QImage out;
    if (!scaled.isNull() && scaled.width() > 0 && scaled.height() > 0)
        out = ImagePlayEffectsLibrary::CropAlign(scaled, frame.width(), frame.height(), 0, 0, 1, Qt::black);
    const bool titled = !s.titleTemplate.isEmpty() && !title.isEmpty();
    // A null picture leaves out null, so its size differs from the frame and this branch makes the
    // black one.
    if (out.size() != frame) {
        // Nothing to show, or a picture the fitting could not place: black.
        out = QImage(frame, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
    } else if (titled && out.cacheKey() == scaled.cacheKey()) {
        out.detach(); // the title draws into a frame of its own; without one, the picture goes on shared
    }
    // Text draws into out itself, so its result is not needed. The size is a percentage of the
    // width: 10 on a frame 640 wide gives letters of 64 pixels. The last argument centres the
    // lines on one another.
    if (titled)
        ImagePlayEffectsLibrary::Text(out, title, s.titleColor, Qt::black, s.titleX, s.titleY, s.titleSize, 0, s.font,
                                      false, false, false, false, 1);
    return out;
}

namespace {

JoinFileResult fileResult(JoinFileResult::Kind kind, const QString &reason = QString()) {
    JoinFileResult r;
    r.kind = kind;
    r.reason = reason;
    return r;
}

} // namespace

// Output frame k shows the source at k * step, until neither pictures nor sound reach the middle
// of the frame. Either one is enough: missing pictures become black and missing sound becomes
// silence.
JoinFileResult addvideo2track(const SourceMov &source, const QString &title, const JoinSettings &s,
                              QtKit::MovieWriter &writer, FrameProgress *progress) {
    using Kind = JoinFileResult::Kind;
    const QString &readPath = source.readPath;
    QString pictureWhy, soundWhy;
    std::unique_ptr<QtKit::FrameReader> reader = QtKit::FrameReader::open(readPath, &pictureWhy);
    // Taken from the writer and not from the settings, because a codec with a fixed size can
    // impose another one.
    const QSize frame = writer.squareSize();
    QSize scaled;
    if (reader) {
        // A very flat source can end up empty: 2000 x 1 in a frame 640 wide gives a height of
        // 0.32, cut to 0. The reader's size is then left alone and the loop below appends black.
        scaled = JoinScaledSize(reader->size(), frame);
        if (!scaled.isEmpty())
            reader->setSize(scaled);
        reader->prefetch();
    }
    std::unique_ptr<QtKit::SoundReader> sound;
    if (source.silent)
        soundWhy = QStringLiteral("aucun son choisi");
    else
        sound = QtKit::SoundReader::open(readPath, reader ? reader->firstTime() : -1.0, &soundWhy, source.soundStream);

    // Length of one source picture in seconds, 0.04 at 25 per second; one output frame when the
    // source gives no rate.
    const double sourceFrame =
        reader && reader->frameRate() > 0 ? 1.0 / reader->frameRate() : av_q2d(av_inv_q(writer.rate()));
    std::optional<PicturesByTime> byTime;
    if (reader)
        byTime.emplace(*reader, sourceFrame);
    const bool pictures = byTime && byTime->start();
    if (!pictures && !sound)
        return fileResult(Kind::Unreadable, pictureWhy.isEmpty() ? soundWhy : pictureWhy);

    const double step = av_q2d(av_inv_q(writer.rate()));
    const double rate = QtKit::SoundReader::kRate;
    const double length = reader ? reader->duration() : 0.0;
    // Serves the percentage only, never the end of the loop: 10 seconds at 25 per second give 250.
    // An unknown length gives 0, and the share then stays at 0 %.
    const long long expected = length > 0 ? std::max<long long>(1, std::llround(length / step)) : 0;
    std::vector<int16_t> pcm;
    const bool scaledEmpty = scaled.isEmpty();
    JoinFileResult result;
    for (long long k = 0;; ++k) {
        // Tested before anything of this frame is appended, so a stop leaves no picture without
        // its sound. The result still holds the frames counted so far.
        if (progress && progress->StopRequested())
            return result.kind = Kind::Stopped, result;
        const double t = k * step;
        const QImage current = pictures ? byTime->at(t) : QImage();
        // Testing the middle rounds the source to the nearest whole frame. At 25 per second, 1.03
        // seconds make 26 frames: the middle of the last is at 1.02, that of the next would be at
        // 1.06.
        const bool pictureLasts = pictures && byTime->shows(t + step / 2);

        // This frame's share of sound, counted from the file's start so that
        // rounding never drifts.
        const long long from = std::llround(t * rate);
        // At 30000/1001 a frame lasts 1601.6 samples, so need runs 1602, 1601, 1602, 1601, 1602:
        // exactly 8008 for five frames.
        const int need = int(std::llround((k + 1) * step * rate) - from);
        // Zeroed for each frame, so whatever read() does not fill is silence and not the previous
        // frame's sound.
        pcm.assign(size_t(need) * QtKit::SoundReader::kChannels, 0);
        const int got = sound ? sound->read(pcm.data(), need) : 0;
        const bool soundLasts = sound && from + got > (t + step / 2) * rate;
        if (!pictureLasts && !soundLasts)
            break;

        const QImage out = JoinFrame(pictures && !scaledEmpty ? current : QImage(), frame, title, s);
        if (!writer.appendPicture(out) || !writer.appendSound(pcm.data(), need))
            return fileResult(Kind::Failed, writer.errorString());
        ++result.frames;
        if (progress) {
            const int share = expected > 0 ? int(std::min<long long>(100, result.frames * 100 / expected)) : 0;
            progress->Offer(out, QString::number(share) + QLatin1Char('%'));
        }
    }
    result.kind = Kind::Done;
    return result;
}

// A source that cannot be used is noted in skipped and the loop goes on; a writer failure or a
// stop ends it. The outcome's kind starts as Failed, so the early returns need only a reason. The
// order of the tests after the loop matters: failure, quitting, empty movie, then the normal end.
JoinOutcome JoinRows(const JoinSettings &s, const QtKit::VideoCompression &compression,
                     const QList<FileListRow> &rows, const QString &output, QWidget *parent,
                     const std::function<void()> &step) {
    JoinOutcome outcome;
    outcome.total = int(rows.size());
    // However the join ends, no intermediate stays behind.
    const auto removeIntermediate = qScopeGuard([] { QFile::remove(IntermediatePath()); });

    // Looked up before the guard and the writer work on that name. A link whose target is gone
    // does not count as existing, hence the second test.
    const bool older = QFileInfo(output).exists() || QFileInfo(output).isSymLink();
    OutputGuard guard(output);
    if (!guard.Ready()) {
        outcome.reason = QStringLiteral("impossible de remplacer le fichier existant ") + output;
        return outcome;
    }
    QtKit::MovieWriter writer;
    const JoinRate rate = JoinFrameRate(s);
    if (!writer.open(output, compression, QSize(s.width(), s.height()), AVRational{rate.num, rate.den}) ||
        !writer.addPcmSoundTrack()) {
        outcome.reason = writer.errorString();
        guard.Discard();
        return outcome;
    }
    // Read back from the writer, since the codec may not keep the size and rate asked for.
    outcome.size = writer.size();
    outcome.rate = av_q2d(writer.rate());

    bool stopped = false;
    for (const FileListRow &row : rows) {
        const QString name = sans_chemin(row.SourcePath);
        const SourceMov source = make_sourcemov(s.source, row, parent);
        if (source.stopped) {
            stopped = true;
            break;
        }
        if (!source.ok()) {
            outcome.skipped << name + QStringLiteral(" : ") + source.reason;
            // Skipped sources count as a step too, so the bar still reaches its end.
            if (step)
                step();
            continue;
        }
        const QString title = s.titleTemplate.isEmpty() ? QString() : Make_Subtitle(row.SourcePath, s.titleTemplate);
        JoinFileResult result;
        // The lambda writes to locals by reference, so this relies on RunFrameLoop returning only
        // when the lambda is over.
        RunFrameLoop(sans_chemin(sans_extension(row.SourcePath)), [&](FrameProgress &progress) {
            result = addvideo2track(source, title, s, writer, &progress);
        });
        // Comes after the loop, when the readers on the file are gone, and before the tests below,
        // whose breaks would pass it by.
        if (source.intermediate)
            QFile::remove(source.readPath);
        if (step)
            step();
        // All sources share the one writer, so its failure ends the join.
        if (result.kind == JoinFileResult::Kind::Failed) {
            outcome.reason = result.reason;
            break;
        }
        // The frames already appended stay in the movie, but the source is not counted: a stop
        // during the third one leaves joined at 2.
        if (result.kind == JoinFileResult::Kind::Stopped) {
            stopped = true;
            break;
        }
        if (result.kind == JoinFileResult::Kind::Unreadable)
            outcome.skipped << name + QStringLiteral(" : ") + result.reason;
        else
            ++outcome.joined;
    }
    if (Wprogres *window = Wprogres::current())
        window->hide();

    // The writer is finished before the guard discards its file; the result no longer matters.
    if (!outcome.reason.isEmpty()) {
        writer.finish();
        guard.Discard();
        return outcome;
    }
    // Both conditions are needed: if the program quits after the last source was joined, the movie
    // is whole and is kept.
    if (stopped && Framework::QuitRequested()) {
        // Cut short by the program's end, not by the user: nobody chose to
        // keep a shorter movie, so the one before it comes back, and the
        // pictures still queued are not worth the wait.
        writer.cancel();
        guard.Discard();
        outcome.kind = JoinOutcome::Kind::Stopped;
        outcome.quitting = true;
        outcome.olderRestored = older;
        return outcome;
    }
    // Every source was skipped, or the stop came before the first frame. The reason is set even
    // for a stop, because JoinMessage tells from it that no movie was made.
    if (writer.frames() == 0) {
        writer.finish();
        guard.Discard();
        outcome.kind = stopped ? JoinOutcome::Kind::Stopped : JoinOutcome::Kind::Failed;
        outcome.reason = QStringLiteral("aucun fichier n'a pu être joint");
        return outcome;
    }
    if (!writer.finish()) {
        outcome.reason = writer.errorString();
        guard.Discard();
        return outcome;
    }
    // Reached only once finish() has succeeded; a failure before this still discards the new file.
    guard.Commit();
    outcome.kind = stopped ? JoinOutcome::Kind::Stopped : JoinOutcome::Kind::Done;
    return outcome;
}

QString JoinMessage(const JoinOutcome &outcome, const JoinSettings &s, const QString &output) {
    const QString name = QFileInfo(output).fileName();
    if (outcome.quitting)
        return QStringLiteral("Jonction arrêtée à la fermeture du programme : le film inachevé « %1 » est supprimé")
                   .arg(name) +
               (outcome.olderRestored ? QStringLiteral(" et le fichier qui portait ce nom est remis en place.")
                                      : QStringLiteral("."));
    QString text;
    // Stopped covers two cases, told apart by the reason: empty when a shortened movie was kept,
    // filled when there was no frame to keep.
    const bool made = outcome.kind != JoinOutcome::Kind::Failed && outcome.reason.isEmpty();
    switch (outcome.kind) {
    case JoinOutcome::Kind::Done:
        text = QStringLiteral("Le film « %1 » est prêt : %2 fichier(s) joint(s) sur %3.")
                   .arg(name)
                   .arg(outcome.joined)
                   .arg(outcome.total);
        break;
    case JoinOutcome::Kind::Stopped:
        text = made ? QStringLiteral("Jonction arrêtée après %1 fichier(s) sur %2 : le film « %3 » contient ce qui "
                                     "a été joint jusque-là.")
                          .arg(outcome.joined)
                          .arg(outcome.total)
                          .arg(name)
                    : QStringLiteral("Jonction arrêtée avant la première image : aucun film n'a été créé.");
        break;
    case JoinOutcome::Kind::Failed:
        text = QStringLiteral("La jonction a échoué (%1) : aucun film n'a été créé sous le nom « %2 ».")
                   .arg(outcome.reason, name);
        break;
    }
    if (made) {
        const QtKit::Codec codec = QtKit::codecOfType(s.codecType);
        if (codec.fixedSize.isValid() && outcome.size != QSize(s.width(), s.height()))
            text += QStringLiteral("\nLe codec %1 impose %2 x %3 à %4 images/s : le film a cette taille.")
                        .arg(codec.name)
                        .arg(outcome.size.width())
                        .arg(outcome.size.height())
                        .arg(QString::number(outcome.rate, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    if (!outcome.skipped.isEmpty())
        text += QStringLiteral("\nFichiers ignorés :\n- ") + outcome.skipped.join(QStringLiteral("\n- "));
    return text;
}

} // namespace Module1

namespace {
// True while a join runs; the button's handler then returns at once.
bool s_joining = false;

// The movie's path, ".mov" added when the name lacks it; empty when the
// user cancels. The dialog asks before replacing the name as typed, not the
// one completed here: a movie of the completed name is asked about here, and
// "Non" shows the dialog again.
QString JoinOutputPath(QWidget *parent) {
    // In the videos folder, not wherever the program was started from.
    QString proposed = Framework::SpecialFolder::MoviesOrHome() + QStringLiteral("/mon film");
    for (;;) {
        const QString chosen = Framework::GetSaveFile(QStringLiteral("Enregistrer le film"), proposed, parent,
                                                      QStringLiteral("Film QuickTime (*.mov)"));
        if (chosen.isEmpty())
            return QString();
        QString output = QFileInfo(chosen).absoluteFilePath();
        // "film.MOV" is kept as it is, while "film.avi" becomes "film.avi.mov" below.
        if (QFileInfo(output).suffix().compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0)
            return output;
        output += QStringLiteral(".mov");
        const QFileInfo completed(output);
        if (!completed.exists() && !completed.isSymLink())
            return output;
        const QMessageBox::StandardButton answer = Framework::Ask(
            QStringLiteral("Le fichier « %1 » existe déjà dans « %2 ». Voulez-vous le remplacer ?")
                .arg(completed.fileName(), completed.absolutePath()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, parent);
        if (answer == QMessageBox::Yes)
            return output;
        // The completed name is proposed next, so if it is accepted, the dialog has already asked
        // about replacing it.
        proposed = output;
    }
}

} // namespace

void Window1::BevelButton11_Action() {
    using namespace Module1;
    const FileListModel &list = *ListBox1->Rows();
    if (s_joining || list.rowCount() == 0)
        return;
    const JoinSettings settings = ReadJoinSettings(*this);
    if (const QString why = JoinRefusal(settings); !why.isEmpty()) {
        Framework::MsgBox(why, this);
        return;
    }
    QList<FileListRow> rows;
    for (int i = 0; i < list.rowCount(); ++i)
        if (list.Row(i).Ticked)
            rows << list.Row(i);
    if (rows.isEmpty()) {
        Framework::MsgBox(QStringLiteral("Cochez les fichiers à joindre dans la liste."), this);
        return;
    }
    const QString output = JoinOutputPath(this);
    if (output.isEmpty())
        return;
    // Checked before the writer opens the output, which would otherwise overwrite a source not yet
    // read.
    for (const FileListRow &row : rows)
        if (SameFile(Framework::FromShellPath(row.SourcePath), output)) {
            Framework::MsgBox(QStringLiteral("Le film ne peut pas remplacer le fichier source « %1 ». Choisissez un "
                                             "autre nom.")
                                  .arg(QFileInfo(output).fileName()),
                              this);
            return;
        }
    QtKit::VideoCompression compression{settings.codecType, settings.quality};
    if (settings.useDialog)
        QtKit::CompressionDialog::select(compression, QImage(), this);

    // Set only after the last early return; the scope guard clears it on every way out from here.
    s_joining = true;
    const auto end = qScopeGuard([] { s_joining = false; });
    JoinOutcome outcome;
    {
        // The block ends the busy state and the progress bar before the message is shown.
        BusyWindow busy;
        BatchProgress progress(*this, rows.size());
        outcome = JoinRows(settings, compression, rows, output, this, [&progress] { progress.Step(); });
    }
    const QString message = JoinMessage(outcome, settings, output);
    // Nobody is left to answer a message while the program quits.
    if (Framework::QuitRequested())
        trace(message);
    else
        Framework::MsgBox(message, this);
}

// An entry of resolutions holds the popup's text, the width and the height, separated by "*". The
// loop leaves out entry 0, which is handled below.
void Window1::PopupMenu4_Change() {
    using Module1::resolutions;
    const QString chosen = PopupMenu4->currentText();
    for (size_t i = 1; i < resolutions.size(); ++i)
        if (chosen.compare(Framework::Text::NthField(resolutions[i], QStringLiteral("*"), 1), Qt::CaseInsensitive) == 0) {
            video_width->setText(Framework::Text::NthField(resolutions[i], QStringLiteral("*"), 2));
            video_height->setText(Framework::Text::NthField(resolutions[i], QStringLiteral("*"), 3));
        }
    // The first row fills the fields only when one of them is empty, so a size typed by hand
    // survives.
    if (PopupMenu4->currentIndex() == 0 && (video_width->text().isEmpty() || video_height->text().isEmpty())) {
        video_width->setText(Framework::Text::NthField(resolutions[0], QStringLiteral("*"), 2));
        video_height->setText(Framework::Text::NthField(resolutions[0], QStringLiteral("*"), 3));
    }
}

void Window1::video_width_LostFocus() {
    video_width->setText(Module1::NormalisedSizeText(video_width->text()));
}

void Window1::video_height_LostFocus() {
    video_height->setText(Module1::NormalisedSizeText(video_height->text()));
}

// Enter moves the focus to the window, so the field loses it and its text is normalised as after a
// click elsewhere.
bool Window1::video_width_KeyDown(const QString &key) {
    if (key == QStringLiteral("\r"))
        setFocus();
    return false;
}

bool Window1::video_height_KeyDown(const QString &key) {
    if (key == QStringLiteral("\r"))
        setFocus();
    return false;
}
