/*
 * Keeps the job list as whole rows in m_rows and shows them as a table, announcing each change so
 * that attached views follow. The tick, thumbnail and paths appear in the columns, while the other
 * values of a row are reached through roles derived from cell tags. Setters write first and then
 * announce through rowChanged; adding, removing and moving rows must do their work between the
 * matching begin and end calls. A drag carries row numbers only, and the drop turns them into
 * moves inside this model. Row numbers shift with these operations, so code that must find a row
 * again later uses its GUID.
 */
#include "medialist/filelistmodel.h"

#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>
#include <algorithm>

QString FileListModel::RowsMimeType() {
    return QStringLiteral("application/x-vantrelo-joblist-rows");
}

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

// Appends at the end and returns the new row's number, which holds only until rows are moved or
// removed.
int FileListModel::AddRow(FileListRow row) {
    const int at = ListCount();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(std::move(row));
    endInsertRows();
    return at;
}

// A row number outside the list is ignored, since removeRows refuses it.
void FileListModel::RemoveRow(int row) {
    removeRows(row, 1);
}

void FileListModel::DeleteAllRows() {
    // An empty list has no first and last row to announce, and Qt requires a valid range.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, LastIndex());
    m_rows.clear();
    endRemoveRows();
}

// Replaces everything, the GUID included. The empty role list tells views that every role may have
// changed. The row must exist: like the setters below, this does not check the number.
void FileListModel::SetRow(int row, FileListRow value) {
    m_rows[row] = std::move(value);
    rowChanged(row, 0, ColumnCount - 1, {});
}

// Searches from the top and gives the first match, or -1 when the row is gone.
int FileListModel::RowOfGuid(const QString &guid) const {
    for (int i = 0; i < ListCount(); ++i)
        if (m_rows.at(i).RowGuid == guid)
            return i;
    return -1;
}

// The destination is a gap between rows: 0 is before the first, ListCount() after the last.
// Duplicates and numbers outside the list are dropped first. With A B C D E, moving rows 0 and 3
// to gap 2 gives B A C D E, then B A D C E.
void FileListModel::MoveRowsTo(QList<int> rows, int destination) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int r) { return r < 0 || r >= ListCount(); });
    destination = std::clamp(destination, 0, ListCount());
    // Rows above the destination go, last first, to just above it; rows
    // below it, first first, to just below those. Each keeps its order.
    int above = destination;
    // Taking a row down shifts only the rows after it, so going from the last to the first keeps
    // the numbers still to come valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it < destination) {
            moveRows(QModelIndex(), *it, 1, QModelIndex(), above); // no move when already there
            // Counted down even when the row did not move, because it fills that place all the
            // same.
            --above;
        }
    int below = destination;
    // Taking a row up shifts only the rows between its new and old places, so here the
    // first-to-last order keeps the later numbers valid.
    for (int r : std::as_const(rows))
        if (r >= destination) {
            moveRows(QModelIndex(), r, 1, QModelIndex(), below);
            ++below;
        }
}

void FileListModel::SetTicked(int row, bool ticked) {
    // Setting the same state again announces nothing, which spares views and listeners a needless
    // update.
    if (m_rows.at(row).Ticked == ticked)
        return;
    m_rows[row].Ticked = ticked;
    rowChanged(row, TickColumn, TickColumn, {Qt::CheckStateRole});
}

void FileListModel::SetSourcePath(int row, const QString &path) {
    m_rows[row].SourcePath = path;
    rowChanged(row, SourceColumn, SourceColumn, {Qt::DisplayRole, Qt::EditRole});
}

void FileListModel::SetDestinationPath(int row, const QString &path) {
    m_rows[row].DestinationPath = path;
    rowChanged(row, DestinationColumn, DestinationColumn, {Qt::DisplayRole, Qt::EditRole});
}

// The picture is painted as the decoration of the tick column and can also be read by its tag, so
// both roles are announced.
void FileListModel::SetThumbnail(int row, const QImage &picture) {
    m_rows[row].Thumbnail = picture;
    rowChanged(row, TickColumn, TickColumn,
               {Qt::DecorationRole, CellTagRole(FileListRow::ThumbnailTag)});
}

// data() answers a tag role from any column, so a change to a tagged value is announced across the
// whole row. The record and the cut ranges follow the same rule.
void FileListModel::SetMediaSummary(int row, const QString &summary) {
    m_rows[row].MediaSummary = summary;
    rowChanged(row, 0, ColumnCount - 1, {CellTagRole(FileListRow::MediaSummaryTag)});
}

