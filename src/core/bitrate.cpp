/*
 * Turns the playing time of a batch into one proposed bitrate: ticked rows become a path list,
 * each path a duration, and the sum a clamped rate. One source that cannot be found voids the
 * whole proposal, since a total without it would be too short.
 */
#include "core/bitrate.h"

#include "app/window1.h"
#include "core/helpers.h"
#include "core/tools.h"
#include "framework/folderitem.h"
#include "framework/text.h"
#include "medialist/joblistview.h"

#include <QFileInfo>
#include <cmath>

namespace Module1 {

int BitrateForSeconds(qint64 totalSeconds) {
    if (totalSeconds <= 0)
        return 0;
    // 1000 s gives 512 - 64 = 448; 60 s gives 8469, cut to 5000; 3600 s gives 78, raised to 100.
    const double rate = 512000.0 / double(totalSeconds) - 64.0;
    if (rate > 5000)
        return 5000;
    // A long batch would need less than nothing: propose the least that still
    // makes a watchable video.
    return std::max(100, int(std::lround(rate)));
}

int Calculate_bitrate(int, const QStringList &sources) {
    if (sources.isEmpty())
        return 0;
    qint64 total = 0;
    for (const QString &source : sources) {
        const QString item = Framework::GetFolderItem(source);
        if (item.isEmpty())
            return 0;
        const double ms = Framework::Text::Val(get_mediainfo(POSIXPath(QFileInfo(item)), QStringLiteral("Video;%Duration%")));
        // Rounded per source, not on the sum: two clips of 1400 ms count as 2 s, not 3.
        total += std::llround(ms / 1000.0);
    }
    return BitrateForSeconds(total);
}

int Calculate_bitrate(int preset) {
    const FileListModel *rows = Window1::instance()->ListBox1->Rows();
    QStringList ticked;
    for (int row = 0; row < rows->ListCount(); ++row)
        if (rows->Ticked(row))
            ticked << rows->SourcePath(row);
    return Calculate_bitrate(preset, ticked);
}

} // namespace Module1
