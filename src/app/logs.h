#pragma once
// The log window "Logs View": one list that a double-click empties.

#include <QPointer>
#include <QWidget>

class QListWidget;

class logs : public QWidget {
    Q_OBJECT
public:
    // The shared window: the first use creates it and shows it; closing
    // destroys it, so the next use starts with an empty list.
    static logs *instance();

    explicit logs(QWidget *parent = nullptr);

    QListWidget *logview;

    void logview_DoubleClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QPointer<logs> s_instance;
};
