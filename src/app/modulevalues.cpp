/*
 * Defines the shared values and a reset that can run again, discarding any copied settings as
 * well.
 */
#include "app/modulevalues.h"

#include "medialist/settingsclipboard.h"

namespace Module1 {

std::array<QString, 15> resolutions;
bool ViewQtprefs = false;
int32_t mode_preview = 1;

void _InitModuleValues() {
    resolutions.fill(QString());
    ViewQtprefs = false;
    mode_preview = 1;
    Copy_Infofile = Infofile();
}

} // namespace Module1
