#pragma once
// The generator's preview picture: a white image with a grey 10 × 8 grid, a black frame and
// centre line, and the waveform in blue, two pixels wide. The panel's scale beside it reads
// "+5", "+2.5", "0", "-2.5", "-5" from top to bottom.

#include "display/XorCanvas.h"
#include "generator/Synthesis.h"

namespace tarvik {

inline constexpr int kCurveWidth = 160; // the panel's preview image
inline constexpr int kCurveHeight = 128;

struct CurveInput {
    WaveKind kind = WaveKind::None;     // the kind drawn (a sweep of the selected waveform draws that one)
    const CodeTable* preview = nullptr; // the preview table
    double k = synth::kDefaultCorrection;
    int offsetCode = 127; // the offset shifts the curve
    int duty = 50;        // Square: the part of the period at the level of the largest entry
    bool peakOffset = false;
    bool outputOff = true; // then only the grid is drawn
};

// Draws the preview into `image` (any size; the panel's is 160 × 128).
void Curve(XorCanvas& image, const CurveInput& in);

} // namespace tarvik
