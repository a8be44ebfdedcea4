// Benchmarks of the codec report. Not part of the test run:
//   test_tools --gtest_also_run_disabled_tests --gtest_filter='CodecsBench*'
// The start-up against another desktop program: tools/bench/startup.sh.

#include "core/helpers.h"
#include "core/tools.h"
#include "framework/quoting.h"
#include "framework/shell.h"
#include "support/clips.h"
#include "support/temphome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times shell commands and codec lookups over ten rounds and compares medians, so one slow round
// hardly moves a result. The variants are taken in turn within a round, which spreads a change in
// machine load over all of them. The adapter's cache folder is state the rounds share, so the
// order of the steps decides which probes find it filled.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // The vector is a copy, so the caller's samples keep their order. Ten samples give the mean of
    // sorted items 4 and 5; at least one sample is needed.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double msOf(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    // Dividing by a double keeps the fraction: 2500000 ns gives 2.5 ms.
    return t.nsecsElapsed() / 1e6;
}

class CodecsBench : public TestSupport::TempHomeTest {};

} // namespace

// "-codecs": ffmpeg's own, the adapter with its cache emptied, the adapter with its cache.
TEST_F(CodecsBench, DISABLED_CodecsReport) {
    const QString adapter = Framework::ShellPath(TestSupport::binDir() + QStringLiteral("/ffmpeg"));
    std::vector<double> own, cold, warm;
    for (int i = 0; i < 10; ++i) {
        own.push_back(msOf([] { Framework::Shell::Run(QStringLiteral("ffmpeg -hide_banner -codecs")); }));
        // Must come right before the cold run, which then leaves the cache filled for the warm run
        // after it.
        QDir(home().cache() + QStringLiteral("/Vantrelo")).removeRecursively();
        cold.push_back(msOf([&] { Framework::Shell::Run(adapter + QStringLiteral(" -codecs")); }));
        warm.push_back(msOf([&] { Framework::Shell::Run(adapter + QStringLiteral(" -codecs")); }));
    }
    std::printf("-codecs, medians of 10: ffmpeg itself %.1f ms, adapter cold %.1f ms, adapter warm %.1f ms\n",
                median(own), median(cold), median(warm));
    EXPECT_LT(median(warm), median(cold));
}

// A conversion of a 5 s clip, alone and with find_codec before it (its lists
// asked once in the run already, as after the opening).
TEST_F(CodecsBench, DISABLED_FindCodecBeforeAConversion) {
    TestSupport::ClipSpec spec;
    spec.name = QStringLiteral("bench-5s");
    spec.duration = 5.0;
    spec.width = 640;
    spec.height = 360;
    const QString clip = TestSupport::makeClip(spec);
    ASSERT_FALSE(clip.isEmpty());
    const QString out = home().path(QStringLiteral("sortie.mp4"));
    // With -y each conversion overwrites the output of the one before; all variants write to the
    // same path.
    const QString arguments = QStringLiteral("-y -i ") + Module1::Quote(clip) +
                              QStringLiteral(" -vcodec libx264 -preset veryfast -acodec libfaac ") + Module1::Quote(out);
    const QString ffmpeg = Module1::get_cmd_soft(QStringLiteral("ffmpeg"));
    // Kept outside the timers. The variants that skip find_codec convert with this result, so
    // their conversion is not timed with a lookup.
    const QString adapted = Module1::find_codec(arguments);  // the first ask of the run
    const auto convert = [&](const QString &args) {
        // Starts at -1 so that a run which never sets the code fails the check.
        int code = -1;
        Framework::Shell::Run(ffmpeg + QLatin1Char(' ') + args, &code);
        EXPECT_EQ(code, 0);
    };
    const auto twoProbes = [&] {
        Framework::Shell::Run(ffmpeg + QStringLiteral(" -codecs"));
        Framework::Shell::Run(ffmpeg + QStringLiteral(" -codecs"));
    };
    std::vector<double> alone, withFindCodec, findCodec, withAdapterProbes, withColdProbes;
    for (int i = 0; i < 10; ++i) {
        alone.push_back(msOf([&] { convert(adapted); }));
        double f = 0;
        withFindCodec.push_back(msOf([&] {
            QString a;
            // This timer runs inside the outer one, so f is a part of the withFindCodec sample,
            // not an addition to it.
            f = msOf([&] { a = Module1::find_codec(arguments); });
            convert(a);
        }));
        findCodec.push_back(f);
        withAdapterProbes.push_back(msOf([&] { twoProbes(); convert(adapted); }));
        withColdProbes.push_back(msOf([&] {
            for (int k = 0; k < 2; ++k) {
                // Emptied before each of the two probes; emptied once, the second probe would find
                // what the first had stored.
                QDir(home().cache() + QStringLiteral("/Vantrelo")).removeRecursively();
                Framework::Shell::Run(ffmpeg + QStringLiteral(" -codecs"));
            }
            convert(adapted);
        }));
    }
    std::printf("5 s clip converted, medians of 10:\n"
                "  conversion alone                                  %8.1f ms\n"
                "  find_codec (lists kept for the run) + conversion  %8.1f ms  (find_codec itself %.3f ms)\n"
                "  two -codecs probes, adapter cache warm + conv.    %8.1f ms\n"
                "  two -codecs probes, listings built each time + c. %8.1f ms\n",
                median(alone), median(withFindCodec), median(findCodec), median(withAdapterProbes),
                median(withColdProbes));
    // Only the lookup itself has a limit; the conversion times are printed, not checked.
    EXPECT_LT(median(findCodec), 10.0);
}
