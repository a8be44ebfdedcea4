// The media-information tree beside the job list: one folder for the file
// and one per video, audio and subtitle stream of the selected row; a folder
// lists its details, one per comma-separated piece, when it opens.

#include "app/window1.h"

#include "core/helpers.h"
#include "framework/folderitem.h"
#include "framework/text.h"
#include "medialist/joblistview.h"
#include "medialist/mediasummary.h"

#include <QFileInfo>
#include <QLocale>
#include <QTreeWidget>

namespace {

// The detail text a folder keeps beside its caption.
constexpr int DetailRole = Qt::UserRole;

bool isLongSummary(const QString &summary) {
    return Framework::Text::InStr(summary, QStringLiteral("*dar")) > 0;
}

QString fileDetails(const QString &sourcePath, const QString &summary) {
    const QString path = Framework::GetFolderItem(sourcePath);
    const QFileInfo file(path);
    const QDateTime created = path.isEmpty() ? QDateTime() : Framework::CreationDate(path);
    QString text;
    if (created.isValid()) {
        const QLocale locale = QLocale::system();
        text = QStringLiteral(" Nom=") + file.fileName() + QStringLiteral(", Jour= ")
            + locale.toString(created.date(), QLocale::ShortFormat) + QStringLiteral(", Heure=")
            + locale.toString(created.time(), QLocale::ShortFormat);
    } else {
        // The file is gone (moved, deleted, its volume unmounted).
        text = QStringLiteral(" Nom=") + Module1::sans_chemin(sourcePath)
            + QStringLiteral(", Jour=  - , Heure :  - ");
    }
    auto field = [&summary](int n) { return MediaSummary::Field(summary, n).trimmed(); };
    // The seven-field forms (quick import, a refreshed row) hold the
    // container in field 1 and the duration as a clock in field 5, and no
    // frame count.
    const bool full = isLongSummary(summary);
    text += QStringLiteral(", Format=") + field(full ? MediaSummary::FormatString : 1);
    text += QStringLiteral(", Durée=") + field(MediaSummary::DurationString);
    text += QStringLiteral(", Images=") + (full ? field(MediaSummary::FrameCount) : QString());
    return text;
}

QTreeWidgetItem *addFolder(QTreeWidget *tree, const QString &caption, const QString &details) {
    auto *item = new QTreeWidgetItem(tree, QStringList{caption});
    item->setData(0, DetailRole, details);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void addStreams(QTreeWidget *tree, const QStringList &streams, const QString &caption) {
    for (int i = 0; i < streams.size(); ++i) {
        const QString prefix = QStringLiteral("Stream#") + QString::number(i) + QLatin1Char(',');
        addFolder(tree, caption + QString::number(i + 1),
                  Framework::Text::Replace(streams.at(i), prefix, QString()));
    }
}

} // namespace

void Window1::View_infomedia() {
    const int row = ListBox1->ListIndex();
    if (row < 0)
        return;
    const FileListModel *rows = ListBox1->Rows();
    Listbox2->clear();
    addFolder(Listbox2, QStringLiteral("Fichier"),
              fileDetails(rows->SourcePath(row), rows->MediaSummary(row)));
    addStreams(Listbox2, rows->VideoStreams(row), QStringLiteral("Video #"));
    addStreams(Listbox2, rows->AudioStreams(row), QStringLiteral("Audio #"));
    addStreams(Listbox2, rows->SubtitleStreams(row), QStringLiteral("Sous-titre #"));
    Listbox2->setColumnCount(1);
}

void Window1::Listbox2_ExpandRow(QTreeWidgetItem *row) {
    if (!row || row->parent())
        return;
    // Children live only while their folder is open: build them afresh.
    qDeleteAll(row->takeChildren());
    const QStringList pieces = row->data(0, DetailRole).toString().split(QLatin1Char(','));
    for (const QString &piece : pieces)
        new QTreeWidgetItem(row, QStringList{piece});
}

void Window1::Listbox2_DoubleClick() {
    QTreeWidgetItem *row = Listbox2->currentItem();
    if (!row || !row->isSelected())
        return;
    row->setExpanded(!row->isExpanded());
}
