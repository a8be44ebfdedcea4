#pragma once
// The preview window's frame viewer: paints the fast preview movie's frame
// that the slider points at, with its number over it, and offers the preview
// modes in its contextual menu.

#include <QWidget>

class preview;
class QMenu;

class PreviewFrames : public QWidget {
    Q_OBJECT
public:
    explicit PreviewFrames(preview *owner);
    // Fills a menu with the preview modes and "Actualiser", the current mode ticked.
    static void ConstructContextualMenu(QMenu *menu);
    // Where the picture lies in a canvas of width w and height h for a ratio.
    static QRect PictureArea(int w, int h, double ratio);
    // Width / height of the picture on show, as it is meant to be seen; 0 with none.
    double ShownRatio() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    preview *m_owner;
};
