#pragma once
// The generator's numbers: the master wave table and the generators that fill it, the
// conversion into the preview table (scaled by the amplitude, drawn in the panel) and the
// device table (always at full scale; one period of it is uploaded), the amplitude code, the
// DDS tuning word, the sweep values and the frequency ranges.
//
// The instrument plays a 512-sample table through an 8-bit converter whose sample clock is
// set by a 48-bit DDS tuning word; a separate 8-bit code sets the output amplitude. Every
// conversion of a real number to an integer rounds half to even (roundHalfEven).

#include <array>
#include <cstdint>
#include <random>

namespace tarvik {

// The generator's waveform kinds (8 is reserved and never selected).
enum class WaveKind : int {
    None = 0,
    Sine = 1,
    Square = 2,
    Triangle = 3,
    SineXX = 4, // Sine(x)/x
    Noise = 5,
    Sweep = 6,
    Library = 7, // a waveform read from a wave library file
    DC = 9,      // "+DC" or "-DC"
};

namespace synth {
inline constexpr int kMasterSize = 32768;          // samples of the master wave table
inline constexpr int kPeriod = 32000;              // master samples per period of the periodic kinds
inline constexpr int kFullScale = 32766;           // the largest master sample
inline constexpr int kTableSize = 32768;           // entries of the preview and device tables
inline constexpr int kEntriesPerPeriod = 8192;     // the tables hold four periods
inline constexpr int kDeviceBytes = 512;           // bytes uploaded: device entries 0, 16, .. 8176
inline constexpr int kRotation = 10239;            // the square's and triangle's tables are turned by this
inline constexpr double kDefaultCorrection = 0.95; // level correction factor k outside range 8
inline constexpr int kOffAmplitudeCode = 128;      // amplitude byte while the output is off
} // namespace synth

// ---- frequency ranges ----

enum class FrequencyUnit { MilliHertz, Hertz, KiloHertz };

// One of the eight range buttons ("0.05Hz" .. "500k").
struct FrequencyRange {
    int index;           // 1..8
    const char* caption; // the button's caption; range 8's reads "1M" while Sine is selected
    FrequencyUnit unit;  // unit of the frequency value in this range
    double low;          // limits in that unit; range 8's high is 1000 for Sine
    double high;
    int filterCode; // the instrument's output filter for the range
    int decimals;   // decimals of the frequency display
};

inline constexpr int kFrequencyRanges = 8;
const FrequencyRange& frequencyRange(int index); // 1..8; other indexes give range 5
inline constexpr const char* kSineRange8Caption = "1M";
double rangeHigh(int index, bool sine);
const char* unitText(FrequencyUnit unit); // " Hz       ", " kHz       ", " mHz    "
double toHertz(double value, FrequencyUnit unit);
double fromHertz(double hertz, FrequencyUnit unit);
// The range in which a frequency in hertz is set by the remote control and the sequences:
// 8 from 50 kHz, 7 from 5 kHz, ... 2 from 0.05 Hz, else 1.
int rangeForHertz(double hertz);

// ---- the numbers sent ----

// round(A·32 − ((8 − A)·0.4 + 1)) for A volts peak-to-peak: 8 V → 255, 4 V → 125, 0.2 V → 2.
int amplitudeCode(double vpp);
// floor(2^44 · f / 25 MHz), the 48-bit DDS tuning word of a frequency in hertz.
std::uint64_t tuningWord(double hertz);

struct SweepValues {
    std::uint64_t increment; // added to the tuning word every 0.1 ms, 20 fraction bits (15 for "Log")
    std::uint32_t ticks;     // number of 0.1 ms ticks
};
// The instrument's own sweep from `start` to `stop` hertz in `seconds`.
SweepValues sweepValues(double start, double stop, double seconds, bool log);

// Bytes 3..21 of the generator frequency report: sweep increment (8 bytes), tuning word (6),
// tick count (4), flags (1), each least significant byte first.
using FrequencyBytes = std::array<std::uint8_t, 19>;
struct FrequencyInput {
    WaveKind kind;
    double hertz;      // the frequency (not used for Sweep)
    double sweepStart; // hertz
    double sweepStop;  // hertz
    double sweepTime;  // seconds
    bool log;          // "Log" selected
};
FrequencyBytes frequencyBytes(const FrequencyInput& in);

// The level correction factor k: 0.95 outside range 8; in range 8 it follows the frequency
// value F (kHz) from 100 kHz on (lowest, 0.93, at 500 kHz; 1.0 at 1000 kHz) and keeps
// `previous` below 100 kHz.
double levelCorrection(int range, double valueKHz, double previous);

// ---- tables ----

using MasterTable = std::array<std::int16_t, synth::kMasterSize>;
using CodeTable = std::array<std::uint8_t, synth::kTableSize>; // 8-bit codes 0..255
using DeviceWaveform = std::array<std::uint8_t, synth::kDeviceBytes>;

// How a conversion reads its source table.
enum class Reading {
    Periodic, // 32000/8192 master samples per entry, wrapping at 32000
    Linear,   // entry i reads sample i (noise, DC, the sweep's chirp)
};

// What a conversion needs besides its source table.
struct ConversionInput {
    WaveKind kind;
    double amplitude;      // volts peak-to-peak
    double k;              // level correction factor
    int range;             // 1..8
    double frequencyValue; // in the range's unit (kHz in range 8)
};

// Converts `source` into the preview and device tables for `in.kind` (either may be null).
// The tables come out complemented (255 − code; the preview not for Sine) and, for Square
// and Triangle, turned by 10239 entries.
void convert(const std::int16_t* source, Reading reading, const ConversionInput& in, CodeTable* preview,
             CodeTable* device);
// The 512 uploaded bytes: device entry 16·j for j = 0..511, one period.
void extractDeviceWaveform(const CodeTable& device, DeviceWaveform& out);

// The engine's master wave table and the generators that fill it. The sine is kept valid
// between selections, so Sine and Triangle recompute it only when another generator wrote
// the table. Noise draws from a generator seeded once (pass the seed in).
class WaveTables {
public:
    explicit WaveTables(std::uint64_t noiseSeed);

    const MasterTable& master() const { return m_master; }
    // For the library waveform: the loader writes the table, then calls libraryWritten().
    MasterTable& masterForLibrary() { return m_master; }
    void libraryWritten();

    bool sineValid() const { return m_sineValid; }
    // The duty cycle of the square base the master table holds; -1 when it holds another shape.
    int squareDuty() const { return m_squareDuty; }

    void sine_count();         // plain sine over one period
    void skew_count(int duty); // base shape for Square: only its sign is used
    void sinxx_count();        // Sine(x)/x, ten and a half zero crossings each side
    void noise_count();        // Gaussian noise, all 32768 samples
    void dcn_count();          // "+DC": every sample -32766
    void dcp_count();          // "-DC": every sample +32766
    // The sweep preview: a linear chirp from 2·start/min to about 2·stop/min cycles per 32767
    // samples. It goes into a table of its own, so the master table keeps the waveform that
    // was selected before the sweep.
    void sweep_count(double start, double stop);
    const std::int16_t* chirp() const { return m_chirp.data(); }
    // The plain sine, computed once.
    static const std::int16_t* sineTable();

private:
    void wrote(bool sine, int squareDuty = -1);

    MasterTable m_master{};
    MasterTable m_chirp{};
    std::mt19937_64 m_random;
    bool m_sineValid = false;
    int m_squareDuty = -1;
};

} // namespace tarvik
