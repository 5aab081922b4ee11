/*
 * Implements per-pixel persistence. The constructor precomputes which columns and rows carry grid
 * lines or centre ticks, and allocates per-channel hit counts and a ring of stored traces.
 * buildTables fills each channel's colour table from its trace colour towards a stop colour; the
 * legend and both paint modes read these tables. graded and variable walk a trace's points with
 * the shared walk routine, write pixels straight into the image's scanlines, and then store the
 * trace in the ring, whose index advances using the duration as a mask.
 */
#include "display/Persistence.h"

#include <algorithm>
#include <cstdlib>

namespace tarvik {

namespace {

constexpr std::uint32_t kMidGrey = 8421504; // the stored value of (128, 128, 128)
constexpr int kTickSpacing = 10;            // centre-line ticks, as the graticule draws them
constexpr int kLegendEntries = 200;         // the legend shows at most table[0..200]

// Reinterpreting a scanline as QRgb words matches only images with four bytes per pixel, as every
// pixel write here assumes.
QRgb* row(QImage& image, int y) {
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

} // namespace

Persistence::Persistence(const ScreenGeometry& g)
    : m_width(g.width), m_height(g.height), m_legendLeft(g.legendLeft), m_legendRow1(g.legendRow1),
      m_legendRow2(g.legendRow2), m_gridColumn(g.width), m_gridRow(g.height), m_tickColumn(g.width),
      m_tickRow(g.height) {
    // The graticule as the screen draws it: lines every division from the origin, and the
    // centre-line ticks two pixels either side of the centre line.
    const int centre = g.top + g.gridHeight() / 2;
    for (int x = 0; x < m_width; ++x) {
        const int dx = x - g.left;
        // A column is a grid column when its distance from the left edge is a whole number of
        // divisions; with 50-pixel divisions that is dx 0, 50, 100 and so on.
        m_gridColumn[x] = dx % g.divisionWidth() == 0;
        m_tickColumn[x] = dx % kTickSpacing == 0;
    }
    for (int y = 0; y < m_height; ++y) {
        m_gridRow[y] = (y - g.top) % g.divisionHeight == 0;
        // Five rows, centre - 2 through centre + 2, carry the ticks, matching the 5-pixel tick
        // lines the screen draws.
        m_tickRow[y] = y >= centre - 2 && y <= centre + 2;
    }
    for (int ch = 0; ch < 2; ++ch) {
        // Counts are x-major: in a 700 × 500 image, pixel (2, 3) is entry 2 · 500 + 3 = 1003.
        m_hits[ch].assign(static_cast<std::size_t>(m_width) * m_height, 0);
        m_ring[ch].assign(static_cast<std::size_t>(kRingSlots) * kSlotPoints, QPoint());
    }
    // The longest colour list raises three components by up to 255 each, one per step, plus the
    // start colour. Reserving 766 entries therefore keeps buildTables from reallocating.
    m_steps.reserve(3 * 255 + 1);
}

void Persistence::clear() {
    for (int ch = 0; ch < 2; ++ch) {
        std::fill(m_hits[ch].begin(), m_hits[ch].end(), 0);
        std::fill(m_ring[ch].begin(), m_ring[ch].end(), QPoint());
        m_ringCount[ch].fill(0);
        m_ringIndex[ch] = 0;
    }
}

bool Persistence::onGraticule(int x, int y) const {
    if (!inside(x, y)) return false;
    // A tick pixel needs both a tick row and a tick column; a grid line needs only one of the two.
    return m_gridColumn[x] || m_gridRow[y] || (m_tickRow[y] && m_tickColumn[x]);
}

int Persistence::hits(int channel, int x, int y) const {
    // Coordinates off the image read as zero hits instead of indexing past the array.
    return inside(x, y) ? m_hits[channel][countIndex(x, y)] : 0;
}

// ---------------------------------------------------------------- colour tables

void Persistence::buildTables(int mode, int ramp, const ColorTable& colors) {
    const QRgb background = colors.rgb(ColorTable::Background);
    // The comparison is on the whole stored word, whose high byte is blue, so blue decides it
    // first.
    const bool lightBackground = colors.stored[ColorTable::Background] > kMidGrey;
    // Clamping to 1..767 keeps the division below from dividing by zero and keeps table[ramp] in
    // range.
    ramp = std::clamp(ramp, 1, kTableEntries - 1);
    for (int ch = 0; ch < 2; ++ch) {
        std::array<QRgb, kTableEntries>& table = m_table[ch];
        table.fill(background);
        const QRgb start = colors.rgb(ch == 0 ? ColorTable::Ch1 : ColorTable::Ch2);
        int c[3] = {qRed(start), qGreen(start), qBlue(start)};
        // Mode 2 always climbs to white; mode 3 goes to white on a light background and to black
        // on a dark one.
        const bool towardsWhite = mode == 2 || lightBackground;
        const int stop = towardsWhite ? 255 : 0;
        // Mode 2 raises one component at a time: blue, red, green for channel 1, red, green,
        // blue for channel 2. Mode 3 moves all three together.
        static constexpr int kOrder[2][3] = {{2, 0, 1}, {0, 1, 2}};
        m_steps.clear();
        auto atStop = [&] { return c[0] == stop && c[1] == stop && c[2] == stop; };
        // A start colour already at the stop gives a one-entry list, which leaves the whole table
        // in the background colour.
        if (atStop()) m_steps.push_back(qRgb(c[0], c[1], c[2]));
        while (!atStop()) {
            if (mode == 2) {
                for (int k : kOrder[ch]) {
                    // Only the first component in the order that is still below 255 moves, so each
                    // step raises exactly one component.
                    if (c[k] < 255) {
                        ++c[k];
                        break;
                    }
                }
            } else {
                // Each component not yet at the stop moves one step, so the list is as long as the
                // largest distance, at most 255 steps.
                for (int& v : c) v += v == stop ? 0 : towardsWhite ? 1 : -1;
            }
            m_steps.push_back(qRgb(c[0], c[1], c[2]));
        }
        const int m = static_cast<int>(m_steps.size());
        // Entries 0..ramp sample the list evenly from first to last. With 256 colours and ramp 31,
        // entry k takes colour k·255/31, so entry 31 is the stop colour; entries above ramp keep
        // the background.
        if (m > 1)
            for (int k = 0; k <= ramp; ++k) table[k] = m_steps[static_cast<std::size_t>(k * (m - 1) / ramp)];
    }
}

void Persistence::drawLegend(QImage& image, int ramp) const {
    const int last = std::min(ramp, kLegendEntries);
    for (int ch = 0; ch < 2; ++ch) {
        const int top = ch == 0 ? m_legendRow1 : m_legendRow2;
        // Each strip is four rows high and clipped to the image. Entry k fills columns left + 3k
        // and left + 3k + 1, leaving a one-pixel gap, and is forced opaque.
        for (int y = std::max(top, 0); y < std::min(top + 4, image.height()); ++y) {
            QRgb* line = row(image, y);
            for (int k = 0; k <= last; ++k)
                for (int x = m_legendLeft + 3 * k; x <= m_legendLeft + 3 * k + 1; ++x)
                    if (x >= 0 && x < image.width()) line[x] = m_table[ch][k] | 0xFF000000u;
        }
    }
}

// ---------------------------------------------------------------- the walk

template <class Visit>
void Persistence::walk(const QPoint* points, int count, bool joined, Visit&& visit) const {
    // Points 5 .. P - 6 alone, or the segments between them; each segment from its first
    // pixel to the one before its last, which is where the next segment starts. Pixels off
    // the count arrays are skipped; a segment with both ends inside lies inside throughout.
    if (count < 11) return;
    // Used for single points and for segments with an end off the image.
    auto checked = [&](int x, int y) {
        if (inside(x, y)) visit(x, y);
    };
    if (!joined) {
        // The first five and the last five points are never visited; with 20 points, points 5 to
        // 14 are.
        for (int i = 5; i <= count - 6; ++i) checked(points[i].x(), points[i].y());
        return;
    }
    // Bresenham line. It stops on reaching (x1, y1) without plotting it, so consecutive segments
    // share no pixel; a zero-length segment plots its one pixel once.
    auto segment = [](int x, int y, int x1, int y1, auto&& plot) {
        const int dx = std::abs(x1 - x), dy = std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        int e = dx - dy;
        do {
            plot(x, y);
            const int e2 = 2 * e;
            if (e2 > -dy) {
                e -= dy;
                x += sx;
            }
            if (e2 < dx) {
                e += dx;
                y += sy;
            }
        } while (x != x1 || y != y1);
    };
    // The last segment runs from point count - 6 to point count - 5, and the pixel of point count
    // - 5 itself is not plotted.
    for (int i = 5; i <= count - 6; ++i) {
        const int x0 = points[i].x(), y0 = points[i].y(), x1 = points[i + 1].x(), y1 = points[i + 1].y();
        if (inside(x0, y0) && inside(x1, y1))
            segment(x0, y0, x1, y1, visit);
        else
            segment(x0, y0, x1, y1, checked);
    }
}

std::vector<QPoint> Persistence::walked(std::span<const QPoint> points, bool joined) const {
    std::vector<QPoint> out;
    walk(points.data(), static_cast<int>(points.size()), joined,
         [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

void Persistence::store(int channel, std::span<const QPoint> points, int duration) {
    int& index = m_ringIndex[channel];
    // Points past kSlotPoints are not kept, so they are never walked again when the slot expires
    // or is repainted.
    const int n = static_cast<int>(std::min<std::size_t>(points.size(), kSlotPoints));
    std::copy_n(points.begin(), n,
                m_ring[channel].begin() + static_cast<std::ptrdiff_t>(index) * kSlotPoints);
    m_ringCount[channel][index] = static_cast<std::int16_t>(n);
    // The duration works as a mask: with 31 the index runs 0..31 and wraps, giving 32 slots. Any
    // value below 256 keeps the index inside the ring.
    index = (index + 1) & duration;
}

// ---------------------------------------------------------------- the two modes

void Persistence::graded(int channel, std::span<const QPoint> points, const Paint& paint, QImage& image) {
    const std::array<QRgb, kTableEntries>& table = m_table[channel];
    const int low = paint.low, high = paint.high;
    // top is the colour for counts at or above high; first is the colour for counts below low.
    const QRgb top = table[paint.ramp] | 0xFF000000u, first = table[0] | 0xFF000000u;
    // Between low and high, a count c takes entry c - low: with low 1 and high 32, count 1 gets
    // entry 0 and count 31 gets entry 30.
    auto colourOf = [&](int c) { return c < low ? first : c < high ? table[c - low] | 0xFF000000u : top; };
    std::int32_t* hits = m_hits[channel].data();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pixel = [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(bits + y * stride)[x]; };

    walk(points.data(), static_cast<int>(points.size()), paint.joined, [&](int x, int y) {
        // The colour is chosen from the count before this hit is added, so a pixel's first hit
        // shows in the first colour.
        std::int32_t& c = hits[countIndex(x, y)];
        pixel(x, y) = colourOf(c);
        ++c;
    });
    // Nothing is stored either, so the ring stays empty in infinite mode.
    if (paint.duration == 0) return; // infinite: counts only grow
    const int index = m_ringIndex[channel];
    // The slot at the current index holds the trace stored duration + 1 calls ago. Its hits are
    // removed now, and store below overwrites the slot.
    const QPoint* expiring = m_ring[channel].data() + static_cast<std::ptrdiff_t>(index) * kSlotPoints;
    const QRgb background = paint.background | 0xFF000000u, grid = paint.grid | 0xFF000000u;
    walk(expiring, m_ringCount[channel][index], paint.joined, [&](int x, int y) {
        std::int32_t& c = hits[countIndex(x, y)];
        if (c > 0) --c;
        // A pixel whose count falls to zero returns to the grid or background colour, decided by
        // the precomputed graticule.
        pixel(x, y) = c > 0 ? colourOf(c) : onGraticule(x, y) ? grid : background;
    });
    store(channel, points, paint.duration);
}

void Persistence::variable(int channel, std::span<const QPoint> points, const Paint& paint, QImage& image) {
    const std::array<QRgb, kTableEntries>& table = m_table[channel];
    const int d = paint.duration;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QRgb grid = paint.grid | 0xFF000000u;
    // Slots are visited oldest first. i = 0 is the slot about to be overwritten, and each later
    // slot is one call newer, so newer traces paint over older ones.
    for (int i = 0; i <= d; ++i) {
        const int slot = (m_ringIndex[channel] + i) & d;
        const QPoint* trace = m_ring[channel].data() + static_cast<std::ptrdiff_t>(slot) * kSlotPoints;
        // The oldest slot (i = 0) takes entry d and the newest (i = d) takes entry 0.
        const QRgb colour = table[d - i] | 0xFF000000u;
        const bool oldest = i == 0; // painted over in the stop colour, the graticule restored
        walk(trace, m_ringCount[channel][slot], paint.joined, [&](int x, int y) {
            reinterpret_cast<QRgb*>(bits + y * stride)[x] = oldest && onGraticule(x, y) ? grid : colour;
        });
    }
    // The trace passed in is not painted on this call. It is stored, and on the next call it is
    // the newest slot, painted in entry 0.
    store(channel, points, d);
}

} // namespace tarvik
