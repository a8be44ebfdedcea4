#pragma once
// The file-name mask as the user leaves its field.

#include <QString>

namespace Panels {

// The mask without "<", ">" and double quotes; "%S" alone when it does not
// name the source (letter case aside).
QString CleanNameMask(const QString &mask);

} // namespace Panels
