#pragma once
// The main window's batch bar over the rows of one job: shown at 0 when the
// job starts its rows, stepped by the job as it counts them (the conversion
// counts only the rows it runs ffmpeg on, not copies), hidden whatever ends
// them.

#include <QtGlobal>

class Window1;

namespace Module1 {

class BatchProgress {
public:
    BatchProgress(Window1 &w, qsizetype rows);
    ~BatchProgress();
    BatchProgress(const BatchProgress &) = delete;
    BatchProgress &operator=(const BatchProgress &) = delete;

    void Step();

private:
    Window1 &m_window;
};

} // namespace Module1
