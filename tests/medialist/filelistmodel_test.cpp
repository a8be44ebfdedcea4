/*
 * Checks the job list's row model and the view on top of it, without the main window. The model
 * tests each fill a FileListModel of their own with makeRow() rows, change it through Qt's item
 * interface or the typed accessors, and read the result back through the other. Where rows move,
 * their one-letter guids are read back in order and compared with the expected sequence. The last
 * test works through a JobListView and the model it hands out, to see that selection, row height
 * and column widths keep up.
 */
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
#include <memory>

namespace {

// The name serves as the guid of the row and of its record, so a row can be recognised wherever it
// has moved.
FileListRow makeRow(const QString &name) {
    FileListRow r;
    r.SourcePath = QStringLiteral("/films/") + name + QStringLiteral(".mov");
    r.DestinationPath = QStringLiteral("/sorties/") + name + QStringLiteral(".avi");
    r.RowGuid = name;
    r.Info.Guid = name;
    return r;
}

QStringList order(const FileListModel &m) {
    QStringList names;
    for (int i = 0; i < m.ListCount(); ++i)
        names << m.RowGuid(i);
    return names;
}

} // namespace

// Each tag slot takes a value of its own type through its role, gives it back
// as it was stored, and refuses a value of another type.
TEST(FileListModel, CellTagsRoundTripThroughTheirRoles) {
    FileListModel m;
    m.AddRow(makeRow(QStringLiteral("a")));

    QImage thumb(114, 64, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    Module1::Infofile info;
    info.Guid = QStringLiteral("B5A1D7B2-0C66-4E8A-9F65-5C2B7F0AE1C9");
    info.SourceWidth = 720;
    info.VideoBitrate = 2500;
    const QList<QTPlgTimeRange64> cuts = {QTPlgTimeRange64(600, 1200, 600), QTPlgTimeRange64(3000, 300, 600)};
    // The position in this array is the tag number used below, so the values must stay in the
    // order of the row's tags.
    const QVariant values[FileListRow::TagCount] = {
        QVariant::fromValue(thumb),
        QStringLiteral("MPEG-4*MPEG-4*Base Media"),
        info.Guid,
        QVariant::fromValue(info),
        QVariant::fromValue(cuts),
        QStringList{QStringLiteral("Stream#0, ID=2")},
        QStringList{QStringLiteral("Stream#0, ID=4, Language=French (fr)")},
        QStringList{QStringLiteral("Stream#0, ID=1"), QStringLiteral("Stream#1, ID=5")},
    };
    int changed = 0;
    // Connected after the row was added, so it counts only the writes below: one signal for each
    // accepted value and none for a refused one.
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    for (int tag = 0; tag < FileListRow::TagCount; ++tag) {
        // Any column carries the row's tags.
        const QModelIndex cell = m.index(0, tag % FileListModel::ColumnCount);
        EXPECT_TRUE(m.setData(cell, values[tag], FileListModel::CellTagRole(tag))) << tag;
        // Read through column 2 whichever column was written: tag 4, for example, goes in through
        // column 1. The tag belongs to the row, not to the cell.
        EXPECT_EQ(m.data(m.index(0, 2), FileListModel::CellTagRole(tag)), values[tag]) << tag;
        EXPECT_EQ(m.CellTag(0, tag), values[tag]) << tag;
        // The wrong type changes nothing.
        EXPECT_FALSE(m.setData(cell, QVariant(42), FileListModel::CellTagRole(tag))) << tag;
        EXPECT_EQ(m.CellTag(0, tag), values[tag]) << tag;
    }
    EXPECT_EQ(changed, FileListRow::TagCount);

    // The typed accessors read the same slots.
    EXPECT_EQ(m.Thumbnail(0), thumb);
    EXPECT_EQ(m.MediaSummary(0), QStringLiteral("MPEG-4*MPEG-4*Base Media"));
    EXPECT_TRUE(m.Info(0) == info);
    EXPECT_EQ(m.CutRanges(0), cuts);
    // The second number is a length, not an end: 1200 units at 600 per second are 2 s.
    EXPECT_DOUBLE_EQ(m.CutRanges(0).at(0).lengthInSeconds(), 2.0);
    EXPECT_EQ(m.VideoStreams(0).size(), 2);
    // The thumbnail also shows in the tick column.
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::DecorationRole).isNull());
}

