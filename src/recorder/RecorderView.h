#pragma once
// What the recorder controller asks of its screen. The screen draws from the controller's
// state and remembers what it has drawn; the controller only says when. The default does
// nothing (no screen attached).

namespace tarvik {

class RecorderView {
public:
    virtual ~RecorderView() = default;

    virtual void setCleanPending() {}
    virtual void putsataanko() {}   // the full clear, if one is pending
    virtual void poisto() {}        // erase the traces
    virtual void piirrot() {}       // draw the traces that are not drawn
    virtual void tekstit() {}       // labels follow the state
    virtual void y_viivat() {}      // zero glyphs follow the positions
    virtual void kursoriaika() {}   // the time readout
    virtual void kursorivoltit() {} // the voltage readout and the marker colour
    virtual void autosaveTexts() {} // "AUTOSAVE ON" and "SAVING DATA TO FILE: "
    // The live overlay: shown on a copy of the screen (paintbox_1), hidden (paintbox_0), wiped
    // back to that copy at a wrap, and one live line segment of a channel (0 = CH1).
    virtual void paintbox_1() {}
    virtual void paintbox_0() {}
    virtual void liveWipe() {}
    virtual void liveSegment(int /*channel*/, int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) {}
};

} // namespace tarvik
