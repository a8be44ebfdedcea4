#pragma once
// A span of movie time: start and length counted in units of its own time
// scale (units per second). A plain value: a copy is a new, independent range.

#include <cstdint>

struct QTPlgTimeRange64 {
    double start = 0;      // first unit of the range
    double length = 0;     // units covered
    int32_t timeScale = 0; // units per second; 0 for a range never given one

    QTPlgTimeRange64() = default;
    QTPlgTimeRange64(double start, double length, int32_t timeScale)
        : start(start), length(length), timeScale(timeScale) {}

    double endRng() const { return start + length; }

    // Seconds are 0 while the range has no time scale, never a division by zero.
    double startInSeconds() const { return inSeconds(start); }
    double lengthInSeconds() const { return inSeconds(length); }
    double endRngInSeconds() const { return inSeconds(endRng()); }

    bool operator==(const QTPlgTimeRange64 &) const = default;

private:
    double inSeconds(double units) const { return timeScale == 0 ? 0.0 : units / timeScale; }
};
