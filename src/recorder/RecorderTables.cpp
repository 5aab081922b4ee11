/*
 * Holds the recorder's fixed data and builds its demo signals. The sixteen time/div rows are
 * looked up by label; a time code maps to a demo step and a range index to volts per division. Two
 * 300-entry signed demo periods are computed, and demoWave turns one into 8-bit samples, scaled
 * down by the divisor of a range key and offset by the position slider.
 */
#include "recorder/RecorderTables.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

const std::array<RecorderTimebaseRow, kRecorderTimebaseRows>& recorderTimebaseTable() {
    // The rows from "1s" down share time code 500, a 10 ms interval and "100S/s"; only stepBase
    // and the file prefix shrink, so they are zooms of the same sampling.
    static constexpr std::array<RecorderTimebaseRow, kRecorderTimebaseRows> table{{
        {"2000s", 1000000, 20000, "1S/20s", 6.25, "100 = "},
        {"1000s", 500000, 10000, "1S/10s", 6.25, "100 = "},
        {"500s", 250000, 5000, "1S/5s", 6.25, "100 = "},
        {"200s", 100000, 2000, "1S/2s", 6.25, "100 = "},
        {"100s", 50000, 1000, "1S/s", 6.25, "100 = "},
        {"50s", 25000, 500, "2S/s", 6.25, "100 = "},
        {"20s", 10000, 200, "5S/s", 6.25, "100 = "},
        {"10s", 5000, 100, "10S/s", 6.25, "100 = "},
        {"5s", 2500, 50, "20S/s", 6.25, "100 = "},
        {"2s", 1000, 20, "50S/s", 6.25, "100 = "},
        {"1s", 500, 10, "100S/s", 6.25, "100 = "},
        {"0.5s", 500, 10, "100S/s", 3.125, "50 = "},
        {"0.2s", 500, 10, "100S/s", 1.25, "20 = "},
        {"0.1s", 500, 10, "100S/s", 0.625, "10 = "},
        {"50ms", 500, 10, "100S/s", 0.3125, "5 = "},
        {"20ms", 500, 10, "100S/s", 0.125, "2 = "},
    }};
    return table;
}

int recorderTimebaseRow(std::string_view label) {
    const auto& t = recorderTimebaseTable();
    // Exact, case-sensitive match; an unknown label gives -1.
    for (int i = 0; i < kRecorderTimebaseRows; ++i)
        if (t[i].label == label) return i;
    return -1;
}

std::optional<int> demoStepForTimeCode(int timeCode) {
    // timeCode / 500 is rounded half up to a whole number. For example, 2500 gives d = 5, which
    // maps to step 4, and 250 gives d = 1, which maps to step 1. Values outside the list give no
    // step.
    const int d = static_cast<int>(timeCode / 500.0 + 0.5);
    static constexpr std::pair<int, int> steps[] = {
        {1, 1},     {2, 2},     {5, 4},       {10, 10},     {20, 20},     {50, 40},       {100, 100},
        {200, 200}, {500, 400}, {1000, 1000}, {2000, 2000}, {5000, 4000}, {10000, 10000}, {20000, 20000}};
    for (auto [from, to] : steps)
        if (d == from) return to;
    return std::nullopt;
}

RecorderVolts recorderVolts(int rangeIndex) {
    static constexpr RecorderVolts volts[] = {{5, "V"},   {2, "V"},    {1, "V"},
                                              {0.5, "V"}, {200, "mV"}, {100, "mV"}};
    // Indices below 0 or above 5 take the first or last entry.
    return volts[std::clamp(rangeIndex, 0, 5)];
}

DemoTable demoTriangle() {
    // Falling over the first half period and rising over the second: T(0) = -50,
    // T(149) = -7500, T(150) = -7450, T(299) = 0.
    DemoTable t{};
    for (int i = 0; i < kDemoEntries; ++i)
        t[i] = static_cast<std::int16_t>(i < 150 ? -50 * (i + 1) : -7500 + 50 * (i - 149));
    return t;
}

DemoTable demoHarmonics() {
    DemoTable t{};
    const double pi = std::numbers::pi;
    for (int i = 0; i < kDemoEntries; ++i) {
        // x runs over one full period in 300 steps. The three sine terms add to at most 5500 in
        // size, well within int16, and roundHalfEven settles exact halves.
        const double x = 2 * pi * i / kDemoEntries;
        t[i] = static_cast<std::int16_t>(roundHalfEven(3000 * std::sin(x) + 1500 * std::sin(2 * x + pi / 2) +
                                                       1000 * std::sin(3 * x + pi)));
    }
    return t;
}

int demoDivisor(std::uint8_t rangeKey) {
    // Range keys not listed divide by 1, which leaves the table at full scale.
    switch (rangeKey) {
    case 1:
        return 200;
    case 27:
        return 100;
    case 11:
        return 50;
    case 29:
        return 20;
    case 13:
        return 10;
    case 30:
        return 5;
    case 14:
        return 2;
    default:
        return 1; // 6, 22 and anything else
    }
}

std::array<std::uint8_t, kDemoEntries> demoWave(const DemoTable& table, int divisor, int position) {
    std::array<std::uint8_t, kDemoEntries> wave{};
    for (int i = 0; i < kDemoEntries; ++i)
        wave[i] = static_cast<std::uint8_t>(std::clamp(table[i] / divisor + 2 * position + 128, 0, 255));
    return wave;
}

} // namespace tarvik
