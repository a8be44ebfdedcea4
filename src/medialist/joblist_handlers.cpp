// The job list's own behaviour in the main window: how column 0 paints, the
// keys that remove and tick rows, and the selection feeding the information
// tree.

#include "app/window1.h"

#include "core/trace.h"
#include "framework/quoting.h"
#include "medialist/joblistpaint.h"
#include "medialist/joblistview.h"
#include "medialist/mediasummary.h"
#include "preview/makepreview.h"
#include "qtkit/movie.h"
#include "qtkit/movieplayer.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

bool Window1::ListBox1_CellTextPaint(QPainter *g, const QStyleOptionViewItem &option, const QModelIndex &cell) {
    if (!cell.isValid() || cell.column() != FileListModel::TickColumn)
        return false;
    const FileListModel *rows = ListBox1->Rows();
    const QImage pic = rows->Thumbnail(cell.row());
    if (pic.isNull())
        return false;
    const int rh = ListBox1->DefaultRowHeight();

    // The content area starts right of the tick box the list draws.
    QStyleOptionViewItem tick(option);
    tick.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QStyle *style = option.widget ? option.widget->style() : ListBox1->style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &tick, option.widget);
    const QPoint origin(box.right() + 4, option.rect.top());

    g->setRenderHint(QPainter::SmoothPixmapTransform);
    g->drawImage(JobListPaint::ThumbnailRect(rh, pic.size()).translated(origin), pic);

    QFont font = g->font();
    font.setPixelSize(9);
    g->setFont(font);
    const int tx = origin.x() + JobListPaint::TextX(rh);
    const QStringList lines = JobListPaint::Lines(rows->MediaSummary(cell.row()));
    const bool selected = option.state & QStyle::State_Selected;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0)
            g->setPen(QColor(255, 0, 0));
        else
            g->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(0, 0, 0));
        g->drawText(tx, origin.y() + g->fontMetrics().height() * (i + 1), lines.at(i));
    }
    return true;
}

// Backspace and Delete remove the selected rows, Space inverts their ticks.
// The key goes on to the list in every case.
bool Window1::ListBox1_KeyDown(const QString &key) {
    if (ListBox1->SelCount() == 0 || key.size() != 1)
        return false;
    const char16_t code = key.at(0).unicode();
    if (code != 8 && code != 0x7f && code != 32)
        return false;
    FileListModel *rows = ListBox1->Rows();
    // From the last row down, so a removal leaves the rows still to visit in place.
    for (int n = rows->ListCount() - 1; n >= 0; --n) {
        if (!ListBox1->Selected(n))
            continue;
        if (code == 32)
            rows->SetTicked(n, !rows->Ticked(n));
        else
            rows->RemoveRow(n);
    }
    return false;
}

void Window1::ListBox1_Change() {
    if (ListBox1->SelCount() > 0)
        View_infomedia();
}

// Loads the first selected row into the player: its source when the movie
// layer plays it, else the row's preview movie, made first when it is not
// there yet. The movie is loaded, not started.
void Window1::ListBox1_DoubleClick() {
    const int row = ListBox1->ListIndex();
    if (row < 0)
        return;
    const FileListModel *rows = ListBox1->Rows();
    const QString source = Framework::FromShellPath(rows->SourcePath(row));
    const Module1::Infofile info = rows->Info(row);
    if (auto movie = QtKit::Movie::openAsMovie(source)) {
        MoviePlayer1->setMovie(movie);
    } else {
        Module1::trace(QStringLiteral("Fichier source non compatible QUICKTIME (format = ") +
                       MediaSummary::Field(rows->MediaSummary(row), 1) + QLatin1Char(')'));
        Module1::trace(QStringLiteral("Tentative de chargement du fichier PREVIEW"));
        // An existing preview is played as it is; a missing one is made in
        // the run console, where Escape stops it.
        const QString path = Module1::RowPreviewMovie(source, info.Guid, static_cast<qint64>(info.DurationMs / 1000),
                                                      &Module1::RunPreviewInConsole);
        if (path.isEmpty()) {
            Module1::trace(QStringLiteral("Listbox1->DoubleClick() : Exception levée pour génération du preview. ") +
                           QStringLiteral("pas de dossier de prévisualisation"));
            // No folder, no preview to play: the player is emptied.
            MoviePlayer1->setMovie(nullptr);
        } else {
            MoviePlayer1->setMovieFile(path);
        }
    }
    MoviePlayer1->setSpeakerVisible(true);
    MoviePlayer1->setStepButtonsVisible(false);
    MoviePlayer1->setEditingEnabled(true);
}
