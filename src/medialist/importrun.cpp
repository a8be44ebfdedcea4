#include "medialist/importrun.h"

#include "app/window1.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "medialist/addpicture.h"
#include "medialist/import.h"
#include "medialist/joblistview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <utility>

namespace Module1 {

ImportRun::ImportRun(Window1 *window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("ImportRun"));
    // Closing the window ends the import after the file under way; quitting
    // waits for that file, so no worker outlives the application.
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_stop = true;
        if (m_worker)
            m_worker->wait();
    });
}

bool ImportRun::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Close && m_running) {
        trace(QStringLiteral("Fenêtre fermée : import arrêté"));
        m_stop = true;
        // No message outlives the window it would speak of.
        if (m_report)
            m_report->Silence();
    }
    return false;
}

ImportRun::~ImportRun() {
    // The window goes: its rows may no longer be added, and the worker must
    // not outlive the object its results go to.
    m_stop = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
    if (m_report)
        m_report->Silence();
}

ImportRun *ImportRun::of(Window1 *window) {
    if (!window)
        return nullptr;
    if (auto *run = window->findChild<ImportRun *>(QStringLiteral("ImportRun"), Qt::FindDirectChildrenOnly))
        return run;
    return new ImportRun(window);
}

bool ImportRun::Running() {
    const ImportRun *run = of(Window1::current());
    return run && run->m_running;
}

void ImportRun::Start(const QStringList &files) {
    ImportRun *run = of(Window1::instance());
    if (run->m_running)
        run->enqueue(files);
    else
        run->begin(files);
}

void ImportRun::Stop() {
    ImportRun *run = of(Window1::current());
    if (!run || !run->m_worker)
        return;
    run->m_stop = true;
    run->m_worker->wait();
}

void ImportRun::WaitForEnd() {
    ImportRun *run = of(Window1::current());
    if (!run || !run->m_running)
        return;
    QEventLoop loop;
    connect(run, &ImportRun::ended, &loop, &QEventLoop::quit);
    loop.exec();
}

void ImportRun::begin(const QStringList &files) {
    m_running = true;
    m_stop = false;
    m_pending.clear();
    m_report = std::make_unique<ImportReport>();
    QProgressBar *progress = m_window->ProgressDVD;
    progress->setMaximum(static_cast<int>(files.size()));
    progress->setValue(0);
    progress->setVisible(true);
    work(files);
}

void ImportRun::enqueue(const QStringList &files) {
    if (files.isEmpty())
        return;
    trace(QStringLiteral("Import en cours : %1 fichiers en attente à sa suite").arg(files.size()));
    m_pending += files;
    // One bar for the whole import, the files waiting counted in.
    QProgressBar *progress = m_window->ProgressDVD;
    progress->setMaximum(progress->maximum() + static_cast<int>(files.size()));
}

void ImportRun::work(const QStringList &files) {
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    // What the worker needs of the window and the keyboard, read now.
    const RowProbe probe = RowProbeNow();
    m_worker = QThread::create([this, files, probe] {
        for (const QString &file : files) {
            if (m_stop)
                break;
            QString why;
            std::optional<MadeRow> made;
            const QString plain = QFileInfo(file).absoluteFilePath();
            const QString shellPath = Framework::ShellPath(plain);
            if (Importable(plain, &why))
                made = MakeRow(shellPath, probe);
            // Rows join the list in the files' order, on the GUI thread, and
            // the files passed over join the report there (a refused row is
            // passed over by AddImportedRow).
            QMetaObject::invokeMethod(
                this,
                [this, file, why, plain, shellPath, made = std::move(made)]() mutable {
                    if (!m_stop) {
                        if (made)
                            AddImportedRow(m_window, plain, shellPath, std::move(*made));
                        else
                            PassOver(file, why);
                    }
                    m_window->ProgressDVD->setValue(m_window->ProgressDVD->value() + 1);
                    RepaintImport();
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    });
    m_worker->start(QThread::LowPriority);
}

void ImportRun::finish() {
    // The files that came meanwhile follow, with the window's settings of now.
    if (!m_stop && !m_pending.isEmpty()) {
        const QStringList next = std::exchange(m_pending, QStringList());
        work(next);
        return;
    }
    if (!m_pending.isEmpty())
        trace(QStringLiteral("Import arrêté : %1 fichiers en attente non importés").arg(m_pending.size()));
    m_pending.clear();
    m_running = false;
    m_window->ProgressDVD->setVisible(false);
    trace(QStringLiteral("Import terminé"));
    // Its message, once every row is in; ended comes after it is answered.
    std::unique_ptr<ImportReport> report = std::move(m_report);
    report.reset();
    emit ended();
}

} // namespace Module1
