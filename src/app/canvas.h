#pragma once
// A drawing surface: its users paint into Graphics() and ask for a refresh;
// the canvas shows the latest drawing on its erased background.

#include <QImage>
#include <QWidget>

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    // The picture users draw into, the canvas's size (transparent until drawn).
    QImage &Graphics();
    // Shows what was drawn at the next repaint.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_graphics;
};
