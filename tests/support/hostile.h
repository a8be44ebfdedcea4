#pragma once
// Unlucky and hostile conditions shared by tests: texts a user can paste
// into any field, and a disk that fills up.

#include <QByteArray>
#include <QList>
#include <QString>
#include <sys/types.h>
#include <sys/resource.h>

namespace TestSupport {

struct HostileText {
    QString name; // for the failure message
    QString text;
};

// Each C0 control character, a lone surrogate of each kind, U+FFFE, U+FFFF,
// markup ("]]>", "<&>"), an escape look-alike, a CR, an emoji, blanks only,
// and 100 000 characters.
QList<HostileText> hostileTexts();

// For its lifetime no file of this process can grow beyond `bytes`: a write
// past that fails with EFBIG (SIGXFSZ is ignored), as on a full disk. Only
// the soft limit is lowered, so it can be raised back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A PNG whose header says 16000 x 16000 grey pixels, with the first rows of
// its picture data: a few hundred bytes that would decode to 256 MB.
QByteArray hugePng();

// True while a process of that number runs (one that ended and waits for
// its parent counts as ended).
bool processRuns(pid_t pid);

} // namespace TestSupport
