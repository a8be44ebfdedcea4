#include "medialist/import.h"

#include "core/trace.h"
#include "framework/seams.h"

namespace Module1 {

namespace {

void notYet(const char *what) {
    trace(QString::fromUtf8(what) + QStringLiteral(" :: importation pas encore disponible"));
    Framework::MsgBox(QStringLiteral("Cette fonction n'est pas encore disponible."));
}

} // namespace

void import_file() { notYet("import_file()"); }
void import_dir() { notYet("import_dir()"); }
void import_auto() { notYet("import_auto()"); }

} // namespace Module1
