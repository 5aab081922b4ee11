/*
 * Computes the numbers the generator sends and draws: range lookup and unit conversion, the
 * amplitude code, the DDS tuning word, the sweep increment and ticks, and the frequency report
 * bytes. It also converts a 16-bit master table into 8-bit preview and device tables. WaveTables
 * fills the master table with one shape at a time and records, through wrote(), whether it holds
 * the sine or a square base, so callers can skip recomputing; the sweep chirp goes to its own
 * table. A conversion reads the source periodically (through a cached index table) or linearly,
 * maps each sample by kind, then complements the tables and rotates Square and Triangle.
 * extractDeviceWaveform then takes every sixteenth device entry for upload.
 */
#include "generator/Synthesis.h"

#include "base/Numbers.h"
#include "base/VectorState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

namespace {

constexpr double kTwoPow44 = 17592186044416.0; // 2^44
constexpr double kDdsClock = 25000000.0;       // the DDS reference clock in hertz

// The eight ranges, by index - 1.
constexpr FrequencyRange kRangeTable[kFrequencyRanges] = {
    {1, "0.05Hz", FrequencyUnit::MilliHertz, 5, 50, 5, 3},
    {2, "0.5Hz", FrequencyUnit::Hertz, 0.05, 0.5, 4, 5},
    {3, "5Hz", FrequencyUnit::Hertz, 0.5, 5, 3, 4},
    {4, "50Hz", FrequencyUnit::Hertz, 5, 50, 2, 3},
    {5, "500Hz", FrequencyUnit::Hertz, 50, 500, 1, 2},
    {6, "5k", FrequencyUnit::Hertz, 500, 5000, 6, 1},
    {7, "50k", FrequencyUnit::KiloHertz, 5, 50, 7, 3},
    {8, "500k", FrequencyUnit::KiloHertz, 50, 500, 0, 2},
};

// Out-of-range values saturate: 300 gives 255, and -4 gives 0.
inline std::uint8_t code(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

// The mapping of one master sample (H = sample/258, full scale ±127) to the preview and
// device codes, before the complement.
enum class Mapping { Symmetric, Library, Square, SquareRamped, Triangle };

Mapping mappingFor(const ConversionInput& in) {
    switch (in.kind) {
    case WaveKind::Library:
        return Mapping::Library;
    case WaveKind::Square:
        return in.range == 8 ? Mapping::SquareRamped : Mapping::Square;
    case WaveKind::Triangle:
        return Mapping::Triangle;
    default:
        return Mapping::Symmetric; // Sine, Sine(x)/x, Noise, DC and the sweep's passes
    }
}

// The master sample each entry reads in a periodic conversion: round(s) with s advancing by
// 32000/8192 and wrapping at 32000. The same for every conversion, so computed once.
const std::array<std::uint16_t, synth::kTableSize>& periodicIndexes() {
    // The step 32000/8192 = 3.90625 is exact in binary, so s stays exact: entries 0, 1, 2 read
    // samples 0, 4, 8. Entry 8192 wraps back to 0. The wrap tests the rounded value, so an index
    // of 32000 is never produced.
    static const auto indexes = [] {
        std::array<std::uint16_t, synth::kTableSize> t{};
        constexpr double step = double(synth::kPeriod) / synth::kEntriesPerPeriod;
        double s = 0;
        for (int i = 0; i < synth::kTableSize; ++i) {
            t[i] = static_cast<std::uint16_t>(roundHalfEven(s));
            s += step;
            if (roundHalfEven(s) >= synth::kPeriod) s -= synth::kPeriod;
        }
        return t;
    }();
    return indexes;
}

// Walks the source table as `reading` says, calling f(i, H) for entries i = 0..32767.
template <class F> void readSource(const std::int16_t* source, Reading reading, F&& f) {
    if (reading == Reading::Linear) {
        // Dividing by 258 turns full scale 32766 into exactly 127.
        for (int i = 0; i < synth::kTableSize; ++i) f(i, source[i] / 258.0);
        return;
    }
    const auto& index = periodicIndexes();
    for (int i = 0; i < synth::kTableSize; ++i) f(i, source[index[i]] / 258.0);
}

void convertTriangle(const std::int16_t* source, Reading reading, double q, double k, CodeTable* preview,
                     CodeTable* device) {
    // The limit is 512/8192 = 0.0625 per entry, so 4096 entries (half a period) move the device
    // integrator through 256, a full 0..255 swing. The preview integrator starts at the bottom of
    // its ±127q swing around 128.
    constexpr double limit = 512.0 / synth::kEntriesPerPeriod; // one step of a half period
    double a = 128 - 127 * q;                                  // the preview's integrator
    double b = 1.0;                                            // the device's
    readSource(source, reading, [&](int i, double h) {
        h = std::clamp(h, -limit, limit);
        a += q * h;
        b += h;
        std::int64_t p = roundHalfEven(a);
        // Only an overflow above 255 undoes the step, so the integrator cannot wind up past the
        // top. A value below 0 is shown as 0, but the integrator keeps its value.
        if (p > 255) {
            p = 255;
            a -= q * h; // the step is taken back
        } else if (p < 0) {
            p = 0;
        }
        std::int64_t d = roundHalfEven(b * k);
        if (d > 255) {
            d = 255;
            b -= h;
        } else if (d < 0) {
            d = 0;
        }
        if (preview) (*preview)[i] = static_cast<std::uint8_t>(p);
        if (device) (*device)[i] = static_cast<std::uint8_t>(d);
    });
}

// A null table is left alone. For example, old entry 0 moves to 10239, and old entry 22529 moves
// to 0.
void rotate(CodeTable* table) {
    // new[(i + 10239) mod 32768] = old[i]
    if (table) std::rotate(table->begin(), table->end() - synth::kRotation, table->end());
}

} // namespace

// ---- frequency ranges ----

const FrequencyRange& frequencyRange(int index) {
    if (index < 1 || index > kFrequencyRanges) index = 5;
    return kRangeTable[index - 1];
}

double rangeHigh(int index, bool sine) {
    // Range 8 with Sine gives 1000 (kHz); every other case uses the table's limit.
    return index == 8 && sine ? 1000.0 : frequencyRange(index).high;
}

const char* unitText(FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::MilliHertz:
        return " mHz    ";
    case FrequencyUnit::KiloHertz:
        return " kHz       ";
    case FrequencyUnit::Hertz:
        break;
    }
    return " Hz       ";
}

