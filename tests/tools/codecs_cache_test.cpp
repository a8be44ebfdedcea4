// The adapter's -codecs report kept in the user's cache folder: built once
// per real ffmpeg, then read back without running ffmpeg, rebuilt whenever it
// no longer fits, and never a reason for the report to fail.

#include "codecs_cache.h"
#include "codecs_report.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs the adapter as a separate process against a fake ffmpeg, a shell script that prints these
// listings and logs its runs. The tests compare the adapter's output with a report built
// in-process from the same listings, and the length of the log shows whether the cache was used or
// ffmpeg was asked again. Cache and log live in the test's temporary home, so counts add up within
// a test. The last test calls the cache's read and write functions directly.
const QByteArray kEncoders = "Encoders:\n"
                             " V..... = Video\n"
                             " ------\n"
                             " V....D mpeg4                MPEG-4 part 2\n"
                             " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC\n"
                             " A....D aac                  AAC (Advanced Audio Coding)\n";
// Differs from the encoders on purpose: h264 is only here and libx264 only there, while mpeg4 and
// aac are in both.
const QByteArray kDecoders = "Decoders:\n"
                             " V..... = Video\n"
                             " ------\n"
                             " VFS..D h264                 H.264 / AVC / MPEG-4 AVC\n"
                             " V....D mpeg4                MPEG-4 part 2\n"
                             " A....D aac                  AAC (Advanced Audio Coding)\n";

