/*
 * Checks the one-line summary made from ffmpeg's report on a clip. FfmpegProbeRecord is tested on
 * report text alone, while get_ffmpeg_info is tested on real files, from the path to the finished
 * record. A full record has seven fields joined by asterisks: container with video codec, width,
 * height, both as one size, duration, aspect and audio codec. Where no video can be read, the
 * record is six bare asterisks. The later tests cover special files and titles that imitate
 * ffmpeg's own lines.
 */
#include "core/probe.h"
#include "faketools.h"
#include "framework/folderitem.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using TestSupport::TempHomeTest;

namespace {

// The common start of many reports below, to which each case adds its stream lines. It settles two
// fields: the container is the first name of the list, "mov", and the duration is 00:00:02.00.
const char *const inputMp4 =
    "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/Films/clip.mp4':\n"
    "  Metadata:\n"
    "    major_brand     : isom\n"
    "  Duration: 00:00:02.00, start: 0.000000, bitrate: 454 kb/s\n";

struct ReportCase {
    const char *what;
    QString report;
    const char *expected;
};

TEST(ProbeRecord, FieldsFromFfmpegReports) {
    const QString head = QString::fromLatin1(inputMp4);
    // In the first case the video line gives "mov (h264 (High) (avc1 / 0x31637661))", 1920, 1080,
    // 1920x1080 and 16:9, and the second audio line replaces the first. A missing aspect leaves
    // its field empty, so two asterisks meet and the sound stays seventh. Missing sound drops the
    // last field with its separator, which makes six. Without a duration the record stops after
    // the size, at four fields.
    const ReportCase cases[] = {
        {"two audio streams: the last one counts",
         head + "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1920x1080 [SAR 1:1 DAR 16:9], 287 kb/s, 25 fps (default)\n"
                "    Metadata:\n"
                "      handler_name    : VideoHandler\n"
                "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 70 kb/s (default)\n"
                "  Stream #0:2[0x3](und): Audio: mp3 (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 67 kb/s\n"
                "At least one output file must be specified\n",
         "mov (h264 (High) (avc1 / 0x31637661))*1920*1080*1920x1080*00:00:02.00*16:9*mp3 (mp4a / 0x6134706D)"},
        {"commas inside the pixel format's parentheses",
         QStringLiteral("Input #0, mpeg, from 'i.mpg':\n"
                        "  Duration: 00:00:01.00, start: 0.540000, bitrate: 737 kb/s\n"
                        "  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, bt709, top first), 720x576 [SAR 64:45 DAR 16:9], 25 fps\n"
                        "  Stream #0:1[0x1c0]: Audio: mp2, 48000 Hz, stereo, s16p, 224 kb/s\n"),
         "mpeg (mpeg2video (Main))*720*576*720x576*00:00:01.00*16:9*mp2"},
        {"the container's aspect, unbracketed, overrides the codec's",
         head + "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], SAR 4:3 DAR 16:9, 25 fps\n"
                "  Stream #0:1: Audio: aac (LC), 44100 Hz, mono\n",
         "mov (h264 (High))*320*240*320x240*00:00:02.00*16:9*aac (LC)"},
        {"a size without brackets",
         head + "  Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p, 320x240, SAR 1:1 DAR 4:3, 25 fps\n"
                "  Stream #0:1: Audio: pcm_s16le, 48000 Hz\n",
         "mov (rawvideo (I420 / 0x30323449))*320*240*320x240*00:00:02.00*4:3*pcm_s16le"},
        {"no aspect at all", head + "  Stream #0:0: Video: rawvideo, yuv420p, 320x240, 25 fps\n  Stream #0:1: Audio: pcm_s16le\n",
         "mov (rawvideo)*320*240*320x240*00:00:02.00**pcm_s16le"},
        {"a stream without pixel format has its size earlier",
         head + "  Stream #0:0: Video: prores (apch / 0x68637061), 640x360, 25 fps\n",
         "mov (prores (apch / 0x68637061))*640*360*640x360*00:00:02.00*"},
        {"two video streams: the last one counts",
         head + "  Stream #0:0: Video: h264, yuv420p, 1280x720 [SAR 1:1 DAR 16:9]\n"
                "  Stream #0:1: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600 [SAR 1:1 DAR 1:1], 90k tbr (attached pic)\n"
                "  Stream #0:2: Audio: aac\n",
         "mov (mjpeg (Baseline))*600*600*600x600*00:00:02.00*1:1*aac"},
        {"no sound: six fields",
         head + "  Stream #0:0: Video: h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3]\n", "mov (h264)*320*240*320x240*00:00:02.00*4:3"},
        {"a title that mentions video: is no stream",
         head + "  Stream #0:0: Video: h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3]\n"
                "    Metadata:\n"
                "      title           : Making of, video: part 1, 2\n",
         "mov (h264)*320*240*320x240*00:00:02.00*4:3"},
        {"metadata faking a stream, a duration and a stream line of a program",
         QStringLiteral("Input #0, matroska,webm, from 'clip.mkv':\n"
                        "  Metadata:\n"
                        "    title           : Stream #0:7: Video: fake, 16x16 [SAR 1:1 DAR 1:1]\n"
                        "    Stream #0:8: Video: fake2, 8x8: x\n"
                        "                    : Duration: 99:00:00.00, start: 0\n"
                        "  Duration: 00:00:02.00, start: 0.000000, bitrate: 454 kb/s\n"
                        "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 640x480 [SAR 1:1 DAR 4:3], 25 fps\n"
                        "    Metadata:\n"
                        "      title           : Stream #0:7: Video: fake, 16x16 [SAR 1:1 DAR 1:1]\n"
                        "      Stream #0:9: Audio: fake    : x\n"
                        "  Stream #0:1: Audio: aac (LC), 48000 Hz, stereo\n"
                        "    Metadata:\n"
                        "      title           : Stream #0:7: Video: fake, 16x16 [SAR 1:1 DAR 1:1]\n"
                        "  Chapters:\n"
                        "    Chapter #0:0: start 0.000000, end 1.000000\n"
                        "      Metadata:\n"
                        "        title           : Stream #0:7: Audio: fake\n"),
         "matroska (h264 (High))*640*480*640x480*00:00:02.00*4:3*aac (LC)"},
        {"a file name holding line ends",
         QStringLiteral("Input #0, mov,mp4, from 'a\n  Stream #0:0: Video: fake, 16x16\n  Duration: 09:00:00.00\nb.mp4':\n"
                        "  Duration: 00:00:02.00, start: 0.000000, bitrate: 454 kb/s\n"
                        "  Stream #0:0: Video: h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3]\n"),
         "mov (h264)*320*240*320x240*00:00:02.00*4:3"},
        {"Windows and old Mac line ends read the same",
         QString(head + "  Stream #0:0: Video: h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3]\n  Stream #0:1: Audio: aac\n")
             .replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
         "mov (h264)*320*240*320x240*00:00:02.00*4:3*aac"},
        {"carriage returns only",
         QString(head + "  Stream #0:0: Video: h264, yuv420p, 320x240 [SAR 1:1 DAR 4:3]\n").replace(QLatin1Char('\n'), QLatin1Char('\r')),
         "mov (h264)*320*240*320x240*00:00:02.00*4:3"},
        {"no duration line: the size fields only",
         QStringLiteral("Input #0, avi, from 'x.avi':\n  Stream #0:0: Video: mpeg4, yuv420p, 320x240 [SAR 1:1 DAR 4:3]\n"),
         "avi (mpeg4)*320*240*320x240"},
        {"audio only", head + "  Stream #0:0: Audio: aac (LC), 44100 Hz\n", "******"},
        {"an error message", QStringLiteral("/Films/x.mov: Invalid data found when processing input\n"), "******"},
        {"nothing", QString(), "******"},
    };
    // EXPECT lets the remaining cases run after a mismatch, and c.what tells which report failed.
    for (const ReportCase &c : cases)
        EXPECT_EQ(Module1::FfmpegProbeRecord(c.report), QString::fromLatin1(c.expected)) << c.what;
}

// Each test gets its own temporary home from the base class. The tests placed after the unnamed
// namespace can still use this class, since they belong to the same translation unit.
class FfmpegInfo : public TempHomeTest {};

TEST_F(FfmpegInfo, RealClipsIncludingAHostileName) {
    // Two audio streams go in, yet the record must hold seven fields and not eight, because one
    // audio stream is reported.
    TestSupport::ClipSpec mp4;
    mp4.audioStreams = 2;
    const QString withSound = TestSupport::makeClip(mp4);
    TestSupport::ClipSpec mpg;
    mpg.container = QStringLiteral("mpg");
    mpg.interlaced = true;
    mpg.duration = 1.0;
    const QString interlaced = TestSupport::makeClip(mpg);
    // No sound and an unusual size: this clip exercises the six-field record and an aspect other
    // than 4:3.
    TestSupport::ClipSpec silent;
    silent.container = QStringLiteral("mkv");
    silent.audioStreams = 0;
    silent.duration = 1.0;
    silent.width = 176;
    silent.height = 144;
    const QString mute = TestSupport::makeClip(silent);
    // Later steps copy and probe these clips, so the test stops here if one of them could not be
    // made.
    ASSERT_FALSE(withSound.isEmpty() || interlaced.isEmpty() || mute.isEmpty());

    // The folder name has an apostrophe and accented letters of its own, so quoting is tested on
    // the whole path and not just on the file name.
    const QString folder = home().path(QStringLiteral("Films d'été"));
    const QString hostile = TestSupport::copyClipTo(withSound, folder + QStringLiteral("/a\"$(touch pwned)`b'.mov"));
    // The same pictures shown at 16:9 by the container.
    const QString wide = folder + QStringLiteral("/large.mkv");
    // Starting from -1 means the check for 0 passes only if Run has really stored an exit code.
    int code = -1;
    // "-c copy" keeps the encoded 320x240 pictures as they are, and "-aspect" changes the shape
    // declared for display. The probe of this file must therefore answer 16:9 where the source
    // clip answers 4:3.
    Framework::Shell::Run(QStringLiteral("ffmpeg -nostdin -loglevel error -y -i ") + Framework::QuoteForShell(withSound) +
                              QStringLiteral(" -c copy -aspect 16:9 ") + Framework::QuoteForShell(wide),
                          &code);
    ASSERT_EQ(code, 0);

    auto fields = [](const QString &path) {
        return Module1::get_ffmpeg_info(Framework::ShellPath(path), QStringLiteral("Format")).split(QLatin1Char('*'));
    };
    QStringList f = fields(hostile);
    // The size check protects the indexing that follows but proves little alone: six bare
    // asterisks also split into seven strings, all empty. The checks on the contents show that the
    // clip was really read.
    ASSERT_EQ(f.size(), 7) << f.join(QLatin1Char('*')).toStdString();
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("mov (h264 ("))) << f[0].toStdString();
    EXPECT_EQ(f.mid(1, 3), (QStringList{QStringLiteral("320"), QStringLiteral("240"), QStringLiteral("320x240")}));
    // Only the start is compared, which leaves the last digit of the duration free to vary with
    // the encoding.
    EXPECT_TRUE(f[4].startsWith(QStringLiteral("00:00:02.0"))) << f[4].toStdString();
    EXPECT_EQ(f[5], QStringLiteral("4:3"));
    EXPECT_TRUE(f[6].startsWith(QStringLiteral("aac"))) << f[6].toStdString();
    EXPECT_TRUE(CoreTest::pwnedFiles({folder}).isEmpty());

    f = fields(interlaced);
    ASSERT_EQ(f.size(), 7) << f.join(QLatin1Char('*')).toStdString();
    EXPECT_EQ(f[0], QStringLiteral("mpeg (mpeg2video (Main))"));
    EXPECT_EQ(f[3], QStringLiteral("320x240"));
    EXPECT_EQ(f[6], QStringLiteral("mp2"));

    f = fields(mute);
    // Six fields, since a silent clip has no audio field at all, not even an empty one.
    ASSERT_EQ(f.size(), 6) << f.join(QLatin1Char('*')).toStdString();
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("matroska (h264"))) << f[0].toStdString();
    EXPECT_EQ(f[3], QStringLiteral("176x144"));
    // 176 by 144 with square pixels reduces by 16 to 11:9.
    EXPECT_EQ(f[5], QStringLiteral("11:9"));

    f = fields(wide);
    ASSERT_EQ(f.size(), 7);
    EXPECT_EQ(f[5], QStringLiteral("16:9"));

    // The extension promises a film but the content is plain text. ffmpeg finds no stream in it,
    // so the blank record comes back, as it does for the missing path below.
    const QString text = TestSupport::writeFile(folder + QStringLiteral("/notes.mov"), "pas une vidéo\n");
    EXPECT_EQ(Module1::get_ffmpeg_info(Framework::ShellPath(text)), QStringLiteral("******"));
    EXPECT_EQ(Module1::get_ffmpeg_info(QStringLiteral("/nulle/part/clip.mov")), QStringLiteral("******"));
    EXPECT_TRUE(CoreTest::pwnedFiles({folder}).isEmpty());
}

} // namespace