void FileListModel::SetInfo(int row, const Module1::Infofile &info) {
    m_rows[row].Info = info;
    rowChanged(row, 0, ColumnCount - 1, {CellTagRole(FileListRow::InfoTag)});
}

void FileListModel::SetCutRanges(int row, const QList<QTPlgTimeRange64> &ranges) {
    m_rows[row].CutRanges = ranges;
    rowChanged(row, 0, ColumnCount - 1, {CellTagRole(FileListRow::CutRangesTag)});
}

// The row must exist. An unknown tag gives an invalid QVariant.
QVariant FileListModel::CellTag(int row, int tag) const {
    const FileListRow &r = m_rows.at(row);
    switch (tag) {
    case FileListRow::ThumbnailTag: return QVariant::fromValue(r.Thumbnail);
    case FileListRow::MediaSummaryTag: return r.MediaSummary;
    case FileListRow::RowGuidTag: return r.RowGuid;
    case FileListRow::InfoTag: return QVariant::fromValue(r.Info);
    case FileListRow::CutRangesTag: return QVariant::fromValue(r.CutRanges);
    case FileListRow::AudioStreamsTag: return r.AudioStreams;
    case FileListRow::SubtitleStreamsTag: return r.SubtitleStreams;
    case FileListRow::VideoStreamsTag: return r.VideoStreams;
    default: return QVariant();
    }
}

// The value must have exactly the stored type: a number offered for the summary is refused, though
// QVariant could convert it. Every refusal returns before anything is written or announced.
bool FileListModel::SetCellTag(int row, int tag, const QVariant &value) {
    if (row < 0 || row >= ListCount())
        return false;
    FileListRow &r = m_rows[row];
    const QMetaType type = value.metaType();
    auto is = [&type](QMetaType wanted) { return type == wanted; };
    switch (tag) {
    case FileListRow::ThumbnailTag:
        if (!is(QMetaType::fromType<QImage>()))
            return false;
        r.Thumbnail = value.value<QImage>();
        break;
    case FileListRow::MediaSummaryTag:
    case FileListRow::RowGuidTag:
        if (!is(QMetaType::fromType<QString>()))
            return false;
        (tag == FileListRow::RowGuidTag ? r.RowGuid : r.MediaSummary) = value.toString();
        break;
    case FileListRow::InfoTag:
        if (!is(QMetaType::fromType<Module1::Infofile>()))
            return false;
        r.Info = value.value<Module1::Infofile>();
        break;
    case FileListRow::CutRangesTag:
        if (!is(QMetaType::fromType<QList<QTPlgTimeRange64>>()))
            return false;
        r.CutRanges = value.value<QList<QTPlgTimeRange64>>();
        break;
    case FileListRow::AudioStreamsTag:
    case FileListRow::SubtitleStreamsTag:
    case FileListRow::VideoStreamsTag: {
        if (!is(QMetaType::fromType<QStringList>()))
            return false;
        QStringList &list = tag == FileListRow::AudioStreamsTag      ? r.AudioStreams
                            : tag == FileListRow::SubtitleStreamsTag ? r.SubtitleStreams
                                                                     : r.VideoStreams;
        list = value.toStringList();
        break;
    }
    default:
        return false;
    }
    QList<int> roles{CellTagRole(tag)};
    // The tick column draws this value as its icon, so the tag role alone would not make a view
    // repaint it.
    if (tag == FileListRow::ThumbnailTag)
        roles << Qt::DecorationRole;
    rowChanged(row, 0, ColumnCount - 1, roles);
    return true;
}

void FileListModel::SetHeading(int column, const QString &text) {
    if (column < 0 || column >= ColumnCount)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// The table is flat: only the invalid root has rows, and a cell reports none, so no view takes it
// for a branch.
int FileListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ListCount();
}

int FileListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= ListCount())
        return QVariant();
    const FileListRow &r = m_rows.at(index.row());
    // Tag roles are settled before the columns are looked at, and subtracting FirstTagRole turns
    // the role back into its tag.
    if (role >= CellTagRole(0) && role < CellTagRole(FileListRow::TagCount))
        return CellTag(index.row(), role - FirstTagRole);
    switch (index.column()) {
    case TickColumn:
        if (role == Qt::CheckStateRole)
            return r.Ticked ? Qt::Checked : Qt::Unchecked;
        // QPixmap belongs to the GUI thread, so the row keeps a QImage and the icon is made when a
        // view asks. A null picture gives no icon.
        if (role == Qt::DecorationRole && !r.Thumbnail.isNull())
            return QIcon(QPixmap::fromImage(r.Thumbnail));
        break;
    case SourceColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return r.SourcePath;
        break;
    case DestinationColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return r.DestinationPath;
        break;
    }
    return QVariant();
}