double toHertz(double value, FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::MilliHertz:
        return value / 1000;
    case FrequencyUnit::KiloHertz:
        return value * 1000;
    case FrequencyUnit::Hertz:
        break;
    }
    return value;
}

double fromHertz(double hertz, FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::MilliHertz:
        return hertz * 1000;
    case FrequencyUnit::KiloHertz:
        return hertz / 1000;
    case FrequencyUnit::Hertz:
        break;
    }
    return hertz;
}

int rangeForHertz(double hertz) {
    static constexpr double lowest[] = {50000, 5000, 500, 50, 5, 0.5, 0.05};
    // The first threshold met picks the range. For example, 4999 Hz fails 5000 but meets 500,
    // giving 8 − 2 = 6. NaN meets none and gives 1.
    for (int i = 0; i < 7; ++i)
        if (hertz >= lowest[i]) return 8 - i;
    return 1;
}

// ---- the numbers sent ----

int amplitudeCode(double vpp) {
    // Values past the ends saturate: 8.5 V gives round(272 − 0.8) = 271, which is clamped to 255,
    // and a negative voltage gives 0.
    return static_cast<int>(
        std::clamp<std::int64_t>(roundHalfEven(vpp * 32 - ((8 - vpp) * 0.4 + 1)), 0, 255));
}