// The record comes out as a copy: changing it changes the row only when it
// is stored back whole.
TEST(FileListModel, InfoIsCopiedOutAndStoredBackWhole) {
    FileListModel m;
    m.AddRow(makeRow(QStringLiteral("a")));
    Module1::Infofile copy = m.Info(0);
    copy.CropTop = 16;
    EXPECT_EQ(m.Info(0).CropTop, 0);
    m.SetInfo(0, copy);
    EXPECT_EQ(m.Info(0).CropTop, 16);
    // The role reads the same stored record as Info(), so both ways see the new crop.
    EXPECT_EQ(m.data(m.index(0, 1), FileListModel::CellTagRole(FileListRow::InfoTag))
                  .value<Module1::Infofile>()
                  .CropTop,
              16);
}

TEST(FileListModel, TickColumnSourceAndEditableDestination) {
    FileListModel m;
    m.AddRow(makeRow(QStringLiteral("a")));
    const QModelIndex tick = m.index(0, FileListModel::TickColumn);
    const QModelIndex source = m.index(0, FileListModel::SourceColumn);
    const QModelIndex dest = m.index(0, FileListModel::DestinationColumn);

    // A new row is ticked; the tick is a check box the user sets.
    EXPECT_TRUE(m.Ticked(0));
    EXPECT_EQ(m.data(tick, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_TRUE(m.flags(tick) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m.setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(m.Ticked(0));
    m.SetTicked(0, true);
    EXPECT_EQ(m.data(tick, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    EXPECT_EQ(m.data(source).toString(), QStringLiteral("/films/a.mov"));
    EXPECT_FALSE(m.flags(source) & Qt::ItemIsEditable);
    // The missing editable flag only keeps a view from opening an editor; the model itself must
    // refuse the write as well.
    EXPECT_FALSE(m.setData(source, QStringLiteral("/ailleurs.mov"), Qt::EditRole));
    EXPECT_EQ(m.SourcePath(0), QStringLiteral("/films/a.mov"));

    EXPECT_TRUE(m.flags(dest) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.setData(dest, QStringLiteral("/sorties/autre.avi"), Qt::EditRole));
    EXPECT_EQ(m.DestinationPath(0), QStringLiteral("/sorties/autre.avi"));
    EXPECT_EQ(m.data(dest).toString(), QStringLiteral("/sorties/autre.avi"));

    m.SetHeading(1, QStringLiteral("Source"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source"));
    EXPECT_EQ(m.columnCount(), 3);
}

TEST(FileListModel, RowsMoveAsABlockKeepingTheirOrder) {
    struct Case {
        const char *what;
        QList<int> rows;
        int destination;
        QStringList expected;
    };
    // The destination is a gap counted in the numbering before the move, so 5 is the end of five
    // rows. For rows 0, 4 and 2 to gap 3, b and d stay, and a, c, e go in ahead of d: b, a, c, e,
    // d. The order in which the rows are named does not matter; they keep the order they had in
    // the list.
    const Case cases[] = {
        {"one row down", {0}, 3, {"b", "c", "a", "d", "e"}},
        {"one row up", {3}, 1, {"a", "d", "b", "c", "e"}},
        {"to the end", {1}, 5, {"a", "c", "d", "e", "b"}},
        {"onto itself", {2}, 2, {"a", "b", "c", "d", "e"}},
        {"scattered rows around the destination", {0, 4, 2}, 3, {"b", "a", "c", "e", "d"}},
        {"scattered rows to the top", {3, 1}, 0, {"b", "d", "a", "c", "e"}},
        {"out-of-range rows are ignored", {-1, 9, 4}, 0, {"e", "a", "b", "c", "d"}},
    };
    for (const Case &c : cases) {
        FileListModel m;
            for (const char *n : {"a", "b", "c", "d", "e"})
            m.AddRow(makeRow(QString::fromLatin1(n)));
        m.MoveRowsTo(c.rows, c.destination);
        EXPECT_EQ(order(m), c.expected) << c.what;
    }
}

// A drag carries the selected rows; dropping it moves them.
TEST(FileListModel, DraggedRowsDropWhereTheyAreLet) {
    FileListModel m;
    for (const char *n : {"a", "b", "c", "d"})
        m.AddRow(makeRow(QString::fromLatin1(n)));
    // Three cells of two rows, the later row first: the drag names each row once and in ascending
    // order. The caller owns the object mimeData() returns.
    std::unique_ptr<QMimeData> drag(m.mimeData({m.index(2, 0), m.index(2, 1), m.index(0, 2)}));
    EXPECT_EQ(FileListModel::DraggedRows(drag.get()), (QList<int>{0, 2}));
    EXPECT_TRUE(m.canDropMimeData(drag.get(), Qt::MoveAction, 4, 0, QModelIndex()));
    // Gap 4 is the end of the four rows, so a and c go behind b and d.
    EXPECT_TRUE(m.dropMimeData(drag.get(), Qt::MoveAction, 4, 0, QModelIndex()));
    EXPECT_EQ(order(m), (QStringList{"b", "d", "a", "c"}));
    // The list takes no drop of anything else, files included.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/films/x.mov"))});
    EXPECT_FALSE(m.canDropMimeData(&files, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(m.dropMimeData(&files, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(order(m), (QStringList{"b", "d", "a", "c"}));
}

TEST(FileListModel, RowsAreFoundByGuidAndRemoved) {
    FileListModel m;
    for (const char *n : {"a", "b", "c"})
        m.AddRow(makeRow(QString::fromLatin1(n)));
    EXPECT_EQ(m.LastIndex(), 2);
    EXPECT_EQ(m.RowOfGuid(QStringLiteral("b")), 1);
    m.RemoveRow(0);
    // A guid's row is its present position: with row 0 gone, b moves from 1 to 0. A guid no longer
    // in the list gives -1, as LastIndex() does for an empty list.
    EXPECT_EQ(m.RowOfGuid(QStringLiteral("b")), 0);
    EXPECT_EQ(m.RowOfGuid(QStringLiteral("a")), -1);
    m.DeleteAllRows();
    EXPECT_EQ(m.ListCount(), 0);
    EXPECT_EQ(m.LastIndex(), -1);
}

TEST(JobListView, SelectionRowHeightAndMovedSelection) {
    JobListView view;
    view.resize(693, 222);
    FileListModel *m = view.Rows();
    for (const char *n : {"a", "b", "c", "d"})
        m->AddRow(makeRow(QString::fromLatin1(n)));

    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(view.ListIndex(), -1);
    EXPECT_EQ(view.SelCount(), 0);
    // Each call adds to the selection. Row 3 is selected first, yet ListIndex() gives 1, the
    // topmost selected row and not the latest one.
    view.SetSelected(3, true);
    view.SetSelected(1, true);
    EXPECT_EQ(view.ListIndex(), 1); // the first selected row
    EXPECT_EQ(view.SelCount(), 2);
    EXPECT_TRUE(view.Selected(3));
    EXPECT_FALSE(view.Selected(2));

    // The selection follows rows that move.
    m->MoveRowsTo({3}, 0);
    // The order is now d, a, b, c: the selected d went from 3 to 0, and the selected b was pushed
    // from 1 to 2 without being moved itself.
    EXPECT_TRUE(view.Selected(0));
    EXPECT_TRUE(view.Selected(2));
    EXPECT_EQ(m->RowGuid(0), QStringLiteral("d"));
    // Unlike SetSelected(), this replaces the whole selection with one row, and -1 clears it.
    view.SetListIndex(3);
    EXPECT_EQ(view.SelCount(), 1);
    EXPECT_EQ(view.ListIndex(), 3);
    view.SetListIndex(-1);
    EXPECT_EQ(view.SelCount(), 0);

    EXPECT_EQ(view.DefaultRowHeight(), 32);
    EXPECT_EQ(view.sizeHintForRow(0), 32);
    // Ends on 32 so that the height is seen to shrink again as well as grow.
    for (int h : {48, 64, 32}) {
        view.SetDefaultRowHeight(h);
        EXPECT_EQ(view.sizeHintForRow(2), h);
    }
    view.SetColumnWidths(QStringLiteral("180,230,283"));
    EXPECT_EQ(view.columnWidth(0), 180);
    EXPECT_EQ(view.columnWidth(1), 230);
    EXPECT_EQ(view.columnWidth(2), 283);
    // An empty entry leaves its column as it was: the first stays at 180 while the second changes
    // to 100.
    view.SetColumnWidths(QStringLiteral(",100,"));
    EXPECT_EQ(view.columnWidth(0), 180);
    EXPECT_EQ(view.columnWidth(1), 100);
}
