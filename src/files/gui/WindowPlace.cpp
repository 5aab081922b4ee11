/*
 * Puts a window back at its stored place and size, kept inside a screen's available area, and
 * reads a window's place for the configuration.
 */
#include "files/gui/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tarvik {

void restoreWindowPlace(QWidget& window, const WindowGeometry& g) {
    if (!g.known()) return;
    QRect wanted(g.left, g.top, g.width, g.height);
    // Uses the screen under the stored centre, falling back to the primary screen; with no screen
    // at all, the window is left alone.
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The size is bounded first, so each clamp's upper bound is never below its lower bound.
    // Example: area x 0..1919, width 800, left 1500 gives left 1120.
    wanted.setSize(wanted.size().boundedTo(area.size()));
    wanted.moveLeft(std::clamp(wanted.left(), area.left(), area.right() - wanted.width() + 1));
    wanted.moveTop(std::clamp(wanted.top(), area.top(), area.bottom() - wanted.height() + 1));
    window.move(wanted.topLeft());
    window.resize(wanted.size());
}

void restoreWindowSize(QWidget& window, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Without a screen, the stored size is applied unbounded.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    QSize size(width, height);
    if (screen) size = size.boundedTo(screen->availableGeometry().size());
    window.resize(size);
}

WindowGeometry windowPlace(const QWidget& window) {
    return {window.pos().y(), window.pos().x(), window.width(), window.height()};
}

} // namespace tarvik
