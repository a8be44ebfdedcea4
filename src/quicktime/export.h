#pragma once
// The "Quicktime Direct" tab's export: every ticked row goes through the
// chosen exporter into one file beside its destination, with the exporter's
// extension. A source the movie layer opens is read directly; any other,
// and every source while "Préparer source Quicktime" is ticked, is first
// rewritten by ffmpeg into "movietemp.mov", which is then exported.

#include "quicktime/quicktimesettings.h"

#include <QSize>
#include <QString>

#include <memory>

class QWidget;
class Window1;
namespace QtKit { class ExportMovie; }

namespace Module1 {

class BatchJob;
struct RowJob;

// The tab as one value, read from the window once when an export starts.
struct ExportSettings {
    // The exporter, a copy: editing the window's during the batch changes nothing.
    std::shared_ptr<const QtKit::ExportMovie> exporter;
    // The group "Source" and "Préparer source Quicktime", with the
    // preferences and the "Options" tab's pre-mux box.
    QuicktimeSettings source;
};

ExportSettings ReadExportSettings(const Window1 &w);

// The intermediate's command: ffmpeg's shell path, " -y -i ", the quoted
// input, the maps of the row's sound (RowSoundMaps), then with the
// preference "premux" at 0 the size option (" -s WxH",
// the source's when "Résolution" is "Source" and its size is known, else
// none), " -vcodec mjpeg", " -deinterlace" when asked, " -qscale 1 -acodec "
// and the audio encoder; with any other "premux" " -vcodec copy -acodec "
// and the audio encoder; then a blank and the quoted intermediate.
QString ExportIntermediateCommand(const QuicktimeSettings &s, const QString &ffmpeg, const QString &input,
                                  const QString &intermediate, QSize sourceSize, const QString &maps = QString());

// Exports one row (GUI thread: ffmpeg runs in the modal run console). The
// row ends done, failed or stopped; no partial file and no work file is left.
void QTPlg_Vantrelo(BatchJob &job, RowJob &row, const ExportSettings &settings, QWidget *parent = nullptr);

// The tab's batch over the ticked rows of the main window's list.
void ExportBatch(Window1 &w);

} // namespace Module1
