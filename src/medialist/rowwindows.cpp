#include "medialist/rowwindows.h"

// The preview and cut windows are not built yet: their commands stay hidden.
namespace Module1 {

bool PreviewWindowAvailable() { return false; }
bool CutWindowAvailable() { return false; }
bool ShowPreviewWindow(JobListView *) { return false; }
bool ShowCutWindow(JobListView *) { return false; }

} // namespace Module1
