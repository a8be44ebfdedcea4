#pragma once
// Shows a movie's picture: black all around, the picture as large as fits
// with its proportions kept. Keys and clicks it receives can be passed on to
// another object (the window a full-screen picture stands for).

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace QtKit {

class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    // Width / height the picture is shown at; 0: the image's own.
    void setDisplayRatio(double ratio);
    // Where the picture lies in the widget.
    QRect displayRect() const;
    // Keys and mouse presses go to this object instead of being handled here.
    void setEventTarget(QObject *target) { m_target = target; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool forward(QEvent *event);
    QImage m_image;
    double m_ratio = 0;
    QPointer<QObject> m_target;
};

} // namespace QtKit
