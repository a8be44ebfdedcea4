#pragma once
// What a made movie holds over time, decoded by ffmpeg: its sound as mono
// samples, the pitch of a tone in a stretch of it, and the times where a
// tone rises or the picture turns blue; for the tests that check sound and
// picture keep together.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace SoundAndPicture {

inline constexpr int kRate = 48000;

inline QByteArray ffmpegOutput(const QStringList &arguments) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                  QStringLiteral("-nostdin")} + arguments);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// The first sound stream (or the one of `map`), mono at kRate.
inline QVector<int16_t> Sound(const QString &path, const QString &map = QStringLiteral("0:a:0")) {
    const QByteArray raw = ffmpegOutput({QStringLiteral("-i"), path, QStringLiteral("-map"), map, QStringLiteral("-ac"),
                                         QStringLiteral("1"), QStringLiteral("-ar"), QString::number(kRate),
                                         QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    QVector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * 2);
    return samples;
}

// Swings from above +limit to below -limit or back in [from, to): twice the
// pitch of a loud enough tone, none for silence or a whisper of noise.
inline int Swings(const QVector<int16_t> &s, qsizetype from, qsizetype to, int limit = 1000) {
    int swings = 0, side = 0;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, s.size()); ++i) {
        const int now = s[i] > limit ? 1 : s[i] < -limit ? -1 : 0;
        if (now != 0 && now != side) {
            swings += side != 0;
            side = now;
        }
    }
    return swings;
}

// The pitch of the tone in [from, to) seconds, in Hz (0 for silence).
inline double Pitch(const QVector<int16_t> &s, double from, double to) {
    return Swings(s, qsizetype(from * kRate), qsizetype(to * kRate)) / 2.0 / (to - from);
}

// The first time, in seconds from `after`, at which the pitch in 10 ms
// steps rises above `hz`; -1 when it never does.
inline double PitchRise(const QVector<int16_t> &s, double hz, double after = 0) {
    const qsizetype step = kRate / 100;
    for (qsizetype i = qsizetype(after * kRate); i + 2 * step <= s.size(); i += step)
        if (Swings(s, i, i + 2 * step) / 2.0 / 0.02 > hz)
            return double(i) / kRate;
    return -1;
}

// The time of the first picture that is mostly blue; -1 when none is.
inline double BlueFrom(const QString &path, double frameRate) {
    const QByteArray raw = ffmpegOutput({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                                         QStringLiteral("-vf"), QStringLiteral("scale=4:4"), QStringLiteral("-f"),
                                         QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                         QStringLiteral("-")});
    constexpr int frameBytes = 4 * 4 * 3;
    for (qsizetype f = 0; (f + 1) * frameBytes <= raw.size(); ++f) {
        int r = 0, g = 0, b = 0;
        for (int p = 0; p < 16; ++p) {
            r += uint8_t(raw[f * frameBytes + p * 3]);
            g += uint8_t(raw[f * frameBytes + p * 3 + 1]);
            b += uint8_t(raw[f * frameBytes + p * 3 + 2]);
        }
        if (b > 16 * 150 && r < 16 * 90 && g < 16 * 90)
            return f / frameRate;
    }
    return -1;
}

} // namespace SoundAndPicture
