/*
 * Hands its argument text back unchanged, so callers see no effect.
 */
#include "quicktime/ppcprofile.h"

namespace Module1 {

QString PPC_Profile(const QString &text) {
    return text;
}

} // namespace Module1
