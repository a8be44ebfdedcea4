#pragma once
// "Copier": every ticked row's MPEG-1/2 source rewrapped, streams copied as
// they are, into a program stream beside its destination, under the
// destination's name with the extension ".mpg".

#include "qtkit/movie.h"

#include <QList>
#include <QString>

class Window1;

namespace Module1 {

// The output of a destination given by its shell path: its plain path with
// ".mpg" in place of its extension (added when it has none).
QString RemuxOutput(const QString &destination);

// The command line: program (a shell path), then the plain source and output
// paths, quoted.
QString RemuxCommand(const QString &program, const QString &source, const QString &output);

// Why a source with these tracks cannot be copied into a program stream, in
// French; empty when it can: every picture MPEG-1 or MPEG-2, every sound
// MPEG audio, AC-3, DTS or DVD/big-endian PCM.
QString RemuxRefusal(const QList<QtKit::Track> &tracks);

// The whole batch over the ticked rows of the window's job list, with its
// progress bar and one summary at the end. The caller makes the window busy.
void RemuxToMpeg(Window1 &w);

} // namespace Module1
