#pragma once
// The video bitrate proposed for the whole batch so that it fits the upload
// budget of the video sites (512,000 kbit, 64 kbit/s kept for the rest).

#include <QList>
#include <QString>
#include <QStringList>

namespace Module1 {

// The proposal in kbit/s for a total duration in whole seconds: at most 5000,
// at least 100; 0 (nothing to propose) when the total is not above 0.
int BitrateForSeconds(qint64 totalSeconds);

// The proposal for the given sources (shell paths): each duration asked of
// mediainfo ("Video;%Duration%", milliseconds) and rounded to the second.
// 0 when there is no source, a source cannot be found, or no duration.
// The preset (500 Vimeo, 100 Youtube) does not change the budget.
int Calculate_bitrate(int preset, const QStringList &sources);

// The proposal for the ticked rows of the main window's job list.
int Calculate_bitrate(int preset);

} // namespace Module1
