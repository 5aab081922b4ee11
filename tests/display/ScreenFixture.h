#pragma once
// The screen of an oscilloscope on the instrument model, shown from display records the test
// fills itself.

#include "device/sim/SimulatedTransport.h"
#include "display/ScopeScreen.h"
#include "support/ScopeRig.h"

#include <gtest/gtest.h>

namespace tarvik::test {

class Screen : public ::testing::Test, protected ScopeRig {
protected:
    Screen() {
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
    QRgb at(int x, int y) const { return screen.canvas().pixel(x, y); }
    QRgb colour(ColorTable::Slot slot) const { return screen.colors().rgb(slot) & 0xFFFFFF; }

    ScopeScreen screen{scope};
    const int L = 11, T = 20;
};

} // namespace tarvik::test
