#include "dvd/dvd.h"

#include "app/window1.h"
#include "app/wprogres.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "core/trace.h"
#include "core/wffmpeg.h"
#include "dvd/dvdcommands.h"
#include "dvd/dvdsettings.h"
#include "engine/batchjob.h"
#include "engine/batchprogress.h"
#include "engine/premux.h"
#include "engine/streamchoice.h"
#include "framework/quitsignals.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/movie.h"
#include "quicktime/frameloop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

namespace Module1 {

namespace {

const QString kWhat = QStringLiteral("Création DVD");

DvdPicture pictureOf(const QtKit::Movie &movie) {
    DvdPicture p;
    p.readable = movie.isValid();
    if (!p.readable)
        return p;
    p.codec = movie.videoCodec();
    p.width = movie.width();
    p.height = movie.height();
    p.frameRate = movie.frameRate();
    p.displayRatio = movie.displayRatio();
    p.interlaced = movie.interlaced();
    p.topFieldFirst = movie.topFieldFirst();
    p.pixelFormat = movie.pixelFormat();
    p.profile = movie.videoProfile();
    return p;
}

// The bytes of the files in a folder.
qint64 folderBytes(const QString &folder) {
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        bytes += file.size();
    return bytes;
}

// Where a link leads, as absolute a path as can be told.
QString linkTarget(const QFileInfo &link) {
    const QString target = link.symLinkTarget();
    return target.isEmpty() ? link.absoluteFilePath() : target;
}

// Why the DVD folder may not be emptied, in French; empty when it may.
// Emptying never goes through a link: a "dvd_video" that is one would empty
// the folder it leads to, and a link inside that leads out is refused too,
// rather than guessed at.
QString linkRefusal(const QString &dvd) {
    const QFileInfo top(dvd);
    if (top.isSymLink())
        return QStringLiteral("Le dossier « dvd_video » est un lien vers :\n") + linkTarget(top) +
               QStringLiteral("\n\nRien n'a été supprimé. Choisissez un autre emplacement pour le DVD.");
    const QString root = top.canonicalFilePath();
    QDirIterator it(dvd, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (!entry.isSymLink())
            continue;
        QString target = QFileInfo(entry.symLinkTarget()).canonicalFilePath();
        if (target.isEmpty()) // a link to nothing: where it would lead
            target = QDir::cleanPath(entry.symLinkTarget());
        if (!target.startsWith(root + QLatin1Char('/')))
            return QStringLiteral("Le dossier « dvd_video » contient un lien qui mène hors de lui :\n") +
                   entry.absoluteFilePath() + QStringLiteral("\nvers : ") + linkTarget(entry) +
                   QStringLiteral("\n\nRien n'a été supprimé. Retirez ce lien ou choisissez un autre emplacement pour le DVD.");
    }
    return QString();
}

// The first source of the list that lies inside the folder (by canonical
// path, so links count); empty when none does.
QString sourceInside(const FileListModel &list, const QString &folder) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return QString();
    for (int i = 0; i < list.ListCount(); ++i) {
        const QString source = QFileInfo(Framework::FromShellPath(list.SourcePath(i))).canonicalFilePath();
        if (source.startsWith(root + QLatin1Char('/')))
            return Framework::FromShellPath(list.SourcePath(i));
    }
    return QString();
}

// A large MPEG-2 file takes a while to read: the reading runs on a worker
// while the progress window shows how far it is, and Escape stops the row as
// it would stop its encoding.
QtKit::Movie::PacketScan scanForCopy(const QtKit::Movie &movie, const RowJob &row) {
    QtKit::Movie::PacketScan scan;
    const QLocale french(QLocale::French);
    RunFrameLoop(QStringLiteral("Copie directe : ") + row.name(), [&](FrameProgress &progress) {
        scan = movie.scanVideoPackets([&](double share) {
            progress.Offer(QImage(), QStringLiteral("Mesure du débit vidéo… ") +
                                         french.toString(qRound(share * 100)) + QStringLiteral(" %"));
            return !progress.StopRequested();
        });
    });
    Wprogres::instance()->hide();
    return scan;
}

class DvdJob {
public:
    DvdJob(Window1 &w, DvdSettings settings)
        : m_window(w), m_settings(std::move(settings)), m_job(kWhat, *w.ListBox1->Rows()),
          m_ffmpeg(get_cmd_soft(QStringLiteral("ffmpeg"))) {}

    BatchJob &job() { return m_job; }
    const DvdSettings &settings() const { return m_settings; }

