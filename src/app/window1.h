#pragma once
// The main window.

#include <QMainWindow>

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Window1(QWidget *parent = nullptr);

    // The open main window, created on first use.
    static Window1 *instance();

private:
    static Window1 *s_instance;
};
