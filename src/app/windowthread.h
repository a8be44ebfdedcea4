#pragma once
// A worker thread of a window: its run is a handler of the window.

#include <QThread>
#include <functional>

class WindowThread : public QThread {
    Q_OBJECT
public:
    explicit WindowThread(std::function<void()> runHandler, QObject *parent = nullptr)
        : QThread(parent), m_run(std::move(runHandler)) {}

protected:
    void run() override {
        if (m_run)
            m_run();
    }

private:
    std::function<void()> m_run;
};
