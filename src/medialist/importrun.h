#pragma once
// An import of several files that leaves the window alive: the files are
// probed one after the other on a worker thread, and each row joins the list
// on the GUI thread as soon as it is made, in the files' order, with the
// progress bar stepping. One import runs at a time; closing the main window
// stops it after the file under way (the rows made stay). The files it
// passes over are named in one message when it ends.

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
    // Starts importing the files (plain paths) into the main window's list.
    // False, and nothing done, while another import is under way.
    static bool Start(const QStringList &files);
    // Whether an import is under way.
    static bool Running();
    // Asks the import under way to stop after its current file and waits for
    // its worker; the rows made so far stay.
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
    void run(const QStringList &files);
    void finish();

    Window1 *m_window;
    QThread *m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    // Gathers the files passed over until the last row is in.
    std::unique_ptr<ImportReport> m_report;
    bool m_running = false;
};

} // namespace Module1
