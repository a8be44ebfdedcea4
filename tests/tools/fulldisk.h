#pragma once
// A disk that fills during a run: a small tmpfs mounted over a folder in a
// private mount namespace where the test may mount one, else a file size
// limit (SIGXFSZ ignored, so writes past it fail with EFBIG, as on a full disk).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/resource.h>

namespace ToolTest {

struct FullDiskRun {
    int code = -1;
    QString output;      // standard output and error, merged
    QStringList files;   // what the folder holds once the command ended
};

inline bool canMountTmpfs() {
    static const bool can = [] {
        // Set to try the file size limit where a tmpfs could be mounted.
        if (qEnvironmentVariableIsSet("VANTRELO_TEST_NO_TMPFS"))
            return false;
        QProcess p;
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\""), QStringLiteral("/mnt")});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return can;
}

// Runs the command line through /bin/sh with at most `room` bytes to write in
// `folder` (an existing, empty folder).
inline FullDiskRun runOnFullDisk(const QString &folder, qint64 room, const QString &commandLine) {
    static const QString marker = QStringLiteral("\n@@files@@\n");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString listing = QStringLiteral("rc=$?; printf '") + QString(marker).replace(QLatin1Char('\n'), QStringLiteral("\\n")) +
                            QStringLiteral("'; ls -A \"$0\"; exit $rc");
    if (canMountTmpfs()) {
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$0\" || exit 99; cd / ; sh -c \"$1\"; ").arg(room / 1024) + listing,
                 folder, commandLine});
    } else {
        p.setChildProcessModifier([room] {
            const rlimit limit{static_cast<rlim_t>(room), static_cast<rlim_t>(room)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sh -c \"$1\"; ") + listing, folder, commandLine});
    }
    FullDiskRun run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    const QString all = QString::fromUtf8(p.readAll());
    const qsizetype at = all.lastIndexOf(marker);
    run.output = at < 0 ? all : all.left(at);
    if (at >= 0)
        run.files = all.mid(at + marker.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

} // namespace ToolTest
