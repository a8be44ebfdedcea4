#pragma once
// An import of several files that leaves the window alive: the files are
// probed one after the other on a worker thread, and each row joins the list
// on the GUI thread as soon as it is made, in the files' order, with the
// progress bar stepping. Files handed over while an import runs (another
// drop, the import dialog, the camera import) wait behind it and follow in
// the order they came, as part of the same import: one progress run, one
// message. Closing the main window stops it after the file under way (the
// rows made stay, the files waiting are let go). The files it passes over are
// named in one message when it ends.

#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

class Window1;

namespace Module1 {

class ImportReport;

class ImportRun : public QObject {
    Q_OBJECT
public:
    // Starts importing the files (plain paths) into the main window's list,
    // or, while an import is under way, queues them behind its files.
    static void Start(const QStringList &files);
    // Whether an import is under way.
    static bool Running();
    // Asks the import under way to stop after its current file and waits for
    // its worker; the rows made so far stay, the files queued are let go.
    static void Stop();
    // Runs the event loop until the import under way has ended (for callers
    // that need the rows, such as tests and scripts).
    static void WaitForEnd();

    ~ImportRun() override;

signals:
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ImportRun(Window1 *window);
    static ImportRun *of(Window1 *window);
    void begin(const QStringList &files);
    void enqueue(const QStringList &files);
    void work(const QStringList &files);
    void finish();

    Window1 *m_window;
    QThread *m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    // Gathers the files passed over until the last row is in.
    std::unique_ptr<ImportReport> m_report;
    bool m_running = false;
    // Files handed over while the worker runs, in the order they came.
    QStringList m_pending;
};

} // namespace Module1
