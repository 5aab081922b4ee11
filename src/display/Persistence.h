#pragma once
// The pixel work of colour-graded and variable persistence for one screen: per channel a hit
// count for every pixel of the image, a ring of earlier traces and a colour table, the
// legend of the tables, and the two routines that paint a trace into the picture pixel by
// pixel. Everything is sized from the screen's geometry and allocated once; painting
// allocates nothing.

#include "display/Colors.h"
#include "display/ScreenGeometry.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvik {

class Persistence {
public:
    static constexpr int kTableEntries = 768; // colour table: ramps of up to 767 steps
    static constexpr int kRingSlots = 256;    // stored traces per channel
    static constexpr int kSlotPoints = 1000;  // points kept of a stored trace

    // What a call paints with, besides the channel's table.
    struct Paint {
        QRgb background = 0;
        QRgb grid = 0;          // the graticule's colour
        int low = 1, high = 32; // mode 2: the hit counts where the ramp starts and ends
        int ramp = 31;          // N: the last table entry in use
        int duration = 31;      // the duration minus one (a mask); mode 2: 0 is infinite
        bool joined = true;     // "Dot Join": the points are walked as segments
    };

    explicit Persistence(const ScreenGeometry& geometry);

    // Every hit count, stored trace and ring index back to zero.
    void clear();
    // Both channels' tables for `mode` (2 or 3) with ramp length `ramp`, from the colours.
    void buildTables(int mode, int ramp, const ColorTable& colors);
    // The tables' legend: channel 1's strip above the graticule, channel 2's at the bottom.
    void drawLegend(QImage& image, int ramp) const;

    // Colour graded (mode 2): the trace's pixels count one more hit, the trace stored
    // `duration` + 1 calls ago one less; each pixel shows the colour of its count.
    void graded(int channel, std::span<const QPoint> points, const Paint& paint, QImage& image);
    // Variable (mode 3): the `duration` newest stored traces in a ramp towards the stop
    // colour, the oldest painted over in the stop colour; then the trace is stored.
    void variable(int channel, std::span<const QPoint> points, const Paint& paint, QImage& image);

    // Pixel (x, y) lies on a graticule line or a centre-line tick.
    bool onGraticule(int x, int y) const;
    // The pixels a trace's points cover, in the order they are painted (for checking).
    std::vector<QPoint> walked(std::span<const QPoint> points, bool joined) const;

    const std::array<QRgb, kTableEntries>& table(int channel) const { return m_table[channel]; }
    int hits(int channel, int x, int y) const;
    int ringIndex(int channel) const { return m_ringIndex[channel]; }

private:
    template <class Visit> void walk(const QPoint* points, int count, bool joined, Visit&& visit) const;
    void store(int channel, std::span<const QPoint> points, int duration);
    int countIndex(int x, int y) const { return x * m_height + y; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int m_width, m_height; // the count arrays cover the image
    int m_legendLeft, m_legendRow1, m_legendRow2;
    std::vector<std::uint8_t> m_gridColumn, m_gridRow, m_tickColumn, m_tickRow;
    std::array<std::array<QRgb, kTableEntries>, 2> m_table{};
    std::array<std::vector<std::int32_t>, 2> m_hits;                   // x-major counts
    std::array<std::vector<QPoint>, 2> m_ring;                         // kRingSlots × kSlotPoints
    std::array<std::array<std::int16_t, kRingSlots>, 2> m_ringCount{}; // points in each slot
    std::array<int, 2> m_ringIndex{};
    std::vector<QRgb> m_steps; // colour list while a table is built
};

} // namespace tarvik