class CodecsCache : public TestSupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Each run of the script adds two lines here, such as "start -encoders" and "end
        // -encoders", so one build of the report, which asks for both listings, adds four.
        m_runs = home().path(QStringLiteral("runs.log"));
        TestSupport::writeFile(home().path(QStringLiteral("listings/encoders")), kEncoders);
        TestSupport::writeFile(home().path(QStringLiteral("listings/decoders")), kDecoders);
        // Counts its runs, each one's start and end, and prints the listing asked for.
        m_fake = TestSupport::writeFile(
            home().path(QStringLiteral("fake/ffmpeg")),
            "#!/bin/sh\n"
            "echo \"start $2\" >> '" + m_runs.toUtf8() + "'\n"
            "sleep 0.2\n"
            "case \"$2\" in\n"
            "  -encoders) cat '" + home().path(QStringLiteral("listings/encoders")).toUtf8() + "' ;;\n"
            "  -decoders) cat '" + home().path(QStringLiteral("listings/decoders")).toUtf8() + "' ;;\n"
            "esac\n"
            "echo \"end $2\" >> '" + m_runs.toUtf8() + "'\n");
        // The adapter has to start the script as a program, so the owner's execute bit is added to
        // the permissions it already has.
        QFile::setPermissions(m_fake, QFile::permissions(m_fake) | QFileDevice::ExeOwner);
    }

    // Runs "ffmpeg -codecs" through the adapter; its standard output.
    QByteArray codecs(int *code = nullptr, const QString &cacheHome = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTRELO_FFMPEG"), m_fake);
        // A value inherited from the caller's environment must not reach the adapter under test.
        env.remove(QStringLiteral("VANTRELO_FFMPEG_ADAPTER"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome.isEmpty() ? home().cache() : cacheHome);
        p.setProcessEnvironment(env);
        p.start(TestSupport::binDir() + QStringLiteral("/ffmpeg"), {QStringLiteral("-codecs")});
        EXPECT_TRUE(p.waitForFinished(30000));
        if (code)
            *code = p.exitCode();
        // Expects success in every call, so a test of a failing listing has to start its own
        // process.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    // Gives an empty list when the log can't be opened, as before the first run. Skipping empty
    // parts drops the piece after the final newline, so the size is the exact number of log lines.
    QStringList runs() const {
        QFile f(m_runs);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // A path comes back only when the folder holds exactly one file; none and several both give an
    // empty string.
    QString cacheFile() {
        const QStringList files = QDir(home().cache() + QStringLiteral("/Vantrelo")).entryList(QDir::Files);
        return files.size() == 1 ? home().cache() + QStringLiteral("/Vantrelo/") + files.first() : QString();
    }
    // Built from the constants, not from the listing files, so it no longer fits once a test has
    // changed a listing.
    QByteArray fresh() const {
        return QByteArray::fromStdString(LegacyFfmpeg::codecsReport(kEncoders.toStdString(), kDecoders.toStdString()));
    }

    QString m_runs, m_fake;
};

TEST_F(CodecsCache, BuiltOnceWithBothListingsAtOnceThenReadWithoutRunningFfmpeg) {
    const QByteArray first = codecs();
    EXPECT_EQ(first, fresh());
    // Both listings started before either ended.
    const QStringList built = runs();
    // Two listings with a start and an end line each.
    ASSERT_EQ(built.size(), 4) << built.join(QLatin1Char('|')).toStdString();
    // The script's sleep holds the first listing open while the second starts. Run one after the
    // other, they would log start, end, start, end and fail here.
    EXPECT_TRUE(built[0].startsWith(QStringLiteral("start")) && built[1].startsWith(QStringLiteral("start")))
        << built.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(cacheFile().isEmpty());
    EXPECT_EQ(QFileInfo(cacheFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);

    EXPECT_EQ(codecs(), first);
    // Still four lines, so the second report came from the cache.
    EXPECT_EQ(runs().size(), 4);
    // No temporary file left beside it.
    EXPECT_EQ(QDir(home().cache() + QStringLiteral("/Vantrelo")).entryList(QDir::Files).size(), 1);
}

TEST_F(CodecsCache, ANewerRealFfmpegIsListedAgain) {
    codecs();
    // The same ffmpeg touched, then one that lists one encoder more.
    QFile f(m_fake);
    // ReadWrite leaves the script's content in place; only its modification time is to change.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Set ahead of the clock so that it surely differs from the time the script was written
    // moments ago.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(codecs(), fresh());
    // The four lines of the first build and four of the rebuild, though the listings are the same:
    // the new time alone is enough.
    EXPECT_EQ(runs().size(), 8);

    TestSupport::writeFile(home().path(QStringLiteral("listings/encoders")),
                           kEncoders + " V....D mjpeg                MJPEG (Motion JPEG)\n");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Ten seconds, as five would come close to the time set above; the script must look changed
    // once more.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    f.close();
    // mjpeg was added to the encoders alone, hence a row with E and no D.
    EXPECT_TRUE(codecs().contains("\n  EV    mjpeg "));
    EXPECT_EQ(runs().size(), 12);
}

TEST_F(CodecsCache, ADamagedOrTruncatedFileIsRebuiltAndTheReportStaysWhole) {
    codecs();
    const QString file = cacheFile();
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    QByteArray flipped = good;
    // Changes one bit and keeps the size, so comparing lengths would not notice this damage.
    flipped[flipped.size() - 10] = flipped[flipped.size() - 10] ^ 0x20;
    const QByteArray damages[] = {flipped, good.left(good.size() - 7), good.left(20), QByteArray(), good + "x",
                                  QByteArray("garbage\n")};
    // Counts runs of ffmpeg, not log lines: two for the first build and two more per damaged file.
    // After the first damage that is 4 runs and 8 lines, after the sixth 14 runs and 28 lines.
    int expectedRuns = 2;
    for (const QByteArray &damaged : damages) {
        TestSupport::writeFile(file, damaged);
        EXPECT_EQ(codecs(), fresh()) << damaged.size();
        expectedRuns += 2;
        EXPECT_EQ(runs().size(), expectedRuns * 2) << damaged.size();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The rebuilt file must equal the first byte for byte, so nothing that varies from build
        // to build may be stored in it.
        EXPECT_EQ(f.readAll(), good);
        f.close();
    }
}

TEST_F(CodecsCache, AnUnwritableCacheFolderStillGivesTheReport) {
    // A file where the folder should be: no folder can be made, whoever runs the test.
    const QString blocked = TestSupport::writeFile(home().path(QStringLiteral("not-a-folder")), "x");
    for (int i = 0; i < 2; ++i) {
        int code = -1;
        EXPECT_EQ(codecs(&code, blocked + QStringLiteral("/cache")), fresh());
        EXPECT_EQ(code, 0);
    }
    // Nothing could be kept, so both rounds ask for both listings: 2 rounds, 2 runs, 2 lines each.
    EXPECT_EQ(runs().size(), 8);
}

// A failed listing is reported, and nothing is kept that would hide the next try.
TEST_F(CodecsCache, AFailedListingIsNotKept) {
    QFile::remove(home().path(QStringLiteral("listings/decoders")));
    // Fails for the decoders only, so the adapter holds one good listing and must still refuse to
    // report.
    TestSupport::writeFile(m_fake, "#!/bin/sh\n[ \"$2\" = -decoders ] && exit 1\ncat '" +
                                       home().path(QStringLiteral("listings/encoders")).toUtf8() + "'\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTRELO_FFMPEG"), m_fake);
    p.setProcessEnvironment(env);
    p.start(TestSupport::binDir() + QStringLiteral("/ffmpeg"), {QStringLiteral("-codecs")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    // Not even the half that could be listed may appear on standard output.
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(cacheFile().isEmpty());
}

TEST(CodecsCacheFile, AnotherKeyIsNotRead) {
    TestSupport::TempHome home;
    const std::string file = home.path(QStringLiteral("c/report")).toStdString();
    ASSERT_TRUE(LegacyFfmpeg::writeCachedReport(file, "key one\n", "report\n"));
    EXPECT_EQ(LegacyFfmpeg::readCachedReport(file, "key one\n"), std::optional<std::string>("report\n"));
    // Same file, other key: the reader gives no value instead of a report that belongs to
    // something else.
    EXPECT_FALSE(LegacyFfmpeg::readCachedReport(file, "key two\n").has_value());
    EXPECT_FALSE(LegacyFfmpeg::readCachedReport(file + "-missing", "key one\n").has_value());
    // An empty key is refused when writing.
    EXPECT_FALSE(LegacyFfmpeg::writeCachedReport(file, "", "report\n"));
}

} // namespace
