/*
 * Draws the generator's preview into the image: a grey 10-by-8 grid with a black border and centre
 * line, then the waveform in blue. The waveform comes from a table of 8-bit codes with 127 as the
 * middle, scaled by k and shifted by the offset code. The kind chooses how the table is read: two
 * periods stretched over the width, one period, the raw entries for noise, a minimum/maximum
 * envelope for the sweep, or straight segments between the table's extremes for square and
 * triangle.
 */
#include "generator/Curve.h"

#include "base/Numbers.h"

#include <algorithm>

namespace tarvik {

namespace {

constexpr QRgb kWhite = 0xFFFFFF, kGrey = 0x808080, kBlack = 0x000000, kBlue = 0x0000FF;

// The waveform's pen: two pixels wide, the second pixel under the first.
class Pen {
public:
    // Each segment is drawn twice, one row apart, so the trace is two pixels thick.
    explicit Pen(XorCanvas& image) : m_image(image) {}
    void moveTo(int x, int y) {
        m_x = x;
        m_y = y;
    }
    void lineTo(int x, int y) {
        m_image.line(m_x, m_y, x, y, kBlue);
        m_image.line(m_x, m_y + 1, x, y + 1, kBlue);
        moveTo(x, y);
    }

private:
    XorCanvas& m_image;
    int m_x = 0, m_y = 0;
};

} // namespace

void Curve(XorCanvas& image, const CurveInput& in) {
    const int w = image.width(), h = image.height();
    image.fill(kWhite);
    // With integer division the last grid line can fall short of the right or bottom edge; the
    // border lines drawn next close the frame.
    for (int j = 0; j <= 8; ++j) image.line(0, j * (h / 8), w - 1, j * (h / 8), kGrey);
    for (int i = 0; i <= 10; ++i) image.line(i * (w / 10), 0, i * (w / 10), h - 1, kGrey);
    image.line(0, 0, w - 1, 0, kBlack);
    image.line(0, h - 1, w - 1, h - 1, kBlack);
    image.line(0, 0, 0, h - 1, kBlack);
    image.line(w - 1, 0, w - 1, h - 1, kBlack);
    image.line(0, h / 2, w - 1, h / 2, kBlack);
    // Nothing more is drawn when the output is off, there is no table, or the kind is None; the
    // grid alone remains.
    if (in.outputOff || !in.preview || in.kind == WaveKind::None) return;

    const CodeTable& preview = *in.preview;
    const double k = in.k;
    // The offset shift in pixels: code 127 gives 0, and a higher code moves the trace up by (code
    // - 127)/255 of half the height.
    const double v = (in.offsetCode - 127) / 255.0 * h / 2;
    // Level 0 is the centre row and positive levels go down. Example: h 200, k 1, offset 127 and
    // code 255 give level 2·128/255 ≈ 1.004, so row round(100 + 100.4) = 200.
    auto row = [&](double level) { return static_cast<int>(roundHalfEven(h / 2.0 + level * h / 2 - v)); };
    auto down = [&](int e) { return row(2.0 * (e - 127) / (255 * k)); };
    auto up = [&](int e) { return row(-2.0 * (e - 127) / (255 * k)); };
    Pen pen(image);

    // Point by point: a move to column 0, then a line to every column.
    auto plot = [&](auto&& yForColumn) {
        pen.moveTo(0, yForColumn(0));
        // x runs up to w inclusive, so the last line reaches the right edge.
        for (int x = 1; x <= w; ++x) pen.lineTo(x, yForColumn(x));
    };
    // Two periods across the image: the read position returns to 0 when it would pass 8192.
    auto twoPeriods = [&](auto&& yForEntry) {
        // The step lets w columns cover two periods. The read position restarts at 0 instead of
        // wrapping, so the remainder is dropped. Example: w 400 gives a step of 40.96 entries.
        const double step = 2.0 * synth::kEntriesPerPeriod / w;
        double p = 0;
        plot([&](int) {
            const int y = yForEntry(preview[roundHalfEven(p)]);
            p = p + step > synth::kEntriesPerPeriod ? 0 : p + step;
            return y;
        });
    };

    switch (in.kind) {
    case WaveKind::Sine:
        // The sine is mirrored about 128 instead of 127, so it runs the other way from down().
        twoPeriods([&](int e) { return row(2.0 * (128 - e) / (255 * k)); });
        break;
    case WaveKind::Library:
        twoPeriods(down);
        break;
    case WaveKind::DC:
        // DC ignores k, so its level does not follow the amplitude scaling.
        twoPeriods([&](int e) { return row(2.0 * (e - 127) / 255); });
        break;
    case WaveKind::SineXX: {
        const double step = double(synth::kEntriesPerPeriod) / w;
        // One period is stretched across the width, sampled once per column.
        plot([&](int x) { return down(preview[roundHalfEven(x * step)]); });
        break;
    }
    case WaveKind::Noise:
        // Noise reads entries 0..w directly, one per column.
        plot([&](int x) { return down(preview[x]); });
        break;
    case WaveKind::Sweep: {
        // The envelope: the smallest and largest of the next entries of each column.
        const int n = static_cast<int>(roundHalfEven(double(synth::kPeriod) / w));
        plot([&](int x) {
            const int first = std::min(1 + x * n, synth::kPeriod);
            const int last = std::min(first + n, synth::kPeriod);
            int u = 255, t = 0;
            for (int i = first; i <= last; ++i) {
                u = std::min<int>(u, preview[i]);
                t = std::max<int>(t, preview[i]);
            }
            // When the minimum and maximum lie on the same side of the middle, their mean is
            // drawn; otherwise odd columns take the minimum and even columns the maximum, so the
            // zigzag fills the envelope.
            const bool sameSide = (u > 126 && t > 126) || (u < 127 && t < 127);
            const int e = sameSide ? static_cast<int>(roundHalfEven((u + t) / 2.0)) : (x % 2 ? u : t);
            return down(e);
        });
        break;
    }
    case WaveKind::Square:
    case WaveKind::Triangle: {
        // Both extremes start at the middle code, so a table on one side only still reaches the
        // centre.
        int a = 127, b = 127; // the largest and smallest entries
        for (const std::uint8_t e : preview) {
            a = std::max<int>(a, e);
            b = std::min<int>(b, e);
        }
        // peakOffset selects down() instead of up(), which turns the drawn wave upside down.
        const int ya = in.peakOffset ? down(a) : up(a);
        const int yb = in.peakOffset ? down(b) : up(b);
        if (in.kind == WaveKind::Triangle) {
            pen.moveTo(0, yb);
            pen.lineTo(w / 4, ya);
            pen.lineTo(w / 2, yb);
            pen.lineTo(3 * w / 4, ya);
            pen.lineTo(w, yb);
            break;
        }
        // Example: duty 25 without peakOffset and w 400 give a period of 200 and an edge at 50, so
        // each period stays at ya for 50 columns and at yb for 150.
        const double high = in.peakOffset ? 1 - in.duty / 100.0 : in.duty / 100.0;
        const int period = w / 2;
        const int edge = static_cast<int>(roundHalfEven(high * period));
        // The first period starts at column 1, and the second ends at w - 1, inside the border.
        pen.moveTo(1, ya);
        for (int p = 0; p < 2; ++p) {
            const int start = p * period;
            const int end = p == 1 ? w - 1 : start + period;
            pen.lineTo(start + edge, ya);
            pen.lineTo(start + edge, yb);
            pen.lineTo(end, yb);
            pen.lineTo(end, ya);
        }
        break;
    }
    case WaveKind::None:
        break;
    }
}

} // namespace tarvik
