// What the "Quicktime" tab's recompression does to the pictures, driven
// through its button on generated clips and read back as ffmpeg decodes
// them: their colours through every codec, their shape inside a chosen size,
// turned phone clips, DV's pixels, and a stop in the middle of a slow codec.

#include "app/wprogres.h"
#include "medialist/filelistmodel.h"
#include "qtkit/codeclist.h"
#include "qtkit/framereader.h"
#include "qtkit/moviewriter.h"
#include "support/batchrig.h"
#include "support/clips.h"
#include "support/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using TestSupport::ClipSpec;
using TestSupport::probe;

namespace {

// The first picture of a file as ffmpeg decodes it to RGB, at its stored
// size: what a player built on it shows.
QImage ffmpegPicture(const QString &path) {
    const auto info = probe(path);
    const auto *v = info.first(QStringLiteral("video"));
    if (!v || v->width <= 0 || v->height <= 0)
        return QImage();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                                       QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                                       QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                       QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                       QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QImage();
    const QByteArray raw = p.readAllStandardOutput();
    if (raw.size() < qsizetype(v->width) * v->height * 3)
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(raw.constData()), v->width, v->height, v->width * 3,
                  QImage::Format_RGB888)
        .copy();
}

double sampleAspectOf(const QString &path) {
    const auto info = probe(path); // the stream below lives in it
    const auto *v = info.first(QStringLiteral("video"));
    if (!v)
        return 0;
    const QStringList parts = v->sampleAspect.split(QLatin1Char('/'));
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 1.0;
}

// Where a picture seen at `aspect` lies in a frame whose pixels have the
// shape `sar`, fitted and centred.
QRect placeOf(double aspect, QSize frame, double sar) {
    const double frameAspect = frame.width() * sar / frame.height();
    QSizeF inside(frame);
    if (aspect > frameAspect)
        inside.setHeight(frame.height() * frameAspect / aspect);
    else
        inside.setWidth(frame.width() * aspect / frameAspect);
    return QRect(QPoint(int((frame.width() - inside.width()) / 2), int((frame.height() - inside.height()) / 2)),
                 inside.toSize());
}

// The bounding box of what is not black.
QRect lit(const QImage &picture) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 60)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A rectangle within a few pixels of another (codecs blur the edges).
::testing::AssertionResult near(const QRect &got, const QRect &want, int slack = 4) {
    const bool ok = std::abs(got.left() - want.left()) <= slack && std::abs(got.top() - want.top()) <= slack &&
                    std::abs(got.right() - want.right()) <= slack && std::abs(got.bottom() - want.bottom()) <= slack;
    auto text = [](const QRect &r) {
        return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
    };
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "lit " << text(got) << ", expected " << text(want);
}

