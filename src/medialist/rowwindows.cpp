#include "medialist/rowwindows.h"

#include "cut/cutwnd.h"
#include "medialist/joblistview.h"
#include "preview/preview.h"

namespace Module1 {

// Both windows are modal: the main window cannot change under them, and each
// writes back to the row whose Guid it loaded.
bool ShowPreviewWindow(JobListView *list) {
    if (!list || list->ListIndex() < 0)
        return false;
    preview window(list, list->window());
    window.exec();
    return true;
}

bool ShowCutWindow(JobListView *list) {
    if (!list || list->ListIndex() < 0)
        return false;
    Cutwnd window(list->window());
    window.Constructor(list);
    // Escape while the window made its preview movie: the user left it.
    if (!window.Abandoned())
        window.exec();
    return true;
}

} // namespace Module1
