#pragma once
// The screen of an oscilloscope on the instrument model, shown from display records the test
// fills itself.

#include "device/sim/SimulatedTransport.h"
#include "display/ScopeScreen.h"
#include "support/ScopeRig.h"

#include <gtest/gtest.h>

namespace tarvik::test {

// A screen of any geometry on the instrument model, with the display records filled by hand.
class ScreenRig : protected ScopeRig {
protected:
    explicit ScreenRig(ScreenGeometry geometry = ScreenGeometry::mainScreen()) : screen(scope, geometry) {
        scope.setView(&screen);
        scope.selectDefaults();
        scope.setHorizontalPosition(32); // start index 1024
    }
    // Shows the display record as it stands, as a replayed file does.
    void show() {
        scope.setFileReplay(true);
        scope.SpeedButtonSingleClick(true);
        clock.advance(ScopeController::kLoopMs);
    }
    void fillChannel(int channel, const std::function<int(int)>& level) {
        const int base = channel == 0 ? kCh1Base : 0;
        for (int k = 0; k < kChannelPoints; ++k) scope.records().display[base + k] = level(k);
    }
    QRgb colour(ColorTable::Slot slot) const { return screen.colors().rgb(slot) & 0xFFFFFF; }

    ScopeScreen screen;
};

// The main window's screen.
class Screen : public ::testing::Test, protected ScreenRig {
protected:
    QRgb at(int x, int y) const { return screen.canvas().pixel(x, y); }

    const int L = 11, T = 20;
};

} // namespace tarvik::test
