#pragma once
// How the conversion popups drive one another: a category lists its quick
// models, a quick model or a video codec chooses the container, and a new
// container renames every row's destination.

#include <QString>

class QComboBox;
class Window1;

namespace Panels {

// The presets file's group ("type") for a row of the category popup; empty for
// "Manuel" and for a row the popup does not have.
QString CategoryGroup(int row);

// The container a video codec writes, by the codec's popup text (letter case
// aside); empty when the codec does not choose one.
QString ContainerOfCodec(const QString &codec);

// Selects a row of a popup in code and runs its change handler, also when the
// row was already selected: Qt signals a change only when there is one, and
// the panels rely on the handler's effect (destinations renamed) either way.
void SelectRow(Window1 &w, QComboBox *popup, int row, void (Window1::*handler)());

// The destination once the container has changed: the extension of its last
// component replaced, or the extension added when it has none.
QString WithContainer(const QString &destination, const QString &container);

} // namespace Panels
