#include "dvd/dvd.h"

#include "core/trace.h"
#include "framework/seams.h"

namespace Module1 {

void create_dvd() {
    trace(QStringLiteral("create_dvd() :: création DVD pas encore disponible"));
    Framework::MsgBox(QStringLiteral("Cette fonction n'est pas encore disponible."));
}

} // namespace Module1
