// Files that try to make the movie layer reach beyond them (a playlist that
// names a web address, a list that names another file) or eat the machine's
// memory with pictures bigger than any camera makes.

#include "eventloop.h"
#include "knownclips.h"
#include "ffmpegframes.h"
#include "qtkit/movie.h"
#include "support/hostile.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace QtKitTest;
using QtKit::Movie;

namespace {

class HostileFiles : public TestSupport::TempHomeTest {
protected:
    // Opens a movie on a thread of its own while this one serves the event
    // loop (a local listener, a watched pipe) and calls watch() as it goes.
    QString openAside(const QString &path, const std::function<void()> &watch = {}) {
        std::atomic<bool> done{false};
        QString error;
        bool valid = true;
        std::thread opener([&] {
            Movie movie(path);
            valid = movie.isValid();
            error = movie.errorString();
            done = true;
        });
        waitFor([&] {
            if (watch)
                watch();
            return done.load();
        }, 20000);
        EXPECT_TRUE(done.load()) << "the movie never opened";
        if (!done) {
            opener.detach(); // blocked on what it should never have touched
            return QString();
        }
        opener.join();
        EXPECT_FALSE(valid) << path.toStdString();
        return error;
    }
};

} // namespace

// A few bytes of text named like a video: an HLS playlist pointing at a web
// server (here a listener of ours), a DASH manifest, an SDP description.
TEST_F(HostileFiles, APlaylistInDisguiseFetchesNothing) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++connections;
            s->close(); // answer nothing, so a client gives up at once
        }
    });
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + url + "/segment.ts\n#EXT-X-ENDLIST\n"},
        {"master.mov", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1000\n" + url + "/variant.m3u8\n"},
        {"manifest.mp4",
         "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT2S\"><Period><AdaptationSet><Representation id=\"1\" bandwidth=\"1000\">"
         "<BaseURL>" + url + "/video.mp4</BaseURL></Representation></AdaptationSet></Period></MPD>\n"},
        {"session.mkv", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=video " +
                            QByteArray::number(server.serverPort()) + " RTP/AVP 96\na=rtpmap:96 H264/90000\n"},
    };
    for (const auto &c : cases) {
        const QString path = TestSupport::writeFile(home().path(QString::fromLatin1(c.name)), c.content);
        const QString error = openAside(path);
        // A manifest may not even be recognised; a recognised one is refused by its kind.
        if (!error.contains(QStringLiteral("non reconnu"))) {
            EXPECT_TRUE(error.contains(QStringLiteral("renvoie"))) << c.name << ": " << error.toStdString();
        }
    }
    runFor(50);
    EXPECT_EQ(connections, 0);
}

// A concat list named like a video that names a file beside it: that file is
// a named pipe, so any attempt to open it shows (and would block the open).
TEST_F(HostileFiles, AListInDisguiseOpensNoOtherFile) {
    const QString pipe = home().path(QStringLiteral("films/secret.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString list = TestSupport::writeFile(home().path(QStringLiteral("films/list.mp4")),
                                                "ffconcat version 1.0\nfile 'secret.mp4'\nfile 'secret.mp4'\n");
    bool opened = false;
    const QString error = openAside(list, [&] {
        // Opening the writing end succeeds only while someone reads the pipe.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            opened = true;
            ::close(fd); // the reader sees the end at once
        }
    });
    EXPECT_FALSE(opened) << "the movie layer opened the file the list names";
    EXPECT_TRUE(error.contains(QStringLiteral("renvoie"))) << error.toStdString();
}

// ---------------------------------------------------------------------------
// Huge pictures

namespace {

struct ChildReport {
    bool ran = false;
    bool valid = false;
    QSize poster;
    double peakMb = 0;
    QString error;
};

// Opens the file in a process of its own (this test program, running the
// child test below), so that its peak memory is the movie layer's alone.
ChildReport openInChild(const QString &path) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTRELO_HUGE_CLIP"), path);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=HugeFramesChild.DISABLED_OpensAndTakesASmallPoster")});
    ChildReport r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression line(
        QStringLiteral(R"(^REPORT valid=(\d) poster=(\d+)x(\d+) peak_kb=(\d+) error=(.*)$)"),
        QRegularExpression::MultilineOption);
    const auto m = line.match(out);
    if (!m.hasMatch())
        return r;
    r.ran = true;
    r.valid = m.captured(1) == QLatin1String("1");
    r.poster = QSize(m.captured(2).toInt(), m.captured(3).toInt());
    r.peakMb = m.captured(4).toDouble() / 1024;
    r.error = m.captured(5);
    return r;
}

} // namespace

TEST(HugeFramesChild, DISABLED_OpensAndTakesASmallPoster) {
    Movie movie(qEnvironmentVariable("VANTRELO_HUGE_CLIP"));
    const QImage poster = movie.isValid() ? movie.posterFrame(QSize(320, 180)) : QImage();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("REPORT valid=%d poster=%dx%d peak_kb=%ld error=%s\n", movie.isValid() ? 1 : 0, poster.width(),
                poster.height(), usage.ru_maxrss, movie.errorString().toUtf8().constData());
}

TEST_F(HostileFiles, HugePicturesAreRefusedOrShownSmallWithinAMemoryCeiling) {
    auto solid = [](const char *name, int w, int h) {
        TestSupport::ClipSpec spec;
        spec.name = QLatin1String(name);
        spec.width = w;
        spec.height = h;
        spec.duration = 0.12;
        spec.audioStreams = 0;
        spec.extraOutputOptions = {QStringLiteral("-g"), QStringLiteral("1")};
        return spec;
    };
    const QString png = TestSupport::writeFile(home().path(QStringLiteral("huge.png")), TestSupport::hugePng());
    const QString wide = TestSupport::makeClip(solid("huge-wide", 9000, 256));
    const QString eightK = TestSupport::makeClip(solid("huge-8k", 7680, 4320));
    ASSERT_FALSE(wide.isEmpty());
    ASSERT_FALSE(eightK.isEmpty());

    const struct {
        const char *what;
        QString path;
        const char *size; // in the reason; empty when the movie is valid
    } cases[] = {
        {"PNG of 16000 x 16000", png, "16000 × 16000"},
        {"H.264 9000 pixels wide", wide, "9000 × 256"},
        {"8K H.264", eightK, ""},
    };
    for (const auto &c : cases) {
        const ChildReport r = openInChild(c.path);
        ASSERT_TRUE(r.ran) << c.what;
        EXPECT_LT(r.peakMb, 400) << c.what;
        if (*c.size) {
            EXPECT_FALSE(r.valid) << c.what;
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.size)) && r.error.contains(QStringLiteral("8192")))
                << c.what << ": " << r.error.toStdString();
        } else {
            EXPECT_TRUE(r.valid) << c.what << ": " << r.error.toStdString();
            EXPECT_EQ(r.poster, QSize(320, 180)) << c.what;
        }
    }
}