std::uint64_t tuningWord(double hertz) {
    // For example, 1000 Hz gives floor(703687441.77664) = 703687441. Zero, negative or NaN
    // frequencies fail the test below and give 0; the top is held at 2^48 − 1.
    const double word = std::floor(kTwoPow44 * hertz / kDdsClock);
    if (!(word > 0)) return 0;
    return static_cast<std::uint64_t>(std::min(word, 0x1p48 - 1)); // 48 bits
}

SweepValues sweepValues(double start, double stop, double seconds, bool log) {
    // The tuning-word change over the sweep, scaled by the fraction bits and divided by the tick
    // count. For a linear 1000 to 10000 Hz sweep in 10 s this is 2^64·9000/(25e6·100000), about
    // 6.64e10. A falling sweep uses 2^20 even with Log, and fabs makes the increment positive.
    const double fraction = log && stop > start ? 32768.0 : 1048576.0; // 2^15 or 2^20
    double increment = std::fabs(kTwoPow44 / kDdsClock * (stop - start) * fraction / (seconds * 10000));
    if (!(increment >= 1)) increment = 1; // also catches a NaN
    increment = std::trunc(increment);
    // The low 64 bits of the integer part.
    const double wrapped = std::fmod(increment, 0x1p64);
    SweepValues v;
    v.increment = static_cast<std::uint64_t>(wrapped);
    // Ticks are 0.1 ms: 10 s gives 100000, which Log divides by 8 to 12500.
    std::int64_t ticks = roundHalfEven(std::clamp(seconds * 10000, 0.0, 4294967295.0));
    if (log) ticks /= 8;
    v.ticks = static_cast<std::uint32_t>(ticks);
    return v;
}

