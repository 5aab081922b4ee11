#include "files/gui/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tarvik {

void restoreWindowPlace(QWidget& window, const WindowGeometry& g) {
    if (!g.known()) return;
    QRect wanted(g.left, g.top, g.width, g.height);
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    wanted.setSize(wanted.size().boundedTo(area.size()));
    wanted.moveLeft(std::clamp(wanted.left(), area.left(), area.right() - wanted.width() + 1));
    wanted.moveTop(std::clamp(wanted.top(), area.top(), area.bottom() - wanted.height() + 1));
    window.move(wanted.topLeft());
    window.resize(wanted.size());
}

WindowGeometry windowPlace(const QWidget& window) {
    return {window.pos().y(), window.pos().x(), window.width(), window.height()};
}

} // namespace tarvik
