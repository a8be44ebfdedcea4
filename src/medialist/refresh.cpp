#include "medialist/refresh.h"

#include "app/window1.h"
#include "app/windowthread.h"
#include "core/mediainfoset.h"
#include "core/tools.h"
#include "framework/folderitem.h"
#include "framework/specialfolders.h"
#include "framework/text.h"
#include "medialist/addpicture.h"
#include "medialist/joblistview.h"
#include "medialist/thumbnail.h"

#include <QDir>
#include <QTemporaryDir>

namespace Module1 {

namespace {
const QStringList kQuickTemplates{
    QStringLiteral("General;%Format%"),         QStringLiteral("Video;%Width%"),
    QStringLiteral("Video;%Height%"),           QStringLiteral("Video;%Width% x %Height%"),
    QStringLiteral("General;%Duration_String3%"), QStringLiteral("Video;%AspectRatio_String%"),
    QStringLiteral("Audio;%Format%"),
};
} // namespace

QString QuickSummary(const QString &source) {
    QStringList fields;
    for (const QString &t : kQuickTemplates)
        fields << get_mediainfo(source, t);
    return fields.join(QLatin1Char('*'));
}

RefreshRowResult RefreshRow(const QString &ffmpeg, const RefreshRowJob &job, const QString &tmpPicture) {
    // One mediainfo run answers the summary and the thumbnail's aspect.
    KnownMediainfo known;
    const QHash<QString, QString> answers =
        get_mediainfo_set(job.source, kQuickTemplates + QStringList{UprightAspectTemplate()});
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        known.add(job.source, it.key(), it.value());
    RefreshRowResult result;
    result.guid = job.guid;
    result.thumbnail = MakeFfmpegThumbnail(ffmpeg, job.source, ThumbnailWidth(UprightAspectOf(job.source)), tmpPicture);
    result.summary = QuickSummary(job.source);
    return result;
}

} // namespace Module1

// "Rafraichir": takes the ticked rows as they stand now and starts the
// refresh thread on them. A refresh already under way is left to finish.
bool Window1::StartThread1() {
    if (Thread1->isRunning())
        return false;
    m_refreshJobs.clear();
    const FileListModel *rows = ListBox1->Rows();
    for (int i = 0; i < rows->ListCount(); ++i) {
        if (!rows->Ticked(i))
            continue;
        const QString source = Framework::GetFolderItem(rows->SourcePath(i));
        // A row whose file cannot be located is left as it is.
        if (source.isEmpty())
            continue;
        m_refreshJobs.append({rows->RowGuid(i), source});
    }
    m_refreshFfmpeg = Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
    Thread1->start(QThread::LowPriority);
    return true;
}

void Window1::Thread1_Run() {
    // A picture file of this run's own: an import or another program writing
    // "image.jpg" at the same time cannot mix up the pictures.
    QTemporaryDir work(QDir(Framework::SpecialFolder::WorkFolder()).filePath(QStringLiteral("refresh-XXXXXX")));
    if (!work.isValid())
        return;
    const QString picture = work.filePath(QStringLiteral("image.jpg"));
    for (const Module1::RefreshRowJob &job : std::as_const(m_refreshJobs)) {
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        Module1::RefreshRowResult result = Module1::RefreshRow(m_refreshFfmpeg, job, picture);
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)] {
                FileListModel *rows = ListBox1->Rows();
                const int row = rows->RowOfGuid(result.guid);
                if (row < 0)
                    return;
                if (!result.thumbnail.isNull())
                    rows->SetThumbnail(row, result.thumbnail);
                rows->SetMediaSummary(row, result.summary);
            },
            Qt::QueuedConnection);
    }
}
