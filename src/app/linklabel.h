#pragma once
// A label that behaves like a web link: light blue, another colour while the
// pointer is over it, and a press that raises SingleClick and then opens Link.

#include <QColor>
#include <QLabel>
#include <QString>

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);

    QColor HoverColor = QColor(0xFF, 0x89, 0x41);
    QString Link;

    // The label's opening, raised once by its window after construction:
    // sets the link colour and remembers it as the normal colour.
    void Event_Open();

    QColor TextColor() const;
    void SetTextColor(const QColor &color);

signals:
    void SingleClick(const QString &link);
    void Open();
    void MouseEnter();
    void MouseExit();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor NormalColor = QColor(0, 0, 0);
};
