// Benchmark, not a timed test (disabled; run on one core with
//   taskset -c 1 build/tests/test_quicktime --gtest_also_run_disabled_tests --gtest_filter='BenchEffects*'):
// the join's output frame and the progress picture of a 1080p frame, each
// beside the same work done with plain painter calls (one smooth scaled draw,
// one text draw), and a title with a blurred shadow on a 1080p frame.

#include "effects_pictures.h"
#include "app/canvas.h"
#include "quicktime/imageplayeffects.h"
#include "quicktime/progresspicture.h"
#include "support/temphome.h"

#include <QFont>
#include <QPainter>

#include <cstdio>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

using namespace ImagePlayEffectsLibrary;

namespace {

class BenchEffects : public TestSupport::TempHomeTest {};

// A 1080p frame with gradients and grain, like a decoded picture.
QImage Frame() {
    QImage frame = EffectsTest::Noise(1920, 1080, 11);
    QPainter painter(&frame);
    painter.setOpacity(0.8);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(20, 60, 140));
    gradient.setColorAt(1, QColor(230, 170, 40));
    painter.fillRect(frame.rect(), gradient);
    return frame;
}

double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds of this thread's processor time per call, after a warm-up:
// on a shared machine the wall clock also counts the other programs' turns.
double PerCall(int calls, const std::function<void()> &work) {
    for (int i = 0; i < 3; ++i)
        work();
    const double start = ThreadMs();
    for (int i = 0; i < calls; ++i)
        work();
    return (ThreadMs() - start) / calls;
}

void Report(const char *what, double ours, double plain) {
    std::printf("%-44s effects %7.3f ms   plain QPainter %7.3f ms   ratio %.2f\n", what, ours, plain, ours / plain);
    std::fflush(stdout);
}

const QString Title = QStringLiteral("Vacances d'été 2026");

TEST_F(BenchEffects, DISABLED_JoinFrameAndProgressPicture) {
    const QImage frame = Frame();
    QImage out;

    const double join = PerCall(100, [&] {
        QImage f = Utility_CopyPicture(frame);
        f = ScalePicture(f, 1280, 720);
        f = CropAlign(f, 1280, 720, 0, 0, 1, Qt::black);
        out = Text(f, Title, Qt::white, Qt::black, 50, 90, 10, 0, QStringLiteral("Arial"), false, false, false, false, 1);
    });
    const double joinPlain = PerCall(100, [&] {
        QImage f(1280, 720, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&f);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 1280, 720), frame);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(128);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 1280, 720), Qt::AlignHCenter | Qt::AlignBottom, Title);
        painter.end();
        out = f;
    });
    Report("join frame 1920x1080 -> 1280x720 + title", join, joinPlain);
    if (qEnvironmentVariableIsSet("VANTRELO_BENCH_STEPS")) {
        QImage copy, scaled, placed;
        const double c = PerCall(100, [&] { copy = Utility_CopyPicture(frame); });
        const double s = PerCall(100, [&] { scaled = ScalePicture(copy, 1280, 720); });
        const double a = PerCall(100, [&] { placed = CropAlign(scaled, 1280, 720, 0, 0, 1, Qt::black); });
        const double t = PerCall(100, [&] {
            QImage f = placed;
            Text(f, Title, Qt::white, Qt::black, 50, 90, 10, 0, QStringLiteral("Arial"), false, false, false, false, 1);
        });
        std::printf("  copy %.3f  scale %.3f  crop %.3f  text (with its copy) %.3f ms\n", c, s, a, t);
    }
    EXPECT_LT(join, 8.0);

    Canvas canvas; // not shown: the repaint costs nothing here
    canvas.resize(178, 100);
    const double progress = PerCall(1000, [&] { Module1::Progress_Picture(frame, QStringLiteral("37%"), &canvas); });
    const double progressPlain = PerCall(1000, [&] {
        QPainter painter(&canvas.Graphics());
        painter.fillRect(0, 0, 178, 100, Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 178, 100), frame);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 0));
        painter.drawText(QRect(0, 0, 178, 100), Qt::AlignCenter, QStringLiteral("37%"));
    });
    Report("progress picture of a 1920x1080 frame", progress, progressPlain);
    EXPECT_LT(progress, 2.0);

    const double shadowed = PerCall(10, [&] {
        QImage f = frame;
        out = Text(f, Title, Qt::white, Qt::black, 50, 90, 10, 3, QStringLiteral("Arial"), false, false, false, false, 1);
    });
    const double unshadowed = PerCall(10, [&] {
        QImage f = frame;
        out = Text(f, Title, Qt::white, Qt::black, 50, 90, 10, 0, QStringLiteral("Arial"), false, false, false, false, 1);
    });
    std::printf("%-44s shadow 3 %7.3f ms   no shadow %7.3f ms   ratio %.2f\n", "1080p title (frame copy included)", shadowed,
                unshadowed, shadowed / unshadowed);
}

} // namespace
