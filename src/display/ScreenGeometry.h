#pragma once
// Where the oscilloscope screen puts things. The main screen and the big screen are two
// values of this one description, drawn by the same renderer.
//
// Vertical places are given as on the main screen, k pixels below the graticule top, and
// land at row(k) = top + k·yScale: the big screen has twice the vertical resolution. Texts
// are placed as on the main screen too, as an offset from the graticule's left edge on the
// label row or the readout row; the big screen spreads them over its wider graticule.

#include <QPoint>

namespace tarvik {

struct ScreenGeometry {
    enum class TextRow { Label, Readout }; // above the graticule, below it

    int width = 672; // image size
    int height = 299;
    int left = 11;           // graticule origin: width / 2 - 325
    int top = 20;            //                   height / 2 - 129
    int divisionsX = 13;     // 50-pixel divisions across
    int divisionHeight = 32; // pixels per vertical division
    int yScale = 1;          // pixels per level
    int labelRow = 3;        // y of the label row above the graticule
    int textRow = 279;       // y of the readout row below it: height - 20
    int gridBottom = 276;    // last row of the vertical lines (big screen: a horizontal line there too)
    int frameBottom = 277;   // the frame's bottom row, onto which points of level 0 are moved
    int topClipRow = 19;     // where points of level 255 are moved in the time view
    int edgeTickGroups = 4;  // groups of ten ticks on the left and right edges, one group per 64 rows
    // The colour legend of the persistence modes: its first column, and the top rows of
    // channel 1's strip (above the graticule) and channel 2's (under the readout row).
    int legendLeft = 11;
    int legendRow1 = 14;
    int legendRow2 = 292;
    int parameterLabelX = 470; // "Show on Screen": the labels' column
    // The text annotation is kept in main-screen coordinates (x, y); its line i is drawn at
    // (x + annotationDx, yScale·y + annotationDy + 13·i), and a right click at (cx, cy) places
    // it at (cx + clickDx, cy / yScale + clickDy).
    int annotationDx = 0;
    int annotationDy = 0;
    int clickDx = 0;
    int clickDy = 0;
    bool spreadTexts = false; // texts placed for the main screen are spread over a wider graticule

    int gridWidth() const { return 50 * divisionsX; }     // 650
    int gridHeight() const { return 8 * divisionHeight; } // 256
    int divisionWidth() const { return gridWidth() / divisionsX; }
    int right() const { return left + gridWidth(); } // last grid column
    int row(int k) const { return top + k * yScale; }
    int levelY(int level) const { return row(255 - level); }
    int edgeTickPitch() const { return gridHeight() / edgeTickGroups; }

    // `TulostaTekstix`: a text placed on the main screen `offset` pixels right of the
    // graticule's left edge. The big screen moves texts right of its 500th column by 300
    // pixels and texts between its columns 300 and 400 by 150, to the same places on its
    // wider graticule.
    QPoint textAt(int offset, TextRow row) const {
        int x = left + offset;
        if (spreadTexts) {
            if (x > 500) x += 300;
            if (x > 300 && x < 400) x += 150;
        }
        return {x, row == TextRow::Label ? labelRow : textRow};
    }
    // The top-left corner of line `line` of the annotation kept at (x, y).
    QPoint annotationAt(int x, int y, int line) const {
        return {x + annotationDx, yScale * y + annotationDy + 13 * line};
    }
    // The annotation's place (main-screen coordinates) for a right click at `click`.
    QPoint annotationFromClick(QPoint click) const {
        return {click.x() + clickDx, click.y() / yScale + clickDy};
    }

    static ScreenGeometry mainScreen();
    static ScreenGeometry bigScreen();
};

inline ScreenGeometry ScreenGeometry::mainScreen() {
    ScreenGeometry g;
    g.left = g.width / 2 - 325;
    g.top = g.height / 2 - 129;
    g.textRow = g.height - 20;
    g.gridBottom = g.top + g.gridHeight();
    g.frameBottom = g.gridBottom + 1;
    g.topClipRow = g.top - 1;
    g.legendLeft = g.left;
    g.legendRow1 = g.top - 6;
    g.legendRow2 = g.height - 7;
    return g;
}

// A 982 × 555 image with 19 divisions across and 64-pixel divisions upwards: every point a
// main-screen point k pixels below the top lands 2k below this one's top.
inline ScreenGeometry ScreenGeometry::bigScreen() {
    const ScreenGeometry main = mainScreen();
    ScreenGeometry g;
    g.width = 982;
    g.height = 555;
    g.left = g.width / 2 - 475;
    g.top = g.height / 2 - 256;
    g.divisionsX = 19;
    g.divisionHeight = 64;
    g.yScale = 2;
    g.textRow = g.height - 20;
    g.gridBottom = g.top + g.gridHeight() - 1; // 511: the 257 levels of the main screen, doubled
    g.frameBottom = g.row(256);                // 512, main 257's place
    g.topClipRow = g.row(-1);                  // main T - 1 doubled
    g.edgeTickGroups = 8;
    // The legend sits where the main screen's does, moved right; channel 2's strip at the bottom.
    g.legendLeft = main.left + 330;
    g.legendRow1 = main.legendRow1;
    g.legendRow2 = g.height - 7;
    g.parameterLabelX = 775;
    g.annotationDx = g.left - main.left; // 5
    g.annotationDy = -10;
    g.clickDx = -5;
    g.clickDy = -5;
    g.spreadTexts = true;
    return g;
}

} // namespace tarvik
