/*
 * Creates a centred status label over a screen on first use and reuses it afterwards, updating its
 * text, size and place on each call.
 */
#include "display/gui/StatusPanel.h"

#include <QLabel>

namespace tarvik {

bool showStatusPanel(QLabel*& panel, QWidget* screen, const QString& text, bool shown) {
    const bool made = !panel;
    if (made) {
        panel = new QLabel(screen);
        panel->setObjectName(QStringLiteral("progressPanel"));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
        panel->setMinimumSize(260, 70);
    }
    panel->setText(text);
    panel->adjustSize();
    // Centred again on each call, since text and screen size can change: a 260×70 panel over a
    // 640×480 screen goes to (190, 205).
    panel->move((screen->width() - panel->width()) / 2, (screen->height() - panel->height()) / 2);
    panel->setVisible(shown);
    // Raised so that it lies above the screen's other children.
    panel->raise();
    return made;
}

} // namespace tarvik
