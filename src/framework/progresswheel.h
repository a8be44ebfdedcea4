#pragma once
// A small spinning wheel that turns by itself while it is visible: the sign
// that a run is in progress when its length is not known.

#include <QTimer>
#include <QWidget>

namespace Framework {

class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace Framework
