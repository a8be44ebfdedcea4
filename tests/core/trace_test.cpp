/*
 * Exercises the trace log through its file on disk: the tests write with Module1::trace, then read
 * the result back raw or through CoreTest::traceMessages. An entry is expected as a short date and
 * time, " :: ", the message and a line feed. The cases cover that layout, a path that cannot be
 * opened, several threads writing at once, and the descriptor kept open between entries, which is
 * looked up in /proc and so needs Linux.
 */
#include "core/trace.h"
#include "faketools.h"
#include "framework/specialfolders.h"
#include "support/temphome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <thread>
#include <vector>

using TestSupport::TempHomeTest;

namespace {

class TraceLog : public TempHomeTest {};

// Uses the default locale, so the expected text follows the settings the test runs under.
QString stamp(const QDateTime &t) {
    const QLocale locale;
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(t.time(), QLocale::ShortFormat);
}

TEST_F(TraceLog, EntriesAreDatedAndKeepTheirLineBreaks) {
    const QDateTime before = QDateTime::currentDateTime();
    Module1::trace(QStringLiteral("Début de fonction Open()"));
    Module1::trace(QStringLiteral("result = ligne 1\nligne 2"));
    Module1::trace(QString());
    const QDateTime after = QDateTime::currentDateTime();

    const QString log = CoreTest::readText(Framework::SpecialFolder::Preferences() + QStringLiteral("/vantrelodbg.txt"));
    const QStringList lines = log.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << log.toStdString(); // four lines and the empty text after the last line feed
    // An entry may fall on either side of a clock change: a run from 10:59 to 11:00 accepts both
    // stamps.
    const QStringList stamps{stamp(before), stamp(after)};
    auto check = [&](const QString &line, const QString &message) {
        // The first separator ends the stamp, so a message holding " :: " itself would still
        // compare whole.
        const qsizetype sep = line.indexOf(QStringLiteral(" :: "));
        ASSERT_GT(sep, 0) << line.toStdString();
        EXPECT_TRUE(stamps.contains(line.left(sep))) << line.toStdString();
        EXPECT_EQ(line.mid(sep + 4), message);
    };
    check(lines[0], QStringLiteral("Début de fonction Open()"));
    check(lines[1], QStringLiteral("result = ligne 1"));
    // Only the start of an entry is stamped; the rest of a multi-line message follows bare.
    EXPECT_EQ(lines[2], QStringLiteral("ligne 2"));
    check(lines[3], QString());
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" :: ")));
    EXPECT_EQ(lines[4], QString());
}

TEST_F(TraceLog, AnEntryThatCannotBeWrittenIsDroppedQuietly) {
    // A folder in the log's place cannot be opened for appending, whoever runs the test.
    const QString path = Module1::TracePath();
    ASSERT_TRUE(QDir().mkpath(path));
    Module1::trace(QStringLiteral("perdu"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir(path).removeRecursively();
    // With the folder gone the same path must work again: one failed opening may not silence later
    // entries.
    Module1::trace(QStringLiteral("écrit"));
    EXPECT_EQ(CoreTest::traceMessages(), QStringList{QStringLiteral("écrit")});
}

TEST_F(TraceLog, WorkerThreadsNeverInterleaveTheirEntries) {
    constexpr int threads = 4, entries = 150;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < entries; ++i)
                Module1::trace(QStringLiteral("thread %1 entrée %2 ").arg(t).arg(i) + QString(60, QLatin1Char('x')));
        });
    for (auto &w : workers)
        w.join();
    const QStringList messages = CoreTest::traceMessages(QStringLiteral("thread "));
    // 4 threads of 150 entries make 600; a smaller count means entries were lost, while the
    // pattern below finds torn ones.
    ASSERT_EQ(messages.size(), threads * entries);
    static const QRegularExpression whole(QStringLiteral("^thread \\d entrée \\d+ x{60}$"));
    for (const QString &m : messages)
        ASSERT_TRUE(whole.match(m).hasMatch()) << m.toStdString();
}

} // namespace

namespace {

// The descriptors of this process that hold a file at path.
QStringList descriptorsOf(const QString &path) {
    QStringList found;
    // The links in /proc name resolved paths, so the target must be resolved too before comparing.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == target)
            found << fd.fileName();
    return found;
}

// The log is opened once and stays open between entries; deleted (as the
// main window does when it opens) it is made again at the next entry.
TEST_F(TraceLog, TheLogStaysOpenAndComesBackWhenDeleted) {
    Module1::trace(QStringLiteral("un"));
    const QStringList first = descriptorsOf(Module1::TracePath());
    // A log closed after each entry would show no descriptor here.
    ASSERT_EQ(first.size(), 1);
    for (int i = 0; i < 50; ++i)
        Module1::trace(QStringLiteral("suite %1").arg(i));
    EXPECT_EQ(descriptorsOf(Module1::TracePath()), first);
    // On Linux this removes only the name: the open descriptor still accepts writes, so the next
    // entry must notice the loss.
    ASSERT_TRUE(QFile::remove(Module1::TracePath()));
    Module1::trace(QStringLiteral("après"));
    EXPECT_EQ(CoreTest::traceMessages(), QStringList{QStringLiteral("après")});
}

} // namespace
