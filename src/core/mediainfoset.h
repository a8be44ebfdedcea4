#pragma once
// Many mediainfo "--Inform=" templates answered by one run of mediainfo on a
// file. Each run costs what a full report of the file costs (far more on a
// transport stream), so the import asks everything it needs at once and then
// reads the answers as the separate runs would have printed them.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Module1 {

// The answers, template by template, byte for byte what get_mediainfo gives
// for each template alone (line ends included). The templates are read
// through one template file of the run's temporary folder; a template that
// cannot join it (no section name, a line break of its own) is run alone.
QHash<QString, QString> get_mediainfo_set(const QString &path, const QStringList &templates);

// The pieces, for tests.
// The template file's text for the templates that can share one run, each
// piece behind a marker of its own; `joined` receives those templates in
// marker order.
QString CombinedInformText(const QStringList &templates, QStringList *joined);
// The answers of the joined templates read from the output of that run;
// nothing when the output does not have the form the markers give.
std::optional<QHash<QString, QString>> SplitCombinedReport(const QString &output, const QStringList &joined);

} // namespace Module1
