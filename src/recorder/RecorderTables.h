#pragma once
// The recorder's fixed tables: its sixteen time/div steps, the volts of its ranges for the
// marker readout, the demo tables and the screen layout.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvik {

// The recorder screen: a 20 x 8 division grid of 32-pixel divisions in a 672 x 299 image.
namespace recorder {
inline constexpr int kWidth = 672;
inline constexpr int kHeight = 299;
inline constexpr int kX0 = kWidth / 2 - 320;  // grid left (16)
inline constexpr int kY0 = kHeight / 2 - 129; // grid top (20)
inline constexpr int kTopRow = 3;             // the label row
inline constexpr int kBottomRow = kHeight - 20;
inline constexpr int kGridWidth = 640;
inline constexpr int kGridHeight = 256;

// The sample store: CH2 in entries 0..4095, CH1 in 4096..8191, one spare entry after them.
inline constexpr int kChannelEntries = 4096;
inline constexpr int kStoreEntries = 8193;
inline constexpr int kCh2Base = 0;
inline constexpr int kCh1Base = 4096;
inline constexpr int kScreenSamples = 2000; // samples of one screen
inline constexpr int kWrapIndex = 2001;     // the sample index at which Run starts a new screen
inline constexpr int kBlank = 255;          // an entry without a sample
inline constexpr int kLivePoints = 330;     // points of a live trace

// The store's base of a channel (0 = CH1).
constexpr int channelBase(int channel) {
    return channel == 0 ? kCh1Base : kCh2Base;
}
} // namespace recorder

struct RecorderTimebaseRow {
    std::string_view label;      // "2000s" .. "20ms"
    int timeCode;                // 500 x seconds per division; 500 for "1s" and the zooms below it
    int intervalMs;              // the sampling period
    std::string_view rateLabel;  // "1S/20s" .. "100S/s"
    double stepBase;             // samples per 2-pixel column
    std::string_view filePrefix; // samples per division, before the label in a data file
};

// From the slowest step to the fastest, as the buttons are laid out.
inline constexpr int kRecorderTimebaseRows = 16;
inline constexpr int kRecorderDefaultRow = 10; // "1s"
const std::array<RecorderTimebaseRow, kRecorderTimebaseRows>& recorderTimebaseTable();
int recorderTimebaseRow(std::string_view label); // -1 for an unknown label

// The demo step of a time code: the table entries the demo advances per tick; none when the
// time code has no step of its own (the demo step then stays as it is).
std::optional<int> demoStepForTimeCode(int timeCode);

// Volts per division of a range index as the voltage readout shows them.
struct RecorderVolts {
    double value;
    std::string_view unit; // "V" or "mV"
};
RecorderVolts recorderVolts(int rangeIndex);

// The demo source tables (300 entries, one period each) and the divisor of a range key.
inline constexpr int kDemoEntries = 300;
using DemoTable = std::array<std::int16_t, kDemoEntries>;
DemoTable demoTriangle();  // falls by 50 per entry to -7500 at entry 149, then rises to 0
DemoTable demoHarmonics(); // 3000 sin x + 1500 sin(2x + pi/2) + 1000 sin(3x + pi)
int demoDivisor(std::uint8_t rangeKey);
// A demo wave for a channel: table / divisor + 2 x position + 128, within 0..255.
std::array<std::uint8_t, kDemoEntries> demoWave(const DemoTable& table, int divisor, int position);

} // namespace tarvik
