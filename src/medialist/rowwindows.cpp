#include "medialist/rowwindows.h"

#include "cut/cutwnd.h"
#include "app/window1.h"
#include "medialist/joblistview.h"
#include "qtkit/movieplayer.h"
#include "preview/preview.h"
#include "core/helpers.h"
#include "framework/quoting.h"
#include "framework/seams.h"
#include "medialist/filelistmodel.h"
#include "qtkit/movie.h"

namespace Module1 {

// Both windows are modal: the main window cannot change under them, and each
// writes back to the row whose Guid it loaded. The main window's movie is
// stopped and put away first, as the window opened plays its own; so it is
// when no row is selected and no window opens.
namespace {
void putAwayMainMovie() {
    if (Window1 *w = Window1::instance(); w && w->MoviePlayer1) {
        w->MoviePlayer1->stop();
        w->MoviePlayer1->setMovie(nullptr);
    }
}

// Pictures too big to show are refused from their probed size, before the
// window decodes one (seconds each, and a blank picture in the end): true
// when the user was told.
bool refusedForSize(JobListView *list) {
    const QString source = list->Rows()->SourcePath(list->ListIndex());
    const QString why = QtKit::PictureSizeRefusal(Framework::FromShellPath(source));
    if (why.isEmpty())
        return false;
    Framework::MsgBox(QStringLiteral("« ") + sans_chemin(source) + QStringLiteral(" » ne peut pas être affiché : ") + why +
                          QLatin1Char('.'),
                      list->window());
    return true;
}
} // namespace

bool ShowPreviewWindow(JobListView *list) {
    // Put away first, with a row or without.
    putAwayMainMovie();
    if (!list || list->ListIndex() < 0)
        return false;
    if (refusedForSize(list))
        return true;
    preview window(list, list->window());
    // Escape while the window made its first clip: the user left it.
    if (!window.isunload)
        window.exec();
    return true;
}

bool ShowCutWindow(JobListView *list) {
    // Put away first, with a row or without.
    putAwayMainMovie();
    if (!list || list->ListIndex() < 0)
        return false;
    if (refusedForSize(list))
        return true;
    Cutwnd window(list->window());
    window.Constructor(list);
    // Escape while the window made its preview movie: the user left it.
    if (!window.Abandoned())
        window.exec();
    return true;
}

} // namespace Module1