// The mean colour of a patch around a point.
QColor meanAround(const QImage &picture, QPoint centre, int rx, int ry) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = centre.y() - ry; y <= centre.y() + ry; ++y)
        for (int x = centre.x() - rx; x <= centre.x() + rx; ++x) {
            const QRgb p = picture.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return QColor(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

class RecompressionPicturesTest : public BatchRigTest {
protected:
    void codec(const QString &type) {
        const int row = w->PopupMenu3->findData(type);
        ASSERT_GE(row, 0) << type.toStdString();
        w->PopupMenu3->setCurrentIndex(row);
    }
    void size(const char *text) {
        const int row = w->PopupMenu9->findText(QString::fromLatin1(text));
        ASSERT_GE(row, 0) << text;
        w->PopupMenu9->setCurrentIndex(row);
    }
    // Runs the tab's batch on the rows; no message may come of it.
    void recompress() {
        TestSupport::ScriptedDialogs dialogs;
        w->BevelButton10_Action();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    }
    // A clip of one grey, which shows where the picture lies in its frame.
    static ClipSpec grey(int width, int height, const QString &container = QStringLiteral("mov")) {
        ClipSpec s;
        s.width = width;
        s.height = height;
        s.duration = 0.12;
        s.container = container;
        s.extraVideoFilter = QStringLiteral("drawbox=c=0xB4B4B4:t=fill");
        s.name = QStringLiteral("grey%1x%2").arg(width).arg(height);
        return s;
    }
};

} // namespace

// Bars of 75 % colours, black below, in RGB (the source holds no matrix of
// its own), through every codec of the list at HD and SD sizes: ffmpeg
// decodes each movie to the colours it decodes the source to, each channel
// of each bar within a few levels. A file that does not say which matrix and
// range its pictures were written with is read with other ones, and its
// colours shift by tens of levels.
TEST_F(RecompressionPicturesTest, EveryCodecKeepsTheColoursOfBarsAtHdAndSdSizes) {
    // Bar i of seven: red on for 0, 1, 4, 5; green for 0 to 3; blue for the even ones.
    const QString bar = QStringLiteral("floor(X*7/W)");
    const QString onTop = QStringLiteral("lt(Y,H*2/3)*191");
    const QString bars = QStringLiteral("format=gbrp,geq=r='%2*(1-mod(floor(%1/2),2))':g='%2*lt(%1,4)':"
                                        "b='%2*(1-mod(%1,2))',format=rgb24")
                             .arg(bar, onTop);
    struct Source {
        QSize size;
        QString path;
        QImage picture;
    } sources[] = {{{1280, 720}, {}, {}}, {{720, 576}, {}, {}}};
    for (Source &s : sources) {
        ClipSpec c;
        c.width = s.size.width();
        c.height = s.size.height();
        c.duration = 0.08; // two pictures
        c.container = QStringLiteral("mov");
        c.videoCodec = QStringLiteral("qtrle");
        c.extraVideoFilter = bars;
        c.name = QStringLiteral("bars%1").arg(c.height);
        s.path = source(QStringLiteral("barres%1.mov").arg(c.height), TestSupport::makeClip(c));
        s.picture = ffmpegPicture(s.path);
        ASSERT_EQ(s.picture.size(), s.size);
    }
    // The worst codecs here (DV's 4:1:1, Cinepak's code books) stay within
    // 5 levels on flat bars; a wrong matrix moves red by over 20.
    const int kLevels = 6;
    w->Slider1->setValue(100);
    const QList<QtKit::Codec> codecs = QtKit::codecsList();
    ASSERT_EQ(codecs.size(), 13);
    for (const QtKit::Codec &c : codecs) {
        SCOPED_TRACE(c.name.toStdString());
        rows->DeleteAllRows();
        const QString name = c.type.trimmed();
        for (const Source &s : sources)
            addRow(s.path, out + QStringLiteral("/%1-%2.avi").arg(name).arg(s.size.height()));
        codec(c.type);
        recompress();
        for (const Source &s : sources) {
            SCOPED_TRACE(s.size.height());
            const QString file = out + QStringLiteral("/%1-%2.mov").arg(name).arg(s.size.height());
            const QImage picture = ffmpegPicture(file);
            ASSERT_FALSE(picture.isNull());
            const QRect place =
                placeOf(double(s.size.width()) / s.size.height(), picture.size(), sampleAspectOf(file));
            for (int i = 0; i < 7; ++i) {
                const auto at = [i](const QRect &r) {
                    return QPoint(r.x() + int((i + 0.5) * r.width() / 7), r.y() + r.height() / 3);
                };
                const QColor want = meanAround(s.picture, at(s.picture.rect()), s.size.width() / 40, s.size.height() / 20);
                const QColor got = meanAround(picture, at(place), place.width() / 40, place.height() / 20);
                EXPECT_NEAR(got.red(), want.red(), kLevels) << "bar " << i;
                EXPECT_NEAR(got.green(), want.green(), kLevels) << "bar " << i;
                EXPECT_NEAR(got.blue(), want.blue(), kLevels) << "bar " << i;
            }
            // The black below the bars stays black, not lifted or crushed by a wrong range.
            const QColor black = meanAround(picture, QPoint(place.center().x(), place.y() + place.height() * 5 / 6),
                                            place.width() / 10, place.height() / 20);
            EXPECT_LE(black.red() + black.green() + black.blue(), 3 * 3);
        }
    }
}

// "Résolution" fits the picture inside the chosen size, proportions kept as
// seen, on black: a 16:9 clip and a portrait one at 640x480, a 4:3 DV (its
// pixels not square) at 1280x720.
TEST_F(RecompressionPicturesTest, AChosenSizeFitsThePictureInsideOnBlack) {
    struct Case {
        const char *name;
        ClipSpec clip;
        const char *size;
        QRect place;
    } cases[] = {
        {"wide", grey(640, 360), "640x480", {0, 60, 640, 360}},
        {"portrait", grey(360, 640), "640x480", {185, 0, 270, 480}},
        {"dv", grey(720, 576, QStringLiteral("dv")), "1280x720", {160, 0, 960, 720}},
    };
    codec(QStringLiteral("mjpa"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rows->DeleteAllRows();
        const QString name = QString::fromLatin1(c.name);
        addRow(source(name + QLatin1Char('.') + c.clip.container, TestSupport::makeClip(c.clip)),
               out + QLatin1Char('/') + name + QStringLiteral(".avi"));
        size(c.size);
        recompress();
        const QImage picture = ffmpegPicture(out + QLatin1Char('/') + name + QStringLiteral(".mov"));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()), QString::fromLatin1(c.size));
        EXPECT_TRUE(near(lit(picture), c.place));
    }
}

