#include "medialist/import.h"

#include "app/window1.h"
#include "core/filetypes.h"
#include "core/helpers.h"
#include "core/trace.h"
#include "engine/make_filename.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "framework/specialfolders.h"
#include "medialist/addpicture.h"
#include "medialist/importrun.h"
#include "medialist/joblistview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Module1 {

namespace {

// The extensions a folder import takes with the popup on "Automatique",
// searched as one text.
const QString kKnownExtensions = QStringLiteral("modtodmpgmpegmovdvmp4flvvobmtsmkv");

} // namespace

// A regular file with content; anything else would make a row of nothing, or
// block a probe for good (a FIFO never ends its data).
bool Importable(const QString &path, QString *why) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = QStringLiteral("introuvable");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? QStringLiteral("dossier") : QStringLiteral("pas un fichier ordinaire");
        return false;
    }
    if (st.st_size <= 0) {
        *why = QStringLiteral("fichier vide");
        return false;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = errno == EACCES || errno == EPERM ? QStringLiteral("illisible (permission refusée)") : QStringLiteral("illisible");
        return false;
    }
    ::close(fd);
    return true;
}

namespace {

// The open reports' list of files passed over (GUI thread only).
struct Skipped {
    int depth = 0;
    bool silent = false;
    QList<QPair<QString, QString>> files;
};

Skipped &skipped() {
    static Skipped s;
    return s;
}

// The destination of a new row, from the window's settings at this moment:
// the output folder (or the source's own), and the name the mask gives.
QString destinationFor(Window1 *w, const QString &shellPath, const QString &plainPath) {
    const QString folder = w->CheckBox1->isChecked()
                               ? Framework::ShellPath(QFileInfo(plainPath).absolutePath())
                               : w->EditField2->text();
    const QString defaultPath = folder + QLatin1Char('/') + sans_extension(sans_chemin(shellPath)) +
                                QLatin1Char('.') + w->Extension->currentText();
    QString destination = Make_filename(shellPath, defaultPath, folder);
    // One pass from the left: "///" becomes "//", "//" becomes "/".
    destination.replace(QStringLiteral("//"), QStringLiteral("/"));
    return destination;
}

} // namespace

void RepaintImport() {
    Window1 *w = Window1::current();
    if (!w)
        return;
    // The list lays out its new rows when the event loop next runs: do it now.
    w->ListBox1->doItemsLayout();
    w->ListBox1->viewport()->repaint();
    if (w->ProgressDVD->isVisible())
        w->ProgressDVD->repaint();
}

void PassOver(const QString &path, const QString &why) {
    trace(QStringLiteral("Import_videofile() :: ") + why + QStringLiteral(", non importé : ") + path);
    if (skipped().depth > 0)
        skipped().files.append({QFileInfo(path).fileName(), why});
}

void AddImportedRow(Window1 *w, const QString &plain, const QString &shellPath, MadeRow made) {
    if (!made.refusal.isEmpty()) {
        PassOver(plain, made.refusal);
        return;
    }
    AddMadeRow(w->ListBox1->Rows(), shellPath, std::move(made), [&](FileListRow &row) {
        trace(QStringLiteral("Ajout à liste des fichiers ") + shellPath);
        row.SourcePath = shellPath;
        row.DestinationPath = destinationFor(w, shellPath, plain);
    });
}

void Import_videofile(const QString &path) {
    QString why;
    if (!Importable(path, &why)) {
        PassOver(path, why);
        return;
    }
    Window1 *w = Window1::instance();
    const QString plain = QFileInfo(path).absoluteFilePath();
    const QString shellPath = Framework::ShellPath(plain);
    AddImportedRow(w, plain, shellPath, MakeRow(shellPath));
    RepaintImport();
}

ImportReport::ImportReport() {
    ++skipped().depth;
}

void ImportReport::Silence() {
    m_silent = true;
}

ImportReport::~ImportReport() {
    // A silenced report silences the outer ones: their window is going.
    skipped().silent = skipped().silent || m_silent;
    if (--skipped().depth > 0)
        return;
    const QString message = skipped().silent ? QString() : Message(skipped().files);
    skipped().files.clear();
    skipped().silent = false;
    if (!message.isEmpty())
        Framework::MsgBox(message, Window1::current());
}

QString ImportReport::Message(const QList<QPair<QString, QString>> &files) {
    if (files.isEmpty())
        return QString();
    QString text = files.size() == 1 ? QStringLiteral("Ce fichier n'a pas été importé :")
                                     : QStringLiteral("Ces %1 fichiers n'ont pas été importés :").arg(files.size());
    for (const auto &[name, why] : files)
        text += QStringLiteral("\n« ") + name + QStringLiteral(" » : ") + why;
    return text;
}

bool IsMacCompanion(const QString &name) {
    return name.startsWith(QStringLiteral("._"));
}

bool AcceptedInFolder(const QString &name, int popupIndex, const QString &popupText) {
    if (IsMacCompanion(name))
        return false;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    // A name without an extension is no video file, whatever the text holds.
    if (popupIndex == 0 && !extension.isEmpty() && kKnownExtensions.contains(extension))
        return true;
    return !popupText.isEmpty() && name.endsWith(popupText, Qt::CaseInsensitive);
}

void import_file() {
    trace(QStringLiteral("Ouverture sélecteur de fichier"));
    Window1 *w = Window1::instance();
    // Videos are looked for where the desktop keeps them, not wherever the
    // program was started from.
    const QString start = Framework::SpecialFolder::MoviesOrHome();
    const QStringList files =
        Framework::GetOpenFiles(QStringLiteral("Importer des séquences vidéos"),
                                FileTypes1::DialogFilter(FileTypes1::All()), w, QStringLiteral("Importer"), start);
    if (!files.isEmpty())
        ImportRun::Start(files);
}

void import_dir() {
    Window1 *w = Window1::instance();
    const QString folder = Framework::GetFolder(QStringLiteral("Choisir un emplacement"),
                                                Framework::SpecialFolder::Documents(), w);
    if (folder.isEmpty())
        return;
    // One level deep, in name order (the file system gives no order of its own).
    const QFileInfoList items =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList accepted;
    const int popupIndex = w->PopupMenu1->currentIndex();
    const QString popupText = w->PopupMenu1->currentText();
    for (const QFileInfo &item : items) {
        if (AcceptedInFolder(item.fileName(), popupIndex, popupText))
            accepted << item.absoluteFilePath();
    }
    trace(QStringLiteral("import_dir() :: %1 fichiers retenus sur %2 dans ").arg(accepted.size()).arg(items.size()) +
          folder);
    ImportRun::Start(accepted);
}

} // namespace Module1
