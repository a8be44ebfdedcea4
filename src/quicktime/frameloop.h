#pragma once
// The frame loops of the QuickTime jobs (the recompression, the join) run on
// a worker thread while the GUI thread shows the progress window:
//
//   Module1::RunFrameLoop(title, [&](Module1::FrameProgress &progress) {
//       while (...) {                       // on the worker: copies only, no widget
//           if (progress.StopRequested()) break;
//           ...
//           progress.Offer(picture, QStringLiteral("37%"));
//       }
//   });
//
// Meanwhile `Wprogres` shows with the title, and the GUI thread draws the
// latest picture offered with `Progress_Picture` at most ten times a second;
// Escape or the window's close box asks the loop to stop, and so does the
// program's quitting. RunFrameLoop returns once the work has returned; the
// caller hides the window.

#include <QImage>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

namespace Module1 {

class FrameProgress {
public:
    // Worker side: the picture just handled and its caption (cheap: the
    // picture is shared, not copied, and only the latest is kept).
    void Offer(const QImage &picture, const QString &caption);
    bool StopRequested() const { return m_stop.load(); }

    // GUI side.
    void RequestStop() { m_stop = true; }
    // The latest picture not taken yet; false when nothing new was offered.
    bool Take(QImage *picture, QString *caption);

private:
    QMutex m_mutex;
    QImage m_picture;
    QString m_caption;
    bool m_fresh = false;
    std::atomic<bool> m_stop{false};
};

// How often the progress picture may be drawn.
inline constexpr int kProgressIntervalMs = 100;

// Runs work on a worker thread, showing its progress as told above.
void RunFrameLoop(const QString &title, const std::function<void(FrameProgress &)> &work);

} // namespace Module1
