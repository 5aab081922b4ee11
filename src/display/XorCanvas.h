#pragma once
// A persistent screen image on which figures are drawn with inverting pens: for a colour c
// on the background b every pixel of the figure becomes pixel ^ ((c ^ b) & 0xFFFFFF), so the
// figure shows exactly c on the background and drawing it a second time restores the image
// bit for bit. Lines use one end-point rule everywhere (the last pixel of a segment belongs
// to the next one; the final point of a figure is drawn once) and an inverting figure
// touches each of its pixels exactly once, however its segments cross or overlap.

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvik {

class XorCanvas {
public:
    XorCanvas(int width, int height);

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // Grows on every change, so a view repaints only when the picture changed.
    std::uint64_t generation() const { return m_generation; }

    QRgb pixel(int x, int y) const;

    // ---- copy mode ----
    void fill(QRgb colour);
    void setPixel(int x, int y, QRgb colour);
    void line(int x0, int y0, int x1, int y1, QRgb colour); // both end points drawn
    void fillRect(int x, int y, int w, int h, QRgb colour);
    // A polyline (joined when `joined`, single pixels otherwise) in one colour; with width 2
    // every pixel is doubled downwards.
    void polyline(std::span<const QPoint> points, QRgb colour, bool joined = true, int width = 1);
    // Every other pixel of a line, starting with the first.
    void dottedLine(int x0, int y0, int x1, int y1, QRgb colour);
    // The image was painted directly (through scanLine()).
    void markChanged() { ++m_generation; }
    // Text without smoothing, so that writing it again in the background colour removes it.
    // (x, y) is the top-left corner of the text cell.
    void text(int x, int y, const QString& text, QRgb colour, bool bold = false);
    // The same on a filled text cell.
    void text(int x, int y, const QString& text, QRgb colour, QRgb cell, bool bold = false);
    // A picture drawn with its top-left corner at (x, y), clipped to the image.
    void drawImage(int x, int y, const QImage& picture);
    // The whole image of a canvas of the same size, without allocating.
    void copyFrom(const XorCanvas& other);
    static int textWidth(const QString& text); // pixels, in the font text() draws with
    static int textHeight();

    // ---- inverting mode; mask = (colour ^ background) & 0xFFFFFF ----
    static std::uint32_t penMask(QRgb colour, QRgb background) { return (colour ^ background) & 0xFFFFFFu; }
    void xorPixel(int x, int y, std::uint32_t mask);
    // A polyline through the points (joined when `joined`, single pixels otherwise). With
    // width 2 every pixel is doubled downwards.
    void xorPolyline(std::span<const QPoint> points, std::uint32_t mask, bool joined = true, int width = 1);
    // Every other pixel of a horizontal or vertical line, starting with the first.
    void xorDottedLine(int x0, int y0, int x1, int y1, std::uint32_t mask);

private:
    template <class F> static void bresenham(int x0, int y0, int x1, int y1, bool includeLast, F&& plot);
    void mark(int x, int y);
    void invertMarked(std::uint32_t mask); // each marked pixel once, then the marks are cleared
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

    QImage m_image;
    std::uint64_t m_generation = 0;
    std::vector<std::uint8_t> m_marks;   // pixels already taken by the figure being drawn
    std::vector<std::int32_t> m_touched; // their indexes, to clear the marks afterwards
};

// A text written in a colour and remembered, so that writing it again in the background takes
// it away. An opaque text is written on a cell filled with the background.
struct CanvasText {
    QString text;
    int x = 0;
    int y = 0;
    QRgb colour = 0;
    bool bold = false;
    bool drawn = false;

    void write(XorCanvas& canvas, QRgb in, QRgb background, bool opaque) const {
        if (opaque)
            canvas.text(x, y, text, in, background, bold);
        else
            canvas.text(x, y, text, in, bold);
    }
    // Shows `newText` (none when empty) at (newX, newY); the text shown before is taken away first
    // when anything of it differs.
    void set(XorCanvas& canvas, QRgb background, bool opaque, const QString& newText, int newX, int newY,
             QRgb newColour, bool newBold = false) {
        if (drawn && text == newText && x == newX && y == newY && colour == newColour && bold == newBold)
            return;
        if (drawn) write(canvas, background, background, opaque);
        *this = CanvasText{newText, newX, newY, newColour, newBold, !newText.isEmpty()};
        if (drawn) write(canvas, colour, background, opaque);
    }
};

// A figure drawn in the inverting mode: drawing it again takes it away and restores the image.
struct XorFigure {
    std::vector<QPoint> points;
    std::uint32_t mask = 0;
    bool joined = true;
    int width = 1;
    bool drawn = false;

    void toggle(XorCanvas& canvas) {
        canvas.xorPolyline(points, mask, joined, width);
        drawn = !drawn;
    }
    // Shows the figure given, or none when not wanted: a figure on the canvas that differs is
    // taken away first.
    void set(XorCanvas& canvas, bool wanted, std::vector<QPoint> newPoints, std::uint32_t newMask,
             bool newJoined) {
        if (drawn && (!wanted || points != newPoints || mask != newMask || joined != newJoined))
            toggle(canvas);
        if (wanted && !drawn) {
            points = std::move(newPoints);
            mask = newMask;
            joined = newJoined;
            toggle(canvas);
        }
    }
};

} // namespace tarvik
