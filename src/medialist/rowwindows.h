#pragma once
// The per-row windows that the job list and the "Paramètres" menu open on the
// selected row: the preview settings window ("Editer") and the cut window
// ("Couper"). Each works on the list's selected row, writes its result back
// itself, and is shown modally.

class JobListView;

namespace Module1 {

// Opens the window on the list's selected row and returns once it has
// closed; false when it could not be opened.
bool ShowPreviewWindow(JobListView *list);
bool ShowCutWindow(JobListView *list);

} // namespace Module1