    // The DVD folder chosen, made or emptied, the work folder and the control
    // file's head ready. False (the user told why, or cancelled) when nothing
    // is to run.
    bool prepare();
    void encode(RowJob &row);
    // dvdauthor and mkisofs, and the message that ends the job.
    void author(BatchProgress &progress);

private:
    bool refuse(const QString &message) {
        trace(QStringLiteral("Create_dvd() :: ") + message);
        Framework::MsgBox(message, &m_window);
        return false;
    }
    void report(const QString &outcome);

    Window1 &m_window;
    DvdSettings m_settings;
    BatchJob m_job;
    QString m_ffmpeg;
    QString m_dvd;  // the DVD folder, plain path
    QString m_temp; // its work folder
    QString m_xmlPath;
    QFile m_xml;
    int m_vobs = 0;
    QStringList m_reencoded; // "COPIE DIRECTE" rows that were encoded, and why
};

bool DvdJob::prepare() {
    const QString chosen = Framework::GetFolder(QStringLiteral("Choisir un emplacement pour le DVD"),
                                                Framework::SpecialFolder::Documents(),
                                                &m_window);
    if (chosen.isEmpty())
        return false;
    m_dvd = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath() + QStringLiteral("/dvd_video"));
    m_temp = m_dvd + QStringLiteral("/temp");
    m_xmlPath = m_dvd + QStringLiteral("/dvd.xml");
    if (const QString why = DvdXmlPathRefusal(m_dvd); !why.isEmpty())
        return refuse(why);

