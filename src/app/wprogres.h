#pragma once
// The progress picture window: the frame being processed by a QuickTime
// recompression or a join, drawn into Canvas1 with its progress, beside a
// spinning wheel. Its users show it, title it, draw into it and hide it.

#include <QDialog>
#include <QPointer>

class Canvas;
namespace Framework { class ProgressWheel; }

class Wprogres : public QDialog {
    Q_OBJECT
public:
    // The shared window: the first use creates it and shows it at once;
    // hiding keeps it for the next use, closing destroys it.
    static Wprogres *instance();
    // The shared window when one exists; never creates one.
    static Wprogres *current();

    explicit Wprogres(QWidget *parent = nullptr);

    Canvas *Canvas1;
    Framework::ProgressWheel *ProgressWheel1;

protected:
    // Ctrl+. stops the job like Escape.
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QPointer<Wprogres> s_instance;
};
