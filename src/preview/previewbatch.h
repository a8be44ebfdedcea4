#pragma once
// "Générer sélection" and "Générer tout": the preview movie of the selected
// rows, or of every row, one after the other, with the main window's
// progress bar moving.

namespace Module1 {

// Makes the preview material of the main window's selected rows (or of all
// rows), ticked or not, each in the run console where Escape stops that row.
// Each row ends made, failed with its reason or stopped; one French summary
// follows. A row whose preview fails keeps the movie it had.
void MakePreviews(bool selectedOnly);

} // namespace Module1
