// The generator's numbers against values computed independently: uploaded bytes, preview
// ranges, amplitude codes, tuning words, sweep values, the level correction, and the preview
// picture.

#include "generator/Synthesis.h"
#include "generator/Curve.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace tarvik;

namespace {

struct Converted {
    CodeTable preview{};
    CodeTable device{};
    DeviceWaveform bytes{};
};

// The tables of a kind whose master table `tables` holds, as the engine converts them.
std::unique_ptr<Converted> convertKind(const WaveTables& tables, WaveKind kind, double amplitude = 4.0,
                                       int range = 5, double frequency = 500,
                                       double k = synth::kDefaultCorrection) {
    auto c = std::make_unique<Converted>();
    const Reading reading =
        kind == WaveKind::Noise || kind == WaveKind::DC ? Reading::Linear : Reading::Periodic;
    convert(tables.master().data(), reading, {kind, amplitude, k, range, frequency}, &c->preview, &c->device);
    extractDeviceWaveform(c->device, c->bytes);
    return c;
}

std::pair<int, int> span(const CodeTable& t) {
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    return {*lo, *hi};
}

// The byte indexes holding `value`, as one contiguous run [first, last]; {-1, -1} when the
// bytes holding it are not one run.
std::pair<int, int> run(const DeviceWaveform& bytes, int value) {
    int first = -1, last = -1;
    for (int j = 0; j < synth::kDeviceBytes; ++j) {
        if (bytes[j] != value) continue;
        if (first < 0) first = j;
        if (last >= 0 && last != j - 1) return {-1, -1};
        last = j;
    }
    return {first, last};
}

} // namespace

TEST(Synthesis, SineUploadsAndPreviewSpans) {
    WaveTables tables(1);
    const auto c = convertKind(tables, WaveKind::Sine);
    const std::pair<int, int> expected[] = {{0, 128},   {32, 82},   {64, 43},   {128, 7},   {192, 43},
                                            {256, 128}, {320, 213}, {384, 249}, {448, 213}, {511, 129}};
    for (auto [j, value] : expected) EXPECT_EQ(c->bytes[j], value) << "byte " << j;
    EXPECT_EQ(span(c->device), std::make_pair(7, 249));
    EXPECT_EQ(span(c->preview), std::make_pair(79, 176));
    EXPECT_EQ(span(convertKind(tables, WaveKind::Sine, 8.0)->preview), std::make_pair(31, 224));
    // Range 8 near 1000 kHz: k reaches 1.0 and the table spans 1..255.
    EXPECT_EQ(span(convertKind(tables, WaveKind::Sine, 4.0, 8, 1000, 1.0)->device), std::make_pair(1, 255));
}

TEST(Synthesis, SquareIsTwoCodesHighForTheDutyCycle) {
    WaveTables tables(1);
    struct Case {
        int duty;
        int value;
        std::pair<int, int> bytes;
    };
    for (const Case& c : {Case{50, 255, {0, 255}}, Case{25, 255, {64, 191}}, Case{10, 255, {103, 153}},
                          Case{90, 13, {359, 409}}}) {
        tables.skew_count(c.duty);
        const auto t = convertKind(tables, WaveKind::Square);
        EXPECT_EQ(run(t->bytes, c.value), c.bytes) << "duty " << c.duty;
        EXPECT_EQ(std::set<int>(t->device.begin(), t->device.end()), (std::set<int>{13, 255})) << c.duty;
    }
    // In range 8 the edges become ramps whose width grows with the frequency.
    tables.skew_count(50);
    auto codesOf = [&](double kHz) {
        const auto t = convertKind(tables, WaveKind::Square, 4.0, 8, kHz);
        return std::set<int>(t->bytes.begin(), t->bytes.end()).size();
    };
    EXPECT_GT(codesOf(500), 20u);
    EXPECT_GT(codesOf(500), codesOf(60));
}

TEST(Synthesis, TriangleIntegratesTheSineSign) {
    WaveTables tables(1);
    const auto c = convertKind(tables, WaveKind::Triangle);
    const int expected[] = {133, 193, 254, 193, 132, 72, 11, 72, 132};
    for (int n = 0; n < 9; ++n) {
        const int j = std::min(64 * n, 511);
        EXPECT_EQ(c->bytes[j], expected[n]) << "byte " << j;
    }
    // Before the complement the device entries run from 1 to 244 and back: never clipped.
    EXPECT_EQ(span(c->device), std::make_pair(11, 254));
}

TEST(Synthesis, OtherKindsFillTheirTables) {
    WaveTables tables(7);
    tables.dcn_count();
    const auto plus = convertKind(tables, WaveKind::DC);
    EXPECT_EQ(span(plus->device), std::make_pair(249, 249));
    EXPECT_EQ(span(plus->preview), std::make_pair(176, 176));
    tables.dcp_count();
    EXPECT_EQ(span(convertKind(tables, WaveKind::DC)->device), std::make_pair(7, 7));
    EXPECT_FALSE(tables.sineValid());

    tables.sinxx_count();
    EXPECT_EQ(tables.master()[15999], tables.master()[16000]);
    EXPECT_LT(tables.master()[16000], -32000); // the main lobe, stored negated
    const DeviceWaveform lobe = convertKind(tables, WaveKind::SineXX)->bytes;
    EXPECT_EQ(*std::max_element(lobe.begin(), lobe.end()), lobe[256]); // and uploaded high

    tables.noise_count();
    const MasterTable first = tables.master();
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 32765); // limited at three sigma
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), -32765);
    tables.noise_count();
    EXPECT_NE(first, tables.master()); // a new draw each time
    WaveTables same(7);
    same.noise_count();
    EXPECT_EQ(first, same.master()); // the seed decides
}

