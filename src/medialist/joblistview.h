#pragma once
// The job list's view: flat, several rows selectable at once, rows of one
// height (32, 48 or 64 pixels) with dotted lines between them, rows reordered
// by dragging, the destination column edited in place.

#include "medialist/filelistmodel.h"

#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class JobListView : public QTreeView {
    Q_OBJECT
public:
    explicit JobListView(QWidget *parent = nullptr);

    FileListModel *Rows() const { return m_rows; }

    // The first selected row, -1 when none; setting it selects that row alone
    // (-1 clears the selection).
    int ListIndex() const;
    void SetListIndex(int row);
    int SelCount() const;
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);

    int DefaultRowHeight() const { return m_rowHeight; }
    void SetDefaultRowHeight(int pixels);
    // Column widths as "180,230,283"; an empty or unreadable entry leaves
    // that column as it is.
    void SetColumnWidths(const QString &widths);

    // Custom painting of a cell, drawn over the list's own painting of it
    // (background, tick box and text); returns true when it drew anything.
    using CellPainter = std::function<bool(QPainter *, const QStyleOptionViewItem &, const QModelIndex &)>;
    void SetCellPainter(CellPainter painter) { m_cellPainter = std::move(painter); }
    const CellPainter &cellPainter() const { return m_cellPainter; }

protected:
    void dropEvent(QDropEvent *event) override;

private:
    int dropRow(const QPoint &pos) const;

    FileListModel *m_rows;
    static constexpr int kLeastLastColumn = 100;
    int m_rowHeight = 32;
    CellPainter m_cellPainter;
};

// Paints the job list's cells at the list's row height, with a dotted line
// under each row.
class JobListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit JobListDelegate(JobListView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The tick box follows the mouse only: keys that tick rows are the
    // window's to handle.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    // With a cell painter, the thumbnail is the painter's to draw.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    JobListView *m_view;
};
