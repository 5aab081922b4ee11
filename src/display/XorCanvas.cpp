/*
 * Holds an RGB32 image and draws on it in two ways: plain drawing writes colours with the alpha
 * byte forced opaque, and XOR drawing first marks each pixel of a figure once in a per-pixel mark
 * buffer, then flips every marked pixel with a mask, so pixels shared by overlapping segments are
 * not flipped back. Lines and polylines share one integer Bresenham walk. Every call that changes
 * the image increments m_generation.
 */
#include "display/XorCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>
#include <cstring>

namespace tarvik {

// The mark buffer holds one byte per pixel; m_touched lists the marked indices so clearing them
// does not scan the whole image.
XorCanvas::XorCanvas(int width, int height)
    : m_image(width, height, QImage::Format_RGB32), m_marks(static_cast<std::size_t>(width) * height, 0) {
    m_image.fill(Qt::black);
    m_touched.reserve(8192);
}

// Returns the colour without its alpha byte, and 0 outside the image.
QRgb XorCanvas::pixel(int x, int y) const {
    return inside(x, y) ? reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x] & 0xFFFFFFu : 0;
}

void XorCanvas::fill(QRgb colour) {
    m_image.fill(colour | 0xFF000000u);
    ++m_generation;
}

void XorCanvas::setPixel(int x, int y, QRgb colour) {
    if (!inside(x, y)) return;
    reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour | 0xFF000000u;
    ++m_generation;
}

// With includeLast false the end point is left out, so joined segments do not plot their shared
// vertex twice. From (0,0) to (3,1) it plots (0,0), (1,0), (2,1), (3,1).
template <class F> void XorCanvas::bresenham(int x0, int y0, int x1, int y1, bool includeLast, F&& plot) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        const bool last = x0 == x1 && y0 == y1;
        if (last && !includeLast) return;
        plot(x0, y0);
        if (last) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void XorCanvas::line(int x0, int y0, int x1, int y1, QRgb colour) {
    bresenham(x0, y0, x1, y1, true, [&](int x, int y) {
        if (inside(x, y)) reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour | 0xFF000000u;
    });
    ++m_generation;
}

// Plots the 1st, 3rd, 5th … step of the walk, counting steps outside the image too.
void XorCanvas::dottedLine(int x0, int y0, int x1, int y1, QRgb colour) {
    int n = 0;
    bresenham(x0, y0, x1, y1, true, [&](int x, int y) {
        if (n++ % 2 == 0 && inside(x, y))
            reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour | 0xFF000000u;
    });
    ++m_generation;
}

// Clipped to the image, so a rectangle partly or wholly outside is cut or skipped.
void XorCanvas::fillRect(int x, int y, int w, int h, QRgb colour) {
    for (int row = std::max(0, y); row < std::min(height(), y + h); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(m_image.scanLine(row));
        for (int col = std::max(0, x); col < std::min(width(), x + w); ++col)
            line[col] = colour | 0xFF000000u;
    }
    ++m_generation;
}

void XorCanvas::polyline(std::span<const QPoint> points, QRgb colour, bool joined, int width) {
    if (points.empty()) return;
    // A width of w sets w rows downward from each point; 0 or less counts as 1.
    auto plot = [&](int x, int y) {
        for (int row = y; row < y + std::max(width, 1); ++row)
            if (inside(x, row)) reinterpret_cast<QRgb*>(m_image.scanLine(row))[x] = colour | 0xFF000000u;
    };
    if (joined) {
        for (std::size_t i = 1; i < points.size(); ++i)
            bresenham(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), false, plot);
        plot(points.back().x(), points.back().y());
    } else {
        for (const QPoint& p : points) plot(p.x(), p.y());
    }
    ++m_generation;
}

namespace {

QFont screenFont(bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setBold(bold);
    return font;
}

} // namespace

int XorCanvas::textWidth(const QString& text) {
    return QFontMetrics(screenFont()).horizontalAdvance(text);
}

int XorCanvas::textHeight() {
    return QFontMetrics(screenFont()).height();
}

// The box behind the text is the font's advance by its line height, filled before the glyphs are
// drawn.
void XorCanvas::text(int x, int y, const QString& text, QRgb colour, QRgb cell, bool bold) {
    if (text.isEmpty()) return;
    const QFontMetrics metrics(screenFont(bold));
    fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), cell);
    this->text(x, y, text, colour, bold);
}

void XorCanvas::text(int x, int y, const QString& text, QRgb colour, bool bold) {
    if (text.isEmpty()) return;
    QPainter p(&m_image);
    p.setFont(screenFont(bold));
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(QColor::fromRgb(colour));
    // Text is clipped to a 400 by 16 pixel box from (x, y).
    p.drawText(QRect(x, y, 400, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    ++m_generation;
}

void XorCanvas::drawImage(int x, int y, const QImage& picture) {
    QPainter p(&m_image);
    p.drawImage(x, y, picture);
    ++m_generation;
}

// A source of another size or format replaces the image with a deep copy; otherwise the pixel
// bytes are copied in place.
void XorCanvas::copyFrom(const XorCanvas& other) {
    if (other.m_image.size() != m_image.size() || other.m_image.format() != m_image.format()) {
        m_image = other.m_image.copy();
    } else {
        const qsizetype bytes = std::min(m_image.sizeInBytes(), other.m_image.sizeInBytes());
        std::memcpy(m_image.bits(), other.m_image.constBits(), static_cast<std::size_t>(bytes));
    }
    ++m_generation;
}

void XorCanvas::xorPixel(int x, int y, std::uint32_t mask) {
    if (!inside(x, y)) return;
    reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] ^= mask;
    ++m_generation;
}

// Each pixel is listed once, however often a figure passes over it.
void XorCanvas::mark(int x, int y) {
    if (!inside(x, y)) return;
    const std::int32_t index = y * width() + x;
    if (m_marks[static_cast<std::size_t>(index)]) return;
    m_marks[static_cast<std::size_t>(index)] = 1;
    m_touched.push_back(index);
}

// Clears each mark as it flips, leaving the buffer empty for the next figure.
void XorCanvas::invertMarked(std::uint32_t mask) {
    QRgb* bits = reinterpret_cast<QRgb*>(m_image.bits());
    for (const std::int32_t index : m_touched) {
        bits[index] ^= mask;
        m_marks[static_cast<std::size_t>(index)] = 0;
    }
    m_touched.clear();
    ++m_generation;
}

void XorCanvas::xorPolyline(std::span<const QPoint> points, std::uint32_t mask, bool joined, int width) {
    if (points.empty()) return;
    // Collect the figure's pixels once each, then invert them.
    auto plot = [&](int x, int y) {
        mark(x, y);
        // Unlike polyline, any width above 1 adds only the row below.
        if (width > 1) mark(x, y + 1);
    };
    if (joined) {
        for (std::size_t i = 1; i < points.size(); ++i)
            bresenham(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), false, plot);
        plot(points.back().x(), points.back().y());
    } else {
        for (const QPoint& p : points) plot(p.x(), p.y());
    }
    invertMarked(mask);
}

void XorCanvas::xorDottedLine(int x0, int y0, int x1, int y1, std::uint32_t mask) {
    int n = 0;
    bresenham(x0, y0, x1, y1, true, [&](int x, int y) {
        // The inside check happens in mark, so steps outside the image still count for the
        // dotting.
        if (n++ % 2 == 0) mark(x, y);
    });
    invertMarked(mask);
}

} // namespace tarvik
