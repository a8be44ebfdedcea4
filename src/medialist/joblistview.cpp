/*
 * Shows the job list's rows and lets the user select, resize and reorder them. The view owns the
 * model and the row height; its delegate reads that height, and the optional cell painter, back
 * from the view whenever it measures or paints a cell. A drop goes straight to the model,
 * bypassing the base class, so the view ends the drag itself.
 */
#include "medialist/joblistview.h"
#include "medialist/joblistpaint.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPen>

JobListView::JobListView(QWidget *parent) : QTreeView(parent), m_rows(new FileListModel(this)) {
    // Comes first because setting the model creates the selection model that the selection methods
    // below use.
    setModel(m_rows);
    setItemDelegate(new JobListDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // The height is already 32, so no column width changes here; the call sets the icon size and
    // lays the rows out.
    SetDefaultRowHeight(32);
}

int JobListView::ListIndex() const {
    int first = -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Qt gives the selected rows in no promised order, so the lowest number is searched for.
    for (const QModelIndex &i : rows)
        if (first < 0 || i.row() < first)
            first = i.row();
    return first;
}

void JobListView::SetListIndex(int row) {
    if (row < 0 || row >= m_rows->ListCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex at = m_rows->index(row, 0);
    // Moves the current row as well as the selection, so keyboard movement goes on from here.
    selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int JobListView::SelCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

bool JobListView::Selected(int row) const {
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void JobListView::SetSelected(int row, bool selected) {
    if (row < 0 || row >= m_rows->ListCount())
        return;
    // Adds or removes this one row and leaves the other selected rows and the current row as they
    // were.
    selectionModel()->select(m_rows->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                 | QItemSelectionModel::Rows);
}

void JobListView::SetDefaultRowHeight(int pixels) {
    const int before = m_rowHeight;
    m_rowHeight = std::max(1, pixels);
    // The summary lines start right of the thumbnail box, which grows with the
    // row: column 0 grows as much, so the lines keep the room they had, and the
    // last column gives that room back while it can.
    const int grown = JobListPaint::TextX(m_rowHeight) - JobListPaint::TextX(before);
    // Only the difference is applied, so widths set by hand survive. Going from 32 to 64 moves the
    // text from 66 to 123: columns of 180 and 283 become 237 and 226.
    if (grown != 0 && model()) {
        const int last = FileListModel::ColumnCount - 1;
        setColumnWidth(0, std::max(0, columnWidth(0) + grown));
        setColumnWidth(last, std::max(kLeastLastColumn, columnWidth(last) - grown));
    }
    // Thumbnails fill the row's height, whatever their width.
    setIconSize(QSize(m_rowHeight * 3, m_rowHeight - 2));
    // Row heights come from the delegate's sizeHint, which reads m_rowHeight, so the layout must
    // be redone after it is set.
    doItemsLayout();
    viewport()->update();
}

void JobListView::SetColumnWidths(const QString &widths) {
    const QStringList parts = widths.split(QLatin1Char(','));
    for (int c = 0; c < parts.size() && c < FileListModel::ColumnCount; ++c) {
        bool ok = false;
        const int w = parts.at(c).trimmed().toInt(&ok);
        // In "180,,283" the middle entry fails to parse and its column is skipped; entries beyond
        // the last column are never reached.
        if (ok && w >= 0)
            setColumnWidth(c, w);
    }
}

int JobListView::dropRow(const QPoint &pos) const {
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return m_rows->ListCount();
    const QRect r = visualRect(at);
    // The result is a gap between rows, from 0 to the row count: the upper half of row 3 gives 3,
    // the lower half 4, and empty space gives the end of the list.
    return pos.y() < r.center().y() ? at.row() : at.row() + 1;
}

void JobListView::dropEvent(QDropEvent *event) {
    if (event->source() == this && !FileListModel::DraggedRows(event->mimeData()).isEmpty()) {
        m_rows->dropMimeData(event->mimeData(), Qt::MoveAction,
                             dropRow(event->position().toPoint()), 0, QModelIndex());
        // The rows have moved already: a move reported back to the drag
        // would have the view remove them from their old place as well.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The base class would end the drag this way in its own dropEvent, which is not called;
        // without these lines the view would stay in its dragging state.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        return;
    }
    event->ignore();
}

JobListDelegate::JobListDelegate(JobListView *view) : QStyledItemDelegate(view), m_view(view) {}

void JobListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    // The order matters: the standard cell first, the custom painting over it, the dotted line
    // last so nothing covers it. The painter gets the option as passed in, without what
    // initStyleOption adds to the base class's copy.
    QStyledItemDelegate::paint(painter, option, index);
    if (const auto &custom = m_view->cellPainter()) {
        painter->save();
        // Keeps custom drawing inside its cell while respecting a clip already set; restore then
        // drops the clip, pen and font changes.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        custom(painter, option, index);
        painter->restore();
    }
    painter->save();
    QPen pen(option.palette.color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    painter->setPen(pen);
    const int y = option.rect.bottom();
    painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    painter->restore();
}

void JobListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_view->cellPainter()) {
        // Clearing the flag also frees the space kept for the icon; otherwise the thumbnail would
        // be drawn twice.
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
    }
}

bool JobListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                  const QStyleOptionViewItem &option, const QModelIndex &index) {
    // The base class would toggle the current row's tick on Space, undoing the change the window's
    // key handler has just made.
    if (event->type() == QEvent::KeyPress)
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QSize JobListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The width stays the base class's; the height ignores the content, so all rows match.
    s.setHeight(m_view->DefaultRowHeight());
    return s;
}