// Views can change the tick and the destination; the source path is refused here and is set
// through SetSourcePath. Tag roles go through SetCellTag with its type check.
bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.row() >= ListCount())
        return false;
    if (role >= CellTagRole(0) && role < CellTagRole(FileListRow::TagCount))
        return SetCellTag(index.row(), role - FirstTagRole, value);
    if (index.column() == TickColumn && role == Qt::CheckStateRole) {
        // Only a full check counts as ticked; a partial one unticks the row.
        SetTicked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    if (index.column() == DestinationColumn && role == Qt::EditRole) {
        SetDestinationPath(index.row(), value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled; // rows are dropped between rows, never onto one
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                      | Qt::ItemNeverHasChildren;
    if (index.column() == TickColumn)
        f |= Qt::ItemIsUserCheckable;
    // Must agree with setData, which accepts edited text for this column alone.
    if (index.column() == DestinationColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < ColumnCount)
        return m_headings[section];
    return QVariant();
}

// The whole range has to lie within the list, otherwise nothing is removed. Qt takes the last row
// inclusively, hence the -1 below.
bool FileListModel::removeRows(int row, int count, const QModelIndex &parent) {
    if (parent.isValid() || row < 0 || count < 1 || row + count > ListCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

// destinationChild is a gap counted before anything is taken out, as Qt defines it.
bool FileListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                             const QModelIndex &destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0
        || sourceRow + count > ListCount() || destinationChild < 0
        || destinationChild > ListCount())
        return false;
    // Qt refuses a gap inside the moved block or at either edge of it. Nothing has changed yet,
    // and endMoveRows must not be called then.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(),
                       destinationChild))
        return false; // a move onto itself
    // Once the block is out, a gap below it lies count rows higher: moving row 1 to gap 4 inserts
    // at 3. A gap above the block is not affected.
    const int to = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    QList<FileListRow> moved = m_rows.mid(sourceRow, count);
    m_rows.remove(sourceRow, count);
    for (int i = 0; i < count; ++i)
        m_rows.insert(to + i, std::move(moved[i]));
    endMoveRows();
    return true;
}

Qt::DropActions FileListModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions FileListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList FileListModel::mimeTypes() const {
    return {RowsMimeType()};
}

// A selection gives one index for each cell, so row numbers are gathered without repeats, then
// sorted. The caller owns the returned object.
QMimeData *FileListModel::mimeData(const QModelIndexList &indexes) const {
    QList<int> rows;
    for (const QModelIndex &i : indexes)
        if (i.isValid() && !rows.contains(i.row()))
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    QByteArray encoded;
    QDataStream out(&encoded, QIODevice::WriteOnly);
    out << rows;
    auto *data = new QMimeData;
    data->setData(RowsMimeType(), encoded);
    return data;
}

// Null data, another format or a stream that cannot be read in full gives an empty list, which
// canDropMimeData takes as a refusal.
QList<int> FileListModel::DraggedRows(const QMimeData *data) {
    QList<int> rows;
    if (!data || !data->hasFormat(RowsMimeType()))
        return rows;
    QDataStream in(data->data(RowsMimeType()));
    in >> rows;
    return in.status() == QDataStream::Ok ? rows : QList<int>();
}

bool FileListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                    const QModelIndex &) const {
    // Whether the numbers still fit the list is not checked here; MoveRowsTo drops those that do
    // not.
    return action == Qt::MoveAction && !DraggedRows(data).isEmpty();
}

bool FileListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                 const QModelIndex &parent) {
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    int destination = row;
    // Qt passes -1 when the drop is not between two rows: on a cell, the rows go before that
    // cell's row; on the empty area, to the end.
    if (destination < 0)
        destination = parent.isValid() ? parent.row() : ListCount();
    MoveRowsTo(DraggedRows(data), destination);
    return true;
}

// Both columns are inclusive, and an empty role list means all roles. The row must exist, because
// index() gives an invalid index for any other.
void FileListModel::rowChanged(int row, int firstColumn, int lastColumn, const QList<int> &roles) {
    emit dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}
