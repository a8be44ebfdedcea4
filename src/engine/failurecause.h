#pragma once
// The usual causes of a failed run, told to the user before its bare exit
// code: what the tool printed and the state of the output's folder say more
// than "code 1".

#include "core/wffmpeg.h"

#include <QString>

namespace Module1 {

// The likely cause of a run that ended in failure, in French ("disque plein",
// "permission refusée", "arrêté par un signal (9)", "dossier de sortie
// invalide"), from its exit code, its last lines and the folder of the output
// it was to write (a plain path); empty when none is known.
QString FailureCause(const RunOutcome &run, const QString &output);

} // namespace Module1
