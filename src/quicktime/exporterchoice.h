#pragma once
// The exporter of the "Quicktime Direct" tab: its popup, its "Options"
// dialog, its settings text, and "Vantrelo.qt" in the Preferences folder,
// which keeps its settings from one run to the next.

#include <QImage>
#include <QString>

class Window1;
namespace QtKit { class ExportMovie; }

namespace Module1 {

// "Vantrelo.qt" in the Preferences folder.
QString ExporterSettingsPath();

// Loads "Vantrelo.qt" into the exporter when the file exists; a file of
// another exporter or version, or a damaged one, leaves the defaults and
// gives the trace line that says so (empty otherwise).
QString ReadExporterSettings(QtKit::ExportMovie &exporter);

// The first picture of a movie, for a settings dialog's sample (null when
// none decodes).
QImage SamplePicture(const QString &plainPath);

// Shows the window's exporter's dialog with the sample; the choice,
// confirmed, is the exporter's new settings, and the text under the popup
// says them. The exporter counts as set up from then on.
void ShowExporterDialog(Window1 &w, const QImage &sample);

} // namespace Module1