// A phone clip stored on its side and shown turned a quarter keeps the sides
// it is shown with on the intermediate road, as it does on the direct one:
// the same picture comes out of both; in a chosen size it stands upright on
// black.
TEST_F(RecompressionPicturesTest, APhoneClipTurnedAQuarterKeepsItsShownSidesOnTheIntermediateRoad) {
    ClipSpec phone;
    phone.width = 320;
    phone.height = 180;
    phone.duration = 0.12;
    phone.container = QStringLiteral("mov");
    phone.name = QStringLiteral("phone");
    const QString turned =
        TestSupport::turnedCopy(TestSupport::makeClip(phone), 90, home().path(QStringLiteral("sources/téléphone.mov")));
    ASSERT_FALSE(turned.isEmpty());
    ClipSpec mute = phone;
    mute.audioStreams = 0;
    mute.name = QStringLiteral("phonemute");
    const QString silent =
        TestSupport::turnedCopy(TestSupport::makeClip(mute), 90, home().path(QStringLiteral("sources/muet.mov")));
    ASSERT_FALSE(silent.isEmpty());
    codec(QStringLiteral("mjpa"));

    addRow(turned, out + QStringLiteral("/direct.avi"));
    recompress();
    const QImage direct = ffmpegPicture(out + QStringLiteral("/direct.mov"));
    ASSERT_EQ(direct.size(), QSize(180, 320));

    struct Case {
        const char *name;
        QString source;
        bool prepare, deinterlace;
    } cases[] = {
        {"sans son", silent, false, false},
        {"préparée", turned, true, false},
        {"désentrelacée", turned, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rows->DeleteAllRows();
        const QString name = QString::fromUtf8(c.name);
        addRow(c.source, out + QLatin1Char('/') + name + QStringLiteral(".avi"));
        w->CheckBox5->setChecked(c.prepare);
        w->CheckBox4->setChecked(c.deinterlace);
        recompress();
        const QImage picture = ffmpegPicture(out + QLatin1Char('/') + name + QStringLiteral(".mov"));
        ASSERT_EQ(picture.size(), direct.size());
        // Motion JPEG twice over, and the deinterlacer's blur: a few levels apart.
        double difference = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                difference += std::abs(qGray(picture.pixel(x, y)) - qGray(direct.pixel(x, y)));
        EXPECT_LT(difference / (picture.width() * picture.height()), 12);
    }

    // Upright on black inside a chosen size.
    w->CheckBox5->setChecked(false);
    w->CheckBox4->setChecked(false);
    rows->DeleteAllRows();
    const QString greyTurned = TestSupport::turnedCopy(TestSupport::makeClip(grey(320, 180)), 90,
                                                       home().path(QStringLiteral("sources/gris.mov")));
    addRow(greyTurned, out + QStringLiteral("/cadre.avi"));
    size("640x480");
    recompress();
    const QImage framed = ffmpegPicture(out + QStringLiteral("/cadre.mov"));
    ASSERT_EQ(framed.size(), QSize(640, 480));
    EXPECT_TRUE(near(lit(framed), QRect(185, 0, 270, 480)));
}

// DV written by the movie writer says its pixels are DV's (16:15 in PAL, 8:9
// in NTSC, a 4:3 frame): a 4:3 clip fills the frame, a 16:9 one lies across
// it on black.
TEST_F(RecompressionPicturesTest, DvSaysItsPixelShapeAndThePicturesFitItsFourThirdsFrame) {
    const QString square = source(QStringLiteral("carré.mov"), TestSupport::makeClip(grey(320, 240)));
    const QString wide = source(QStringLiteral("large.mov"), TestSupport::makeClip(grey(640, 360)));
    struct Case {
        const char *type, *sampleAspect;
        QSize frame;
        QRect wide;
    } cases[] = {
        {"dvcp", "16/15", {720, 576}, {0, 72, 720, 432}},
        {"dv5n", "8/9", {720, 480}, {0, 60, 720, 360}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        rows->DeleteAllRows();
        const QString type = QString::fromLatin1(c.type);
        addRow(square, out + QStringLiteral("/%1-43.avi").arg(type));
        addRow(wide, out + QStringLiteral("/%1-169.avi").arg(type));
        codec(type);
        recompress();
        for (const char *shape : {"43", "169"}) {
            const QString file = out + QStringLiteral("/%1-%2.mov").arg(type, QLatin1String(shape));
            const auto info = probe(file);
            ASSERT_NE(info.first(QStringLiteral("video")), nullptr) << shape;
            EXPECT_EQ(info.first(QStringLiteral("video"))->sampleAspect, QString::fromLatin1(c.sampleAspect)) << shape;
            const QImage picture = ffmpegPicture(file);
            ASSERT_EQ(picture.size(), c.frame);
            EXPECT_TRUE(near(lit(picture), QLatin1String(shape) == QLatin1String("43") ? QRect(QPoint(), c.frame) : c.wide))
                << shape;
        }
    }
}

// Escape with a codec that takes long over each picture: the pictures
// already queued for the encoder are dropped, not encoded for a movie that
// is deleted anyway; the batch ends within about a picture's encoding, not
// five or six.
TEST_F(RecompressionPicturesTest, EscapeWithASlowCodecDropsTheQueuedPictures) {
    ClipSpec s;
    s.width = 480;
    s.height = 272;
    s.duration = 4;
    s.container = QStringLiteral("mov");
    s.name = QStringLiteral("cinepak");
    const QString clip = source(QStringLiteral("lent.mov"), TestSupport::makeClip(s));

    // What a picture costs Cinepak on this machine now: one movie of six
    // pictures against one of a single picture, the opening and closing
    // costs taken out.
    const auto timeMovie = [&](int pictures) {
        auto reader = QtKit::FrameReader::open(clip);
        QtKit::MovieWriter writer;
        if (!reader || !writer.open(home().path(QStringLiteral("mesure.mov")), {QStringLiteral("cvid"), 100},
                                    reader->size(), {25, 1}))
            return qint64(-1);
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < pictures && reader->next(); ++k)
            writer.appendPicture(reader->picture());
        return writer.finish() ? clock.elapsed() : qint64(-1);
    };
    const qint64 one = timeMovie(1), six = timeMovie(6);
    ASSERT_GT(one, 0);
    ASSERT_GT(six, one);
    const qint64 perPicture = (six - one) / 5;

    addRow(clip, out + QStringLiteral("/lent.avi"));
    codec(QStringLiteral("cvid"));
    QElapsedTimer sinceEscape;
    QTimer poll;
    QElapsedTimer shown;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Wprogres *p = Wprogres::current();
        if (sinceEscape.isValid() || !p || !p->isVisible())
            return;
        if (!shown.isValid())
            shown.start();
        // The queue is full well before this.
        if (shown.elapsed() < 2 * perPicture)
            return;
        sinceEscape.start();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(p, &esc);
    });
    poll.start(20);
    TestSupport::ScriptedDialogs dialogs;
    w->BevelButton10_Action();
    poll.stop();

    ASSERT_TRUE(sinceEscape.isValid());
    const qint64 stopping = sinceEscape.elapsed();
    // The picture being encoded when Escape came and the one taken next:
    // two pictures at most, where the queue would add four more.
    EXPECT_LT(stopping, 3.5 * perPicture + 200) << "a picture costs " << perPicture << " ms";
    std::printf("stopped in %lld ms, a picture costs %lld ms\n", stopping, perPicture);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Arrêté par l'utilisateur :\nligne 1, lent.mov")))
        << dialogs.messages[0].toStdString();
}
