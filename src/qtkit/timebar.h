#pragma once
// The position bar of the movie player's controller: where the movie stands,
// and the selected span when there is one. A click or a drag moves the
// position; with Shift held, and selecting allowed, it selects from the
// position to the pointer.

#include <QWidget>

namespace QtKit {

class TimeBar : public QWidget {
    Q_OBJECT
public:
    explicit TimeBar(QWidget *parent = nullptr);

    void setDuration(qint64 duration);
    qint64 duration() const { return m_duration; }
    void setPosition(qint64 position);
    qint64 position() const { return m_position; }

    void setSelectingAllowed(bool allowed) { m_selectingAllowed = allowed; }
    bool selectingAllowed() const { return m_selectingAllowed; }
    bool hasSelection() const { return m_selectionLength > 0; }
    qint64 selectionStart() const { return m_selectionStart; }
    qint64 selectionLength() const { return m_selectionLength; }
    void setSelection(qint64 start, qint64 length);
    void clearSelection() { setSelection(0, 0); }

    // The time under a point of the bar.
    qint64 timeAt(int x) const;
    int xOf(qint64 time) const;

    QSize sizeHint() const override { return QSize(120, 18); }
    QSize minimumSizeHint() const override { return QSize(30, 14); }

signals:
    void positionRequested(qint64 time);
    void selectionEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect groove() const;
    void dragTo(int x);

    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_selectionStart = 0;
    qint64 m_selectionLength = 0;
    bool m_selectingAllowed = false;
    bool m_dragging = false;
    bool m_selecting = false;
    qint64 m_anchor = 0;
};

} // namespace QtKit
