#pragma once
// The hook every ffmpeg argument text of the batch, the recompression and the
// preset test run passes through. The older PowerPC builds needed their own
// forms here; every build this program drives takes the text as it is.

#include <QString>

namespace Module1 {

QString PPC_Profile(const QString &text);

} // namespace Module1
