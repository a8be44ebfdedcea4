#pragma once
// The rows of the job list as a Qt model: the tick in column 0, the source
// path in column 1, the editable destination path in column 2, and the row's
// cell tags 0 to 7 under the roles CellTagRole(0) .. CellTagRole(7) of any
// column. It lives on the GUI thread: work done elsewhere hands its results
// back there and finds its row again by RowOfGuid.

#include "medialist/filelistrow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int { TickColumn = 0, SourceColumn = 1, DestinationColumn = 2, ColumnCount = 3 };
    static constexpr int FirstTagRole = Qt::UserRole + 1;
    static constexpr int CellTagRole(int tag) { return FirstTagRole + tag; }
    // The mime type of rows dragged inside the list.
    static QString RowsMimeType();

    explicit FileListModel(QObject *parent = nullptr);

    // Rows.
    int ListCount() const { return static_cast<int>(m_rows.size()); }
    int LastIndex() const { return ListCount() - 1; }
    // Appends a row and returns its index.
    int AddRow(FileListRow row);
    void RemoveRow(int row);
    void DeleteAllRows();
    const FileListRow &Row(int row) const { return m_rows.at(row); }
    void SetRow(int row, FileListRow value);
    // The row whose RowGuid is guid, -1 when none: results computed away
    // from the list go back to the row that still has their Guid.
    int RowOfGuid(const QString &guid) const;
    // Moves the given rows, in their order, to stand before row `destination`
    // (ListCount() for the end).
    void MoveRowsTo(QList<int> rows, int destination);

    // Cells and tags of one row.
    bool Ticked(int row) const { return m_rows.at(row).Ticked; }
    void SetTicked(int row, bool ticked);
    QString SourcePath(int row) const { return m_rows.at(row).SourcePath; }
    void SetSourcePath(int row, const QString &path);
    QString DestinationPath(int row) const { return m_rows.at(row).DestinationPath; }
    void SetDestinationPath(int row, const QString &path);
    QImage Thumbnail(int row) const { return m_rows.at(row).Thumbnail; }
    void SetThumbnail(int row, const QImage &picture);
    QString MediaSummary(int row) const { return m_rows.at(row).MediaSummary; }
    void SetMediaSummary(int row, const QString &summary);
    QString RowGuid(int row) const { return m_rows.at(row).RowGuid; }
    Module1::Infofile Info(int row) const { return m_rows.at(row).Info; }
    void SetInfo(int row, const Module1::Infofile &info);
    QList<QTPlgTimeRange64> CutRanges(int row) const { return m_rows.at(row).CutRanges; }
    void SetCutRanges(int row, const QList<QTPlgTimeRange64> &ranges);
    QStringList AudioStreams(int row) const { return m_rows.at(row).AudioStreams; }
    QStringList SubtitleStreams(int row) const { return m_rows.at(row).SubtitleStreams; }
    QStringList VideoStreams(int row) const { return m_rows.at(row).VideoStreams; }
    // A tag as a variant: QImage, QString, QString, Module1::Infofile,
    // QList<QTPlgTimeRange64>, QStringList, QStringList, QStringList.
    QVariant CellTag(int row, int tag) const;
    // Stores a tag; false (and nothing changed) when the value is not of the
    // tag's type.
    bool SetCellTag(int row, int tag, const QVariant &value);

    void SetHeading(int column, const QString &text);

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The rows a drag of this list carries; empty for anything else.
    static QList<int> DraggedRows(const QMimeData *data);

private:
    void rowChanged(int row, int firstColumn, int lastColumn, const QList<int> &roles);

    QList<FileListRow> m_rows;
    QString m_headings[ColumnCount];
};
