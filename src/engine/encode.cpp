#include "engine/encode.h"

#include "core/trace.h"
#include "framework/seams.h"

namespace Module1 {

void Encode() {
    trace(QStringLiteral("Encode() :: conversion par lot pas encore disponible"));
    Framework::MsgBox(QStringLiteral("Cette fonction n'est pas encore disponible."));
}

} // namespace Module1
