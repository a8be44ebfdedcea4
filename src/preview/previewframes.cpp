/*
 * Paints the preview movie's poster frame and passes clicks back to the preview window. The widget
 * keeps no picture or mode of its own: each paint reads the owner's sequence and slider, and the
 * menu reads the shared mode_preview. PictureArea does the geometry from the ratio ShownRatio
 * supplies, and the owner acts on a double click or a chosen menu tag.
 */
#include "preview/previewframes.h"

#include "app/modulevalues.h"
#include "core/trace.h"
#include "preview/preview.h"
#include "qtkit/videoplay.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <cmath>

PreviewFrames::PreviewFrames(preview *owner) : QWidget(owner), m_owner(owner) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Double cliquez pour actualiser l'affichage"));
}

// The whole picture, centred: a crop at its top or bottom must stay in sight.
QRect PreviewFrames::PictureArea(int w, int h, double ratio) {
    // ShownRatio gives 0 without a valid movie; the area is then the whole canvas.
    if (ratio <= 0)
        return QRect(0, 0, w, h);
    // At 16:9 a 640x480 canvas takes this branch: height 360, with 60 pixels left above and below.
    // A 640x300 canvas takes the other: width 533, placed at x 53.
    if (w / ratio <= h) {
        const int a = int(std::lround(w / ratio));
        return QRect(0, (h - a) / 2, w, a);
    }
    const int b = int(std::lround(h * ratio));
    return QRect((w - b) / 2, 0, b, h);
}

double PreviewFrames::ShownRatio() const {
    // The preview's own pixel aspect: the chain may have made the source's
    // pixels square already, so the source's is no guide.
    const QtKit::VideoPlay *sequence = m_owner->Sequence.get();
    return sequence && sequence->isValid() ? sequence->movie()->displayRatio() : 0.0;
}

void PreviewFrames::paintEvent(QPaintEvent *) {
    QtKit::VideoPlay *sequence = m_owner->Sequence.get();
    if (!sequence)
        return;
    QPainter g(this);
    // The black fill comes before the validity test, so an invalid movie leaves a black canvas and
    // a trace line.
    g.fillRect(rect(), Qt::black);
    if (!sequence->isValid()) {
        Module1::trace(QStringLiteral("Exception dans paint_event de l'objet frames (preview)") +
                       QStringLiteral("le fichier n'est pas une vidéo valide"));
        return;
    }
    const auto &movie = sequence->movie();
    const QRect area = PictureArea(width(), height(), ShownRatio());
    const QImage picture = movie->posterFrame();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(area, picture, picture.rect());

    const QColor ink(100, 200, 255);
    QFont font(QStringLiteral("Helvetica"), -1, QFont::Bold, true);
    font.setPixelSize(30);
    g.setFont(font);
    g.setPen(ink);
    g.drawText(20, height() - 20 - g.fontMetrics().descent(),
               QStringLiteral("Image : ") + QString::number(m_owner->Slider1->value()));
    g.setPen(QPen(ink, 5));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(area, 3, 3);
}

void PreviewFrames::mouseDoubleClickEvent(QMouseEvent *) {
    m_owner->frames_DoubleClick();
}

void PreviewFrames::ConstructContextualMenu(QMenu *menu) {
    menu->clear();
    static const struct {
        const char *caption;
        // A value of mode_preview: a number of stills, a length in seconds, or 0 for the whole
        // source.
        int tag;
    } items[] = {{"1 image", 1},      {"2 images", 2},     {"3 images", 3},
                 {"5 secondes", 5},   {"10 secondes", 10}, {"30 secondes", 30},
                 {"60 secondes", 60}, {"90 secondes", 90}, {"Tout", 0}};
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setData(item.tag);
        action->setCheckable(true);
        action->setChecked(item.tag == Module1::mode_preview);
    }
    menu->addSeparator();
    // -1 is no preview mode, so the owner can tell a refresh from a change of mode.
    menu->addAction(QStringLiteral("Actualiser"))->setData(-1);
}

void PreviewFrames::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    ConstructContextualMenu(&menu);
    // exec returns null when the menu is dismissed, and the owner then hears nothing.
    if (QAction *chosen = menu.exec(event->globalPos()))
        m_owner->frames_ContextualMenuAction(chosen->data().toInt());
}