TEST(Synthesis, AmplitudeCodesAndTuningWords) {
    for (auto [volts, expected] : {std::pair{8.0, 255}, {4.0, 125}, {0.2, 2}, {1.75, 52}})
        EXPECT_EQ(amplitudeCode(volts), expected) << volts;
    const FrequencyBytes thousand = frequencyBytes({WaveKind::Sine, 1000, 0, 0, 0, false});
    const FrequencyBytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 17, 107, 241, 41, 0, 0, 160, 134, 1, 0, 0};
    EXPECT_EQ(thousand, expected);
    EXPECT_EQ(tuningWord(0.075), 52776u);
    const FrequencyBytes noise = frequencyBytes({WaveKind::Noise, 1000, 0, 0, 0, true});
    EXPECT_EQ(noise[14], 0); // no ticks
    EXPECT_EQ(noise[18], 1);
}

TEST(Synthesis, SweepValues) {
    EXPECT_EQ(sweepValues(1000, 10000, 10, false).increment, 66408278665u);
    EXPECT_EQ(sweepValues(1000, 10000, 10, false).ticks, 100000u);
    EXPECT_EQ(sweepValues(1000, 10000, 10, true).increment, 2075258708u);
    EXPECT_EQ(sweepValues(1000, 10000, 10, true).ticks, 12500u);
    EXPECT_EQ(sweepValues(1000, 1000, 10, false).increment, 1u); // at least 1
    const FrequencyBytes b = frequencyBytes({WaveKind::Sweep, 5, 1000, 10000, 10, true});
    EXPECT_EQ(b[8], 17); // the tuning word of the start
    EXPECT_EQ(b[18], 2); // "Log"
}

TEST(Synthesis, LevelCorrectionKeepsItsHistoryBelow100kHz) {
    EXPECT_DOUBLE_EQ(levelCorrection(8, 500, 0.95), 0.93);
    EXPECT_DOUBLE_EQ(levelCorrection(8, 1000, 0.95), 1.0);
    EXPECT_DOUBLE_EQ(levelCorrection(8, 750, 0.5), 0.95);
    EXPECT_DOUBLE_EQ(levelCorrection(8, 60, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(levelCorrection(7, 40, 1.0), 0.95);
}

TEST(Synthesis, FrequencyRangesAndUnits) {
    EXPECT_EQ(rangeForHertz(50000), 8);
    EXPECT_EQ(rangeForHertz(49999), 7);
    EXPECT_EQ(rangeForHertz(0.075), 2);
    EXPECT_EQ(rangeForHertz(0.02), 1);
    EXPECT_STREQ(unitText(frequencyRange(1).unit), " mHz    ");
    EXPECT_STREQ(unitText(frequencyRange(5).unit), " Hz       ");
    EXPECT_STREQ(unitText(frequencyRange(8).unit), " kHz       ");
    EXPECT_EQ(rangeHigh(8, true), 1000);
    EXPECT_EQ(rangeHigh(8, false), 500);
}

// ---- the preview picture ----

namespace {

constexpr QRgb kBlue = 0x0000FF;

// The blue rows of a column, top to bottom.
std::vector<int> blueRows(const XorCanvas& c, int x) {
    std::vector<int> rows;
    for (int y = 0; y < c.height(); ++y)
        if (c.pixel(x, y) == kBlue) rows.push_back(y);
    return rows;
}

} // namespace

TEST(Curve, DcSquareAndTheOffState) {
    WaveTables tables(1);
    XorCanvas image(kCurveWidth, kCurveHeight);

    tables.dcn_count();
    const auto dc = convertKind(tables, WaveKind::DC);
    CurveInput in;
    in.kind = WaveKind::DC;
    in.preview = &dc->preview;
    in.outputOff = false;
    Curve(image, in);
    EXPECT_EQ(blueRows(image, 40), (std::vector<int>{89, 90})); // below the centre line at 64
    EXPECT_EQ(image.pixel(40, 64), 0x000000u);
    EXPECT_EQ(image.pixel(0, 0), 0x000000u);   // the frame
    EXPECT_EQ(image.pixel(16, 30), 0x808080u); // a grid line
    EXPECT_EQ(image.pixel(20, 30), 0xFFFFFFu);

    // Square at duty 25: the largest entry's level for the first quarter of each period; in
    // Peak Offset mode for the first three quarters.
    tables.skew_count(25);
    const auto square = convertKind(tables, WaveKind::Square);
    in.kind = WaveKind::Square;
    in.preview = &square->preview;
    in.duty = 25;
    Curve(image, in);
    const int top = blueRows(image, 10).front();
    EXPECT_LT(top, 64);
    EXPECT_EQ(blueRows(image, 30).front(), blueRows(image, 50).front()); // low after the quarter
    EXPECT_GT(blueRows(image, 30).front(), 64);
    EXPECT_EQ(blueRows(image, 90).front(), top); // the second period
    in.peakOffset = true;
    Curve(image, in);
    EXPECT_EQ(blueRows(image, 50), blueRows(image, 10)); // high for three quarters
    EXPECT_NE(blueRows(image, 70), blueRows(image, 10));

    in.outputOff = true;
    Curve(image, in);
    for (int x = 0; x < kCurveWidth; ++x) ASSERT_TRUE(blueRows(image, x).empty());
}
