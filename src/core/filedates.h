#pragma once
// Giving an output file the date of its source, taken from the camcorder's
// ".moi" side file when there is a usable one.

#include <QDateTime>
#include <QString>
#include <optional>

namespace Module1 {

// The recording date held by the ".moi" side file of a source (given by its
// shell path), in local time. Nothing when there is no side file, or when it
// is unreadable, shorter than 14 bytes, not marked "V6" or holds an
// impossible date.
std::optional<QDateTime> Get_moi(const QString &shellPath);

// The recording date that 14 side-file bytes hold (big-endian), or nothing.
std::optional<QDateTime> ParseMoi(const QByteArray &bytes);

// Gives the destination the source's date (the side file's, else the
// source's creation date) and traces it. Both are shell paths. Linux keeps no
// settable creation date: the destination's modification and access times
// take the date.
void CopyTemps(const QString &source, const QString &destination);

} // namespace Module1
