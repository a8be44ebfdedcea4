#include "app/modulevalues.h"

namespace Module1 {

std::array<QString, 15> resolutions;
bool ViewQtprefs = false;
int32_t mode_preview = 1;

void _InitModuleValues() {
    resolutions.fill(QString());
    ViewQtprefs = false;
    mode_preview = 1;
}

} // namespace Module1
