#pragma once
// The raised panel shown in the middle of a screen while the program is busy
// ("AUTOSET - Please wait...", "Calibrating - Please wait...").

#include <QString>

class QLabel;
class QWidget;

namespace tarvik {

// Shows `text` on the panel over `screen`, or hides it; the panel is made in `panel` the first
// time and kept there. True when it was made by this call.
bool showStatusPanel(QLabel*& panel, QWidget* screen, const QString& text, bool shown);

} // namespace tarvik