// What is neither a file nor a folder is refused before any command runs:
// ffmpeg would wait for ever on a FIFO, deaf to SIGTERM.
TEST_F(FfmpegInfo, AFifoASocketAndADeviceAreRefusedAtOnce) {
    const QString fifo = home().path(QStringLiteral("tube.mov"));
    // Mode 0600 allows the owner to read and write, so permissions are not what makes the probe
    // refuse it.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString socketPath = home().path(QStringLiteral("prise.mov"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray local = socketPath.toLocal8Bit();
    // sun_path is a fixed array. A length strictly below its size leaves room for the ending zero,
    // which is already there because address was zero-initialized.
    ASSERT_LT(size_t(local.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
    // Binding is what creates the socket's entry in the file system; nothing needs to listen on
    // it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Both devices can be opened and read, /dev/zero without end, so being readable must not be
    // enough to pass.
    for (const QString &path : {fifo, socketPath, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        // The timer starts afresh for each path and covers both calls, so one slow path cannot
        // hide behind the others.
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(Framework::GetFolderItem(Framework::ShellPath(path)), QString()) << path.toStdString();
        EXPECT_EQ(Module1::get_ffmpeg_info(Framework::ShellPath(path)), QStringLiteral("******")) << path.toStdString();
        EXPECT_LT(t.elapsed(), 1000) << path.toStdString();
    }
    ::close(fd);
    // Files, folders and names still to be made pass.
    EXPECT_EQ(Framework::GetFolderItem(Framework::ShellPath(home().home())), home().home());
    // The file does not exist yet. Output paths are resolved before the file is made, so a missing
    // name must not be refused like a FIFO.
    EXPECT_FALSE(Framework::GetFolderItem(Framework::ShellPath(home().path(QStringLiteral("nouveau.mp4")))).isEmpty());
}

// A real clip whose titles mimic a stream line: the summary is the clip's own.
TEST_F(FfmpegInfo, TitlesCannotFakeTheStreams) {
    TestSupport::ClipSpec spec;
    // The real size and its 4:3 shape differ from the 16x16 and 1:1 of the fake line, so a value
    // taken from a title would show in the checks.
    spec.width = 640;
    spec.height = 480;
    spec.duration = 1.0;
    spec.container = QStringLiteral("mkv");
    spec.name = QStringLiteral("titres");
    const QString fake = QStringLiteral("Stream #0:7: Video: fake, 16x16 [SAR 1:1 DAR 1:1], 25 fps");
    // The fake line is set as the title of the container, of the video stream and of the audio
    // stream. The last one puts a line end before it, so that the fake text begins a line of its
    // own within the title.
    spec.extraOutputOptions = {QStringLiteral("-metadata"), QStringLiteral("title=") + fake,
                               QStringLiteral("-metadata:s:v:0"), QStringLiteral("title=") + fake,
                               QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=x\n") + fake};
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    const QStringList f = Module1::get_ffmpeg_info(Framework::ShellPath(clip)).split(QLatin1Char('*'));
    ASSERT_EQ(f.size(), 7) << f.join(QLatin1Char('*')).toStdString();
    // Width, height and joined size are compared together, since a fake line accepted by the
    // parser would change all three.
    EXPECT_EQ(f.mid(1, 3), (QStringList{QStringLiteral("640"), QStringLiteral("480"), QStringLiteral("640x480")}));
    EXPECT_EQ(f[5], QStringLiteral("4:3"));
}

