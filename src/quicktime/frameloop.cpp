#include "quicktime/frameloop.h"

#include "app/wprogres.h"
#include "quicktime/progresspicture.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace Module1 {

void FrameProgress::Offer(const QImage &picture, const QString &caption) {
    QMutexLocker lock(&m_mutex);
    m_picture = picture;
    m_caption = caption;
    m_fresh = true;
}

bool FrameProgress::Take(QImage *picture, QString *caption) {
    QMutexLocker lock(&m_mutex);
    if (!m_fresh)
        return false;
    *picture = std::move(m_picture);
    *caption = std::move(m_caption);
    m_picture = QImage();
    m_fresh = false;
    return true;
}

void RunFrameLoop(const QString &title, const std::function<void(FrameProgress &)> &work) {
    FrameProgress progress;
    QPointer<Wprogres> window = Wprogres::instance();
    window->setWindowTitle(title);
    window->show();
    window->raise();
    window->activateWindow();
    // Escape and the close box both reject the window.
    const QMetaObject::Connection stop =
        QObject::connect(window, &QDialog::rejected, window, [&progress] { progress.RequestStop(); });

    QEventLoop loop;
    QThread *worker = QThread::create([&work, &progress] { work(progress); });
    worker->setObjectName(QStringLiteral("FrameLoop"));
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    const auto drawLatest = [&progress, &window] {
        QImage picture;
        QString caption;
        if (window && window->isVisible() && progress.Take(&picture, &caption))
            Progress_Picture(picture, caption, window->Canvas1);
    };
    QTimer draw;
    draw.setInterval(kProgressIntervalMs);
    QObject::connect(&draw, &QTimer::timeout, &loop, drawLatest);
    draw.start();
    worker->start();
    loop.exec();
    // The loop also ends when the program quits (every event loop is told to
    // exit then): the work stops instead of running to its end unseen.
    if (!worker->isFinished())
        progress.RequestStop();
    worker->wait();
    delete worker;
    // The last picture shows, however short the loop was.
    drawLatest();
    QObject::disconnect(stop);
}

} // namespace Module1
