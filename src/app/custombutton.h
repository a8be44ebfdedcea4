#pragma once
// A colour swatch: a black frame with slightly rounded corners around a
// rectangle of `buttoncolor`, with an optional caption centred across it.

#include <QColor>
#include <QString>
#include <QWidget>

class CustomButton : public QWidget {
    Q_OBJECT
public:
    explicit CustomButton(QWidget *parent = nullptr);

    QColor textcolor = QColor(0, 0, 0);
    QColor buttoncolor = QColor(0, 0, 0);
    QString buttontext;

signals:
    // A press at (x, y) in the control's coordinates.
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
