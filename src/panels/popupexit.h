#pragma once
// The pointer leaving a popup. Qt's popups have no such event of their own,
// and opening a popup's list takes the pointer away from it without the user
// having left: that does not count, but closing the list with the pointer
// elsewhere does.

#include <functional>

class QComboBox;

namespace Panels {

void OnPopupExit(QComboBox *popup, std::function<void()> handler);

} // namespace Panels
