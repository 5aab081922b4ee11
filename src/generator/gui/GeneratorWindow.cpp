/*
 * An otherwise empty top-level window whose title follows the controller's caption. Closing it
 * only hides it, and showGenerator brings it back to the front.
 */
#include "generator/gui/GeneratorWindow.h"

#include <QCloseEvent>

namespace tarvik {

GeneratorWindow::GeneratorWindow(GeneratorController& generator, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("generatorWindow"));
    setWindowTitle(generator.state().caption);
    resize(320, 200);
    connect(&generator, &GeneratorController::stateChanged, this,
            [this, &generator] { setWindowTitle(generator.state().caption); });
}

void GeneratorWindow::showGenerator() {
    // Clearing only the minimised bit restores the window while keeping a maximised state.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void GeneratorWindow::closeEvent(QCloseEvent* event) {
    hide();
    event->ignore();
}

} // namespace tarvik