FrequencyBytes frequencyBytes(const FrequencyInput& in) {
    FrequencyBytes bytes{};
    // Least significant byte first: the value 0x0102 with a count of 2 writes 0x02, then 0x01.
    // Layout: bytes 0..7 increment, 8..13 tuning word, 14..17 ticks, 18 flags.
    auto put = [&bytes](int first, int count, std::uint64_t value) {
        for (int i = 0; i < count; ++i) bytes[first + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    std::uint32_t ticks = 100000;
    if (in.kind == WaveKind::Sweep) {
        const SweepValues sweep = sweepValues(in.sweepStart, in.sweepStop, in.sweepTime, in.log);
        put(0, 8, sweep.increment);
        put(8, 6, tuningWord(in.sweepStart));
        ticks = sweep.ticks;
    } else {
        put(8, 6, tuningWord(in.hertz));
        // Outside Sweep the increment bytes stay 0. Noise sends 0 ticks; every other kind sends
        // 100000.
        if (in.kind == WaveKind::Noise) ticks = 0;
    }
    put(14, 4, ticks);
    // The Log flag is sent whenever log is set, even for a kind other than Sweep.
    bytes[18] = in.kind == WaveKind::Noise ? 1 : (in.log ? 2 : 0);
    return bytes;
}

double levelCorrection(int range, double valueKHz, double previous) {
    if (range != 8) return synth::kDefaultCorrection;
    // Worked values: 1000 gives 1.0, 750 gives 0.95, 749 gives about 0.942, 500 gives 0.93, and
    // 100 gives 0.95 − 0.02/5 = 0.946.
    if (valueKHz >= 750) return 0.95 + 0.05 * (valueKHz - 750) / 250;
    if (valueKHz >= 100) return 0.95 - 0.02 / ((valueKHz - 500) * (valueKHz - 500) / 40000 + 1);
    return previous;
}

// ---- tables ----

void convert(const std::int16_t* source, Reading reading, const ConversionInput& in, CodeTable* preview,
             CodeTable* device) {
    clearUpperVectorState();
    const double k = in.k;
    // The preview is scaled by amplitude; the device only by k. At 4 V and k 0.95, q is 0.38, so
    // full-scale H spans about ±48 preview codes. The device reaches round(127·0.95 + 127) = 248.
    const double q = in.amplitude / 10 * k; // preview scale
    const Mapping mapping = mappingFor(in);
    switch (mapping) {
    case Mapping::Symmetric:
        readSource(source, reading, [&](int i, double h) {
            if (preview) (*preview)[i] = code(roundHalfEven(h * q + 127.5));
            if (device) (*device)[i] = code(roundHalfEven(h * k + 127));
        });
        break;
    case Mapping::Library:
        readSource(source, reading, [&](int i, double h) {
            if (preview) (*preview)[i] = code(roundHalfEven(127.5 - h * q));
            if (device) (*device)[i] = code(roundHalfEven(127 - h * k));
        });
        break;
    case Mapping::SquareRamped: {
        // The edges become ramps over |H| <= F/20, wider as the frequency rises.
        const double f = std::max(in.frequencyValue, 1e-9);
        readSource(source, reading, [&](int i, double h) {
            const double l = h > f / 20 ? 127.0 : (h < -f / 20 ? -127.0 : h * 2540 / f);
            if (preview) (*preview)[i] = code(roundHalfEven(l * q + 127));
            if (device) (*device)[i] = code(roundHalfEven(l * k + 127));
        });
        break;
    }
    case Mapping::Square: {
        // Only the sign of H matters, so the duty comes from where the square base crosses zero.
        // At q 0.38 the preview levels are 178 and 78; at k 0.95 the device high is 242, and the
        // low is 0.
        const std::uint8_t previewHigh = code(roundHalfEven(127.5 + 132 * q));
        const std::uint8_t previewLow = code(roundHalfEven(127.5 - 130 * q));
        const std::uint8_t deviceHigh = code(roundHalfEven(255 * k));
        readSource(source, reading, [&](int i, double h) {
            if (preview) (*preview)[i] = h > 0 ? previewHigh : previewLow;
            if (device) (*device)[i] = h > 0 ? deviceHigh : 0;
        });
        break;
    }
    case Mapping::Triangle:
        convertTriangle(source, reading, q, k, preview, device);
        break;
    }
    // Complementing happens before the rotation, and the Sine preview is left uncomplemented.
    if (preview && in.kind != WaveKind::Sine)
        for (std::uint8_t& e : *preview) e = static_cast<std::uint8_t>(255 - e);
    if (device)
        for (std::uint8_t& e : *device) e = static_cast<std::uint8_t>(255 - e);
    if (in.kind == WaveKind::Square || in.kind == WaveKind::Triangle) {
        rotate(preview);
        rotate(device);
    }
}

void extractDeviceWaveform(const CodeTable& device, DeviceWaveform& out) {
    // Each period spans 8192 entries, so j = 0..511 with a step of 16 covers entries 0..8176,
    // exactly the first period.
    for (int j = 0; j < synth::kDeviceBytes; ++j) out[j] = device[16 * j];
}

const std::int16_t* WaveTables::sineTable() {
    // Samples 0..32000 are filled (32001 values), and the rest stay 0. The lambda runs once, on
    // the first call.
    static const MasterTable table = [] {
        MasterTable t{};
        for (int i = 0; i <= synth::kPeriod; ++i)
            t[i] = static_cast<std::int16_t>(
                roundHalfEven(std::sin(2 * std::numbers::pi * i / synth::kPeriod) * synth::kFullScale));
        return t;
    }();
    return table.data();
}

WaveTables::WaveTables(std::uint64_t noiseSeed) : m_random(noiseSeed) {
    // Filling the table here means sineValid() is true from construction on.
    sine_count(); // the first Sine, Triangle or Sweep needs no computation
}

void WaveTables::wrote(bool sine, int squareDuty) {
    m_sineValid = sine;
    m_squareDuty = squareDuty;
}

void WaveTables::libraryWritten() {
    wrote(false);
}

void WaveTables::sine_count() {
    std::copy_n(sineTable(), synth::kPeriod + 1, m_master.begin());
    wrote(true);
}

void WaveTables::skew_count(int duty) {
    // x rises by 4.09575 per sample for 16000 samples (65532 = 2·32766 in total), then falls. For
    // duty 25, x starts at −16383, crosses zero near sample 4000 going up and near 28000 going
    // down, so about 75% of the period is positive. The stored value is clamped, but x itself
    // keeps running.
    double x = (0.5 - duty / 100.0) * 2 * synth::kFullScale - synth::kFullScale;
    for (int i = 0; i <= synth::kPeriod; ++i) {
        x += i <= 15999 ? 4.09575 : -4.09575;
        m_master[i] = static_cast<std::int16_t>(
            std::clamp<std::int64_t>(roundHalfEven(x), -synth::kFullScale, synth::kFullScale));
    }
    wrote(false, duty);
}

void WaveTables::sinxx_count() {
    clearUpperVectorState();
    for (int i = 0; i <= synth::kPeriod; ++i) {
        // x jumps from −1 to +1, skipping 0 to avoid dividing by zero. The sample at x = ±1 is
        // about −32155, just under full scale.
        const int x = i < 16000 ? i - 16000 : i - 15999; // 0 is skipped
        m_master[i] = static_cast<std::int16_t>(-roundHalfEven(
            std::sin(21 * std::numbers::pi * x / synth::kPeriod) * 476 * synth::kFullScale / x));
    }
    wrote(false);
}

void WaveTables::noise_count() {
    clearUpperVectorState();
    // The top 53 bits of each draw give a uniform value in [0, 1), mapped to [−1, 1). Pairs
    // outside the unit circle are redrawn (the polar Box–Muller method), and each accepted pair
    // yields two samples, so 16384 passes fill the table. The samples are scaled by 1.22, clipped
    // at ±3, and ±3 maps to ±32765.
    auto uniform = [this] { return 2 * (static_cast<double>(m_random() >> 11) * 0x1p-53) - 1; };
    for (int n = 0; n < synth::kMasterSize / 2; ++n) {
        double u, v, s;
        do {
            u = uniform();
            v = uniform();
            s = u * u + v * v;
        } while (s >= 1);
        const double f = s != 0 ? std::sqrt(-2 * std::log(s) / s) : 0.0;
        const double a = std::clamp(1.22 * u * f, -3.0, 3.0);
        const double b = std::clamp(1.22 * v * f, -3.0, 3.0);
        m_master[2 * n] = static_cast<std::int16_t>(roundHalfEven(a * 32765 / 3));
        m_master[2 * n + 1] = static_cast<std::int16_t>(roundHalfEven(b * 32765 / 3));
    }
    wrote(false);
}

void WaveTables::dcn_count() {
    m_master.fill(-synth::kFullScale);
    wrote(false);
}

void WaveTables::dcp_count() {
    m_master.fill(synth::kFullScale);
    wrote(false);
}

void WaveTables::sweep_count(double start, double stop) {
    clearUpperVectorState();
    // Cycles are normalised to the lower frequency: 1000 to 10000 Hz gives m = 500, f0 = 2 and f1
    // = 20. Because the phase uses i·f with a growing f, the local rate is f0 + 2ig, which reaches
    // about f1 at the last sample.
    const double m = std::min(start, stop) / 2;
    const double f0 = start / m, f1 = stop / m;
    const double g = (f1 - f0) / 65534;
    double f = f0;
    for (int i = 0; i < synth::kMasterSize; ++i) {
        m_chirp[i] = static_cast<std::int16_t>(
            -roundHalfEven(std::sin(2 * std::numbers::pi * i * f / 32767) * synth::kFullScale));
        f += g;
    }
}

} // namespace tarvik
