#pragma once
// A window put back where the configuration file says it was: a place on a screen that is no
// longer there, or larger than it, is brought back onto the nearest visible screen.

#include "files/Configuration.h"

class QWidget;

namespace tarvik {

// Nothing happens for a place that is not known (width or height 0).
void restoreWindowPlace(QWidget& window, const WindowGeometry& place);
// A window's stored size, no larger than the screen it is on (nothing for a size not known).
void restoreWindowSize(QWidget& window, int width, int height);
// The window's place as the configuration keeps it.
WindowGeometry windowPlace(const QWidget& window);

} // namespace tarvik
