#pragma once
// Qt's AVX2 image routines (QImage::fill among them) return with the upper halves of the
// vector registers still in use. Until something clears them, code compiled for SSE that
// calls the maths library's AVX versions (sin, log) pays a state transition on every call:
// measured on these machines, 32768 sines took 4.8 ms after a QImage::fill instead of
// 0.37 ms. Loops over the maths library clear the state first; it costs one instruction.

namespace tarvik {

void clearUpperVectorState();

} // namespace tarvik