    const QFileInfo dvd(m_dvd);
    if (dvd.exists() || dvd.isSymLink()) {
        if (const QString why = linkRefusal(m_dvd); !why.isEmpty())
            return refuse(why);
        if (!dvd.isDir())
            return refuse(QStringLiteral("Un fichier nommé « dvd_video » existe déjà dans ce dossier :\n") + m_dvd +
                          QStringLiteral("\n\nChoisissez un autre emplacement pour le DVD."));
        // Emptying the folder would delete these sources before they are read.
        if (const QString source = sourceInside(*m_window.ListBox1->Rows(), m_dvd); !source.isEmpty())
            return refuse(QStringLiteral("Le dossier de destination contient un fichier de la liste :\n") + source +
                          QStringLiteral("\n\nIl serait supprimé avec le dossier. Choisissez un autre emplacement pour le DVD."));
        const QString question = QStringLiteral("Le dossier de destination existe !\nIl va être supprimé.\nVoulez-vous continuer ?");
        if (Framework::Ask(question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, &m_window,
                           QStringLiteral("Info")) != QMessageBox::Ok)
            return false;
        // The folder may have changed while the question was open.
        if (const QString why = linkRefusal(m_dvd); !why.isEmpty())
            return refuse(why);
        DeleteFilesFromFolder(m_dvd);
        if (!QDir(m_dvd).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return refuse(QStringLiteral("Le dossier de destination n'a pas pu être vidé :\n") + m_dvd);
    } else if (!QDir().mkdir(m_dvd)) {
        return refuse(QStringLiteral("Impossible de créer le dossier du DVD :\n") + m_dvd);
    }
    if (!QFileInfo(m_temp).isDir() && !QDir().mkdir(m_temp))
        return refuse(QStringLiteral("Impossible de créer le dossier de travail :\n") + m_temp);

    m_xml.setFileName(m_xmlPath);
    const QByteArray head = DvdXmlHead().toUtf8();
    if (!m_xml.open(QIODevice::WriteOnly | QIODevice::Truncate) || m_xml.write(head) != head.size() || !m_xml.flush()) {
        m_xml.close();
        QFile::remove(m_xmlPath);
        QDir().rmdir(m_temp);
        return refuse(QStringLiteral("Impossible de créer le fichier de commande de dvdauthor :\n") + m_xmlPath);
    }
    return true;
}

void DvdJob::encode(RowJob &row) {
    const QString source = m_job.SourceOf(row);
    if (source.isEmpty())
        return;
    const QString output = m_temp + QLatin1Char('/') + DvdSeqName(row.row);
    if (const QString why = m_job.Refusal(output); !why.isEmpty()) {
        m_job.Fail(row, why);
        return;
    }

    DvdRow r;
    r.input = source;
    r.output = output;
    r.info = row.info;
    PremuxFile premuxed;
    if (m_settings.Premux && NeedsPremux(source)) {
        if (PremuxRow(m_job, row, Framework::ShellPath(output), m_settings.RemuxFps, premuxed).isEmpty())
            return;
        r.input = premuxed.path;
    }

    {
        const QtKit::Movie movie(r.input);
        r.picture = pictureOf(movie);
        if (!r.picture.readable) {
            m_job.Fail(row, QStringLiteral("la vidéo ne peut pas être lue : ") + movie.errorString());
            return;
        }
        // Read through only for a video the headers let copy.
        if (m_settings.copyVideo() && DvdCopyNeedsScan(m_settings, r.picture)) {
            const QtKit::Movie::PacketScan scan = scanForCopy(movie, row);
            if (scan.stopped) {
                m_job.Stop(row);
                return;
            }
            r.picture.scanned = scan.ok;
            r.picture.peakBitRate = scan.peakBitRate;
            r.picture.longestGop = scan.longestGop;
        }
    }
    // mediainfo's stream IDs are not ffmpeg's in every container.
    if (row.info.AudioLastIndex > 0) {
        r.videoMap = StreamSpecifier(r.input, StreamKind::Video, row.info.VideoStreamID, row.info.VideoStream);
        if (row.info.AudioStream != -1)
            r.audioMap = StreamSpecifier(r.input, StreamKind::Audio, row.info.AudioStreamID, row.info.AudioStream);
    }

    const DvdRowCommand cmd = MakeDvdCommand(m_settings, r, m_ffmpeg);
    if (!cmd.copyRefusal.isEmpty()) {
        trace(QStringLiteral("Create_dvd() :: copie directe impossible pour ") + row.name() + QStringLiteral(" (") +
              cmd.copyRefusal + QStringLiteral(") : la vidéo est réencodée"));
        m_reencoded << QStringLiteral("ligne %1, ").arg(row.row + 1) + row.name() + QStringLiteral(" : ") + cmd.copyRefusal;
    }
    trace(QStringLiteral("Create_dvd()=") + cmd.command);
    const RunOutcome run = Wffmpeg::Run(sans_chemin(row.source), cmd.command, &m_window);
    premuxed.remove();
    if (!m_job.Judge(row, run, output))
        return;
    const QByteArray vob = DvdXmlVob(output).toUtf8();
    if (m_xml.write(vob) != vob.size() || !m_xml.flush()) {
        QFile::remove(output);
        m_job.Fail(row, QStringLiteral("impossible d'écrire dans ") + m_xmlPath);
        return;
    }
    ++m_vobs;
}

void DvdJob::author(BatchProgress &progress) {
    const QByteArray tail = DvdXmlTail().toUtf8();
    const bool written = m_xml.write(tail) == tail.size() && m_xml.flush();
    m_xml.close();

    const auto removeWork = [this] {
        QFile::remove(m_xmlPath);
        DeleteFilesFromFolder(m_temp);
        QDir().rmdir(m_temp);
    };
    // A program on its way out makes no DVD of what it has: part of the rows
    // would pass for the whole. Nothing of the job stays behind.
    const auto closing = [this, &removeWork] {
        removeWork();
        QDir(m_dvd + QStringLiteral("/VIDEO_TS")).removeRecursively();
        QDir(m_dvd + QStringLiteral("/AUDIO_TS")).removeRecursively();
        report(QStringLiteral("Aucun DVD n'a été créé : le programme se fermait. Les fichiers de travail sont supprimés."));
    };
    if (Framework::QuitRequested()) {
        closing();
        return;
    }
    if (m_vobs == 0) {
        // Nothing to author: the work folder holds nothing of use.
        removeWork();
        report(QStringLiteral("Aucun DVD n'a été créé : aucune vidéo n'a pu être encodée."));
        return;
    }
    if (!written) {
        report(QStringLiteral("Aucun DVD n'a été créé : impossible d'écrire le fichier de commande\n") + m_xmlPath +
               QStringLiteral("\n\nLes vidéos encodées sont conservées dans :\n") + m_temp);
        return;
    }

    const QString dvdauthor = DvdauthorCommand(m_settings, get_cmd_soft(QStringLiteral("dvdauthor")), m_dvd, m_xmlPath);
    trace(QStringLiteral("Create_dvd()=") + dvdauthor);
    const RunOutcome authored = Wffmpeg::Run(QStringLiteral("Création DVD"), dvdauthor, &m_window);
    progress.Step();
    if (Framework::QuitRequested()) {
        closing();
        return;
    }
    const QString failure =
        RunFailure(authored, m_dvd + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"), QStringLiteral("dvdauthor"));
    if (!failure.isEmpty()) {
        // A half-made VIDEO_TS would pass for a DVD, and dvdauthor adds to one
        // that exists: it goes, the work files stay for another try.
        QDir(m_dvd + QStringLiteral("/VIDEO_TS")).removeRecursively();
        QDir(m_dvd + QStringLiteral("/AUDIO_TS")).removeRecursively();
        QString text = QStringLiteral("Aucun DVD n'a été créé : ") + failure + QLatin1Char('.');
        if (authored.kind != RunOutcome::Stopped && !authored.lastLines.isEmpty())
            text += QLatin1Char('\n') + authored.lastLines;
        text += QStringLiteral("\n\nLes fichiers de travail sont conservés :\n") + m_temp + QLatin1Char('\n') + m_xmlPath;
        report(text);
        return;
    }
    removeWork();

    QString text = QStringLiteral("Le DVD-Video est prêt dans le dossier :\n") + m_dvd;
    if (const qint64 bytes = folderBytes(m_dvd + QStringLiteral("/VIDEO_TS")); bytes > kDvdSingleLayerBytes) {
        const QLocale french(QLocale::French);
        text += QStringLiteral("\n\nAttention : le DVD-Video occupe ") + french.toString(bytes) +
                QStringLiteral(" octets, plus qu'un DVD simple couche (") + french.toString(kDvdSingleLayerBytes) +
                QStringLiteral(" octets). Gravez-le sur un DVD double couche, ou retirez des vidéos.");
    }
    if (m_settings.Make_ISO) {
        const QString image = DvdImagePath(m_dvd);
        const QString mkisofs = MkisofsCommand(m_settings, get_cmd_soft(QStringLiteral("mkisofs")), m_dvd);
        trace(QStringLiteral("Create_dvd()=") + mkisofs);
        const RunOutcome packed = Wffmpeg::Run(QStringLiteral("Création image ISO"), mkisofs, &m_window);
        progress.Step();
        const QString isoFailure = Framework::QuitRequested() ? QStringLiteral("le programme se fermait")
                                                              : RunFailure(packed, image, QStringLiteral("mkisofs"));
        if (isoFailure.isEmpty()) {
            text += QStringLiteral("\n\nL'image ISO est prête :\n") + image;
        } else {
            QFile::remove(image);
            text += QStringLiteral("\n\nL'image ISO n'a pas pu être créée : ") + isoFailure + QLatin1Char('.');
            if (packed.kind != RunOutcome::Stopped && !packed.lastLines.isEmpty())
                text += QLatin1Char('\n') + packed.lastLines;
        }
    }
    report(text);
}

// One message says what was made, which rows failed and which were encoded
// in place of a direct copy.
void DvdJob::report(const QString &outcome) {
    QString text = outcome + QStringLiteral("\n\n") + m_job.Summary();
    if (!m_reencoded.isEmpty())
        text += QStringLiteral("\n\nCopie directe impossible, vidéo réencodée :\n") + m_reencoded.join(QLatin1Char('\n'));
    trace(QStringLiteral("Create_dvd() :: ") + text);
    // Nobody is left to answer a message once the program is closing.
    if (!Framework::QuitRequested())
        Framework::MsgBox(text, &m_window);
}

bool s_running = false;

} // namespace

void create_dvd() {
    if (s_running)
        return;
    Window1 *w = Window1::instance();
    s_running = true;
    const auto end = qScopeGuard([] { s_running = false; });

    DvdJob dvd(*w, ReadDvdSettings(*w));
    QList<RowJob> &rows = dvd.job().Rows();
    if (rows.isEmpty())
        return;
    // One chapter a row, in one program chain.
    if (rows.size() > kDvdMaxChapters) {
        const QString why = QStringLiteral("Un DVD-Video contient 99 chapitres au plus, un par vidéo : %1 lignes sont cochées.\n\n"
                                           "Décochez-en au moins %2, puis recommencez.")
                                .arg(rows.size())
                                .arg(rows.size() - kDvdMaxChapters);
        trace(QStringLiteral("Create_dvd() :: ") + why);
        Framework::MsgBox(why, w);
        return;
    }
    // mkisofs would refuse the name only after every row is encoded.
    if (dvd.settings().Make_ISO) {
        if (const QString why = IsoNameRefusal(dvd.settings().ISO_Name); !why.isEmpty()) {
            Framework::MsgBox(why, w);
            return;
        }
    }

    BatchProgress progress(*w, rows.size() + 1 + (dvd.settings().Make_ISO ? 1 : 0));
    if (!dvd.prepare())
        return;
    for (RowJob &row : rows) {
        dvd.job().Attempt(row, [&dvd](RowJob &r) { dvd.encode(r); });
        progress.Step();
    }
    dvd.author(progress);
}

} // namespace Module1
