/*
 * Fills the exporter popup and keeps the window's pExporter, the settings text and the dialog in
 * step with it. On opening, the row matching the three saved preferences gets its exporter at
 * once, with its settings read from disk. A later choice in the popup makes a new exporter without
 * reading that file. The dialog then edits whichever exporter the window holds.
 */
#include "quicktime/exporterchoice.h"

#include "app/window1.h"
#include "core/settings.h"
#include "core/trace.h"
#include "framework/quoting.h"
#include "framework/specialfolders.h"
#include "medialist/filelistmodel.h"
#include "medialist/joblistview.h"
#include "qtkit/exporterdialog.h"
#include "qtkit/exporters.h"
#include "qtkit/framereader.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>

namespace Module1 {

QString ExporterSettingsPath() {
    return Framework::SpecialFolder::Preferences() + QStringLiteral("/Vantrelo.qt");
}

QString ReadExporterSettings(QtKit::ExportMovie &exporter) {
    const QString path = ExporterSettingsPath();
    if (!QFileInfo::exists(path))
        return QString();
    QString why;
    if (!exporter.Read(path, &why))
        return QStringLiteral("Vantrelo.qt :: réglages par défaut de « %1 » : %2").arg(exporter.fileType(), why);
    return QString();
}

QImage SamplePicture(const QString &plainPath) {
    auto reader = QtKit::FrameReader::open(plainPath);
    // A file that opens but yields no frame also ends here, so picture() is read only after a
    // successful next().
    if (!reader || !reader->next())
        return QImage();
    return reader->picture();
}

void ShowExporterDialog(Window1 &w, const QImage &sample) {
    // The exporter is edited in place and dereferenced unchecked, so callers must make sure the
    // window has one.
    QtKit::ExporterDialog::edit(*w.pExporter, sample, &w);
    w.StaticText44->setText(w.pExporter->settingsAsString());
    w.QTPlg_isConfig = true;
}

} // namespace Module1

// Opening leaves the settings text empty: the exporter popup fills it.
void Window1::StaticText44_Open() {}

void Window1::PopMenu_QTEncoder_Open() {
    const QString type = Module1::Open_PrefsSettings(QStringLiteral("Qt_type"));
    const QString subtype = Module1::Open_PrefsSettings(QStringLiteral("Qt_subtype"));
    const QString manufacturer = Module1::Open_PrefsSettings(QStringLiteral("Qt_manufacturer"));
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    int selected = 0;
    bool restored = false;
    {
        // The selection is set below once: filling must not make exporters.
        const QSignalBlocker quiet(PopMenu_QTEncoder);
        for (const QtKit::ExporterComponent &c : QtKit::componentsList()) {
            // Saved preferences naming a component outside this filter can't match, and the first
            // row is then selected.
            if (!same(c.type, QStringLiteral("spit")) || !same(c.manufacturer, QStringLiteral("appl")))
                continue;
            PopMenu_QTEncoder->addItem(c.name, c.subtype);
            if (same(c.type, type) && same(c.subtype, subtype) && same(c.manufacturer, manufacturer)) {
                pExporter = QtKit::ExportMovie::create(c);
                if (const QString line = Module1::ReadExporterSettings(*pExporter); !line.isEmpty()) {
                    // The window's opening, which comes after its controls',
                    // starts a new trace log: the line goes in after it.
                    QMetaObject::invokeMethod(this, [line] { Module1::trace(line); }, Qt::QueuedConnection);
                }
                // Counted after addItem, so skipped components don't shift it: the third row added
                // gives 3 - 1 = 2.
                selected = PopMenu_QTEncoder->count() - 1;
                restored = true;
                StaticText44->setText(pExporter->settingsAsString());
            }
        }
        if (PopMenu_QTEncoder->count() > 0)
            PopMenu_QTEncoder->setCurrentIndex(selected);
    }
    // With signals blocked, selecting row 0 made no exporter, so the handler is called directly.
    // After a restore it must not run, as it would replace the exporter just loaded with a new
    // one.
    if (PopMenu_QTEncoder->count() > 0 && !restored)
        PopMenu_QTEncoder_Change();
}

void Window1::PopMenu_QTEncoder_Change() {
    // Each row carries only its subtype, from which the component is looked up again. An invalid
    // one leaves the previous exporter and text in place.
    const QtKit::ExporterComponent component = QtKit::exporterComponent(PopMenu_QTEncoder->currentData().toString());
    if (!component.isValid())
        return;
    pExporter = QtKit::ExportMovie::create(component);
    if (pExporter)
        StaticText44->setText(pExporter->settingsAsString());
}

void Window1::BevelButton14_Action() {
    if (!pExporter)
        return;
    QImage sample;
    // An index outside the list leaves the sample null, and the dialog opens all the same.
    const int row = ListBox1->ListIndex();
    if (row >= 0 && row < ListBox1->Rows()->ListCount())
        sample = Module1::SamplePicture(Framework::FromShellPath(ListBox1->Rows()->SourcePath(row)));
    Module1::ShowExporterDialog(*this, sample);
}
