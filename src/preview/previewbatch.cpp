#include "preview/previewbatch.h"

#include "app/window1.h"
#include "core/enabling.h"
#include "engine/batchjob.h"
#include "framework/quoting.h"
#include "medialist/joblistview.h"
#include "preview/makepreview.h"

#include <QProgressBar>
#include <QScopeGuard>

namespace Module1 {

namespace {
bool s_running = false;
} // namespace

void MakePreviews(bool selectedOnly) {
    // The menu bar stays enabled meanwhile: one batch at a time.
    if (s_running)
        return;
    Window1 *w = Window1::instance();
    JobListView *list = w->ListBox1;
    const FileListModel &rows = *list->Rows();
    QList<RowJob> chosen;
    for (int i = 0; i < rows.ListCount(); ++i)
        if (!selectedOnly || list->Selected(i))
            chosen.append(BatchJob::RowOf(rows, i));
    // The rows are copied: the list may change under the job without harm.
    BatchJob job(QStringLiteral("Prévisualisation"), chosen);

    s_running = true;
    const auto done = qScopeGuard([] { s_running = false; });
    {
        // Whatever ends the rows, the bar goes and the window comes back.
        Disabled(w, false);
        const auto idle = qScopeGuard([w] {
            w->ProgressDVD->setVisible(false);
            Disabled(w, true);
        });
        w->ProgressDVD->setMaximum(static_cast<int>(job.Rows().size()));
        w->ProgressDVD->setValue(0);
        w->ProgressDVD->setVisible(true);
        w->repaint();

        for (RowJob &row : job.Rows()) {
            // The bar shows the row under way.
            w->ProgressDVD->setValue(w->ProgressDVD->value() + 1);
            w->repaint();
            const PreviewResult made =
                Make_Preview(Framework::FromShellPath(row.source), row.info.Guid,
                             static_cast<qint64>(row.info.DurationMs / 1000), &RunPreviewInConsole);
            if (made.made())
                job.Done(row, made.movie);
            else if (made.kind == PreviewResult::Stopped)
                job.Stop(row);
            else
                job.Fail(row, made.reason);
        }
    }
    if (!job.Rows().isEmpty())
        job.Finish(w);
}

} // namespace Module1
