/*
 * Keeps the window's batch bar visible for as long as the object lives, and redraws each change at
 * once with repaint() instead of waiting for the event loop.
 */
#include "engine/batchprogress.h"

#include "app/window1.h"

#include <QProgressBar>

namespace Module1 {

BatchProgress::BatchProgress(Window1 &w, qsizetype rows) : m_window(w) {
    w.ProgressDVD->setValue(0);
    w.ProgressDVD->setMaximum(static_cast<int>(rows));
    w.ProgressDVD->setVisible(true);
    w.repaint();
}

BatchProgress::~BatchProgress() {
    m_window.ProgressDVD->setVisible(false);
}

void BatchProgress::Step() {
    m_window.ProgressDVD->setValue(m_window.ProgressDVD->value() + 1);
    m_window.ProgressDVD->repaint();
}

} // namespace Module1
