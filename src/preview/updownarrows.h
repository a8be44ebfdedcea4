#pragma once
// A pair of small arrows beside a field: up and down, each a click that
// raises its signal. They take no focus, so the field keeps it.

#include <QWidget>

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);
    // Clicks one arrow, as the user does.
    void clickUp() { emit Up(); }
    void clickDown() { emit Down(); }

signals:
    void Up();
    void Down();
};
