// The adapter as the guard of every ffmpeg run: a full disk is a failure even
// where ffmpeg says otherwise, a stop still ends the output cleanly, inputs
// read local media only, and the older command forms that used to confuse it.

#include "codecs_report.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "fulldisk.h"
#include "legacy_rewrite.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

QString adapter() { return Framework::ShellPath(TestSupport::binDir() + QStringLiteral("/ffmpeg")); }

QString smallClip() {
    TestSupport::ClipSpec spec;
    spec.duration = 2.0;
    spec.width = 160;
    spec.height = 120;
    spec.name = QStringLiteral("guard");
    return TestSupport::makeClip(spec);
}

int runLine(const QString &line, QString *output) {
    int code = -1;
    *output = Framework::Shell::Run(line, &code);
    return code;
}

TEST(AdapterArguments, EveryInputReadsLocalMediaOnly) {
    const std::string local(LegacyFfmpeg::kLocalProtocols);
    struct Case {
        Args in, out;
    } cases[] = {
        {{"-y", "-i", "a.mp4", "b.mkv"},
         {"-y", "-format_whitelist", "mov,avi", "-protocol_whitelist", local, "-i", "a.mp4", "b.mkv"}},
        // A format the caller chose is its own: only the protocols are limited.
        {{"-f", "image2", "-i", "t%03d.jpg", "-i", "-", "o.mov"},
         {"-f", "image2", "-protocol_whitelist", local, "-i", "t%03d.jpg", "-format_whitelist", "mov,avi",
          "-protocol_whitelist", local, "-i", "-", "o.mov"}},
        {{"-protocol_whitelist", "file", "-i", "a.mp4", "o.mp4"},
         {"-protocol_whitelist", "file", "-format_whitelist", "mov,avi", "-i", "a.mp4", "o.mp4"}},
        {{"-version"}, {"-version"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LegacyFfmpeg::guardInputs(c.in, "mov,avi"), c.out) << c.in[1];
    EXPECT_TRUE(LegacyFfmpeg::hasProbedInput({"-i", "a.mp4", "o.mp4"}));
    EXPECT_FALSE(LegacyFfmpeg::hasProbedInput({"-f", "lavfi", "-i", "testsrc", "o.mp4"}));
    // Without a demuxer list, the protocols are still limited.
    EXPECT_EQ(LegacyFfmpeg::guardInputs({"-i", "a.mp4", "o.mp4"}, ""),
              (Args{"-protocol_whitelist", local, "-i", "a.mp4", "o.mp4"}));
}

TEST(AdapterArguments, DemuxersThatOpenOtherFilesAreLeftOut) {
    const std::string listing = "File formats:\n"
                                " D. = Demuxing supported\n"
                                " --\n"
                                " D  concat          Virtual concatenation script\n"
                                " D  dash            Dynamic Adaptive Streaming over HTTP\n"
                                " D  hls             Apple HTTP Live Streaming\n"
                                " D  imf             IMF (Interoperable Master Format)\n"
                                " D  matroska,webm   Matroska / WebM\n"
                                " D  mov,mp4,m4a,3gp,3g2,mj2 QuickTime / MOV\n"
                                " D  mpegts          MPEG-TS (MPEG-2 Transport Stream)\n";
    EXPECT_EQ(LegacyFfmpeg::localDemuxers(listing), "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,mpegts");
}

TEST(AdapterArguments, DoubleDashAndMissingValues) {
    // "--" makes the next word an output, even one named with a dash: it gets
    // the older forms' treatment and keeps its "--".
    const LegacyFfmpeg::Rewrite r = LegacyFfmpeg::rewrite({"-i", "in.mp4", "-sameq", "-vcodec", "mpeg4", "--", "-out.avi"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.args, (Args{"-i", "in.mp4", "-q:v", "1", "-vcodec", "mpeg4", "--", "-out.avi"}));
    EXPECT_EQ(LegacyFfmpeg::guardInputs({"-i", "a.mp4", "--", "-b.mkv"}, ""),
              (Args{"-protocol_whitelist", std::string(LegacyFfmpeg::kLocalProtocols), "-i", "a.mp4", "--", "-b.mkv"}));

    for (const Args &args : {Args{"-i", "in.mp4", "out.mp4", "-croptop"}, Args{"-i"}, Args{"-i", "in.mp4", "-vcodec"}}) {
        const LegacyFfmpeg::Rewrite missing = LegacyFfmpeg::rewrite(args);
        EXPECT_NE(missing.error.find("-" + args.back().substr(1) + " attend une valeur"), std::string::npos) << missing.error;
    }
}

class AdapterGuard : public TestSupport::TempHomeTest {};

// ffmpeg 5.1 says "Error writing trailer" and ends with 0 when the disk fills:
// through the adapter the run fails, with a French line.
TEST_F(AdapterGuard, AFullDiskFailsTheRun) {
    const QString clip = smallClip();
    ASSERT_FALSE(clip.isEmpty());
    const QString folder = home().path(QStringLiteral("plein/"));
    QDir().mkpath(folder);
    const QString line = adapter() + QStringLiteral(" -y -i ") + Framework::QuoteForShell(clip) +
                         QStringLiteral(" -c:v mpeg4 -b:v 4M -an ") + Framework::QuoteForShell(folder + QStringLiteral("sortie.mp4"));
    const ToolTest::FullDiskRun run = ToolTest::runOnFullDisk(folder, 64 * 1024, line);
    EXPECT_NE(run.code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("adaptateur ffmpeg : la sortie n'a pas pu être écrite"))) << run.output.toStdString();
    // ffmpeg's own lines still come through.
    EXPECT_TRUE(run.output.contains(QStringLiteral("Error"))) << run.output.toStdString();

    // With room enough, the same command succeeds.
    const ToolTest::FullDiskRun roomy = ToolTest::runOnFullDisk(folder, 8 * 1024 * 1024, line);
    EXPECT_EQ(roomy.code, 0) << roomy.output.toStdString();
}

// The run console stops a run by SIGINT to its process group: ffmpeg, now the
// adapter's child, still ends its output properly.
TEST_F(AdapterGuard, AStopStillEndsTheOutputCleanly) {
    const QString out = home().path(QStringLiteral("arret.mp4"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    // The adapter itself leads the group, so its end is the end of ffmpeg's work.
    p.start(TestSupport::binDir() + QStringLiteral("/ffmpeg"),
            QStringList{QStringLiteral("-y"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                        QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25"), QStringLiteral("-t"),
                        QStringLiteral("30"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), out});
    ASSERT_TRUE(p.waitForStarted());
    // Stopped once a second is encoded (a loaded machine may take a while to start it);
    // an MP4 is only readable when ffmpeg could end it properly.
    QByteArray progress;
    for (int i = 0; i < 300 && !progress.contains("time=00:00:01"); ++i) {
        p.waitForReadyRead(50);
        progress += p.readAll();
    }
    ASSERT_TRUE(progress.contains("time=00:00:01")) << progress.toStdString();
    ::kill(-static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(15000));
    const TestSupport::ProbeInfo info = TestSupport::probe(out);
    ASSERT_TRUE(info.ok) << (progress + p.readAll()).toStdString();
    EXPECT_GT(info.duration, 0.3);
    EXPECT_LT(info.duration, 10);
}

// What ffmpeg writes on its standard output reaches the caller untouched.
TEST_F(AdapterGuard, StandardOutputPassesThrough) {
    const QString clip = smallClip();
    QProcess p;
    p.start(TestSupport::binDir() + QStringLiteral("/ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip, QStringLiteral("-map"),
             QStringLiteral("0:v"), QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(out.count("\n0,"), 50) << out.left(400).toStdString();
}

// A "video" that is a playlist or a list of files: neither the -i probe nor a
// conversion may fetch an address or read the files it names.
TEST_F(AdapterGuard, DisguisedPlaylistsAndListsReadNothing) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(listener.serverPort()) + "/segment.ts";
    const QString folder = home().path(QStringLiteral("films/"));
    TestSupport::copyClipTo(smallClip(), folder + QStringLiteral("voisin.mp4"));
    TestSupport::copyClipTo(smallClip(), folder + QStringLiteral("voisin.ts"));
    const QByteArray disguises[] = {
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + url + "\n#EXT-X-ENDLIST\n",
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nvoisin.ts\n#EXT-X-ENDLIST\n",
        "ffconcat version 1.0\nfile voisin.mp4\n",
    };
    int n = 0;
    for (const QByteArray &content : disguises) {
        const QString fake = TestSupport::writeFile(folder + QStringLiteral("faux%1.mp4").arg(++n), content);
        QString log;
        runLine(adapter() + QStringLiteral(" -i ") + Framework::QuoteForShell(fake), &log);
        EXPECT_FALSE(log.contains(QStringLiteral("Stream #"))) << log.toStdString();
        const QString out = folder + QStringLiteral("sortie%1.mkv").arg(n);
        EXPECT_NE(runLine(adapter() + QStringLiteral(" -y -i ") + Framework::QuoteForShell(fake) +
                              QStringLiteral(" -c copy ") + Framework::QuoteForShell(out),
                          &log),
                  0)
            << log.toStdString();
        EXPECT_FALSE(QFileInfo(out).size() > 0) << content.toStdString();
    }
    EXPECT_FALSE(listener.waitForNewConnection(200));
    EXPECT_FALSE(listener.hasPendingConnections());

    // A real clip still opens.
    QString log;
    runLine(adapter() + QStringLiteral(" -i ") + Framework::QuoteForShell(folder + QStringLiteral("voisin.mp4")), &log);
    EXPECT_TRUE(log.contains(QStringLiteral("Stream #0:0"))) << log.toStdString();
}

// Copies of the adapter in several PATH folders never start one another: the
// run reaches the real ffmpeg at once.
TEST_F(AdapterGuard, CopiesOnPathNeverStartOneAnother) {
    QString path;
    for (int i = 1; i <= 3; ++i) {
        const QString dir = home().path(QStringLiteral("copie%1/").arg(i));
        QDir().mkpath(dir);
        ASSERT_TRUE(QFile::copy(TestSupport::binDir() + QStringLiteral("/ffmpeg"), dir + QStringLiteral("ffmpeg")));
        path += dir + QLatin1Char(':');
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VANTRELO_FFMPEG"));
    env.remove(QStringLiteral("VANTRELO_FFMPEG_ADAPTER"));
    env.insert(QStringLiteral("PATH"), path + QStringLiteral("/usr/bin:/bin"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(home().path(QStringLiteral("copie2/ffmpeg")), {QStringLiteral("-version")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAll().startsWith("ffmpeg version"));
}

} // namespace
