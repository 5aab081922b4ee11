/*
 * Switches the program between the main window and the recorder window: enter hands the instrument
 * to RecorderController, and leave gives it back. active() is read from the controller, so the
 * guards here and every caller see the same state. On each switch the position and height are
 * carried over, so the new window appears where the old one stood.
 */
#include "app/gui/RecorderMode.h"

#include "app/gui/MainWindow.h"
#include "recorder/RecorderController.h"
#include "recorder/gui/RecorderWindow.h"

#include <QPushButton>

namespace tarvik {

namespace {

// The minimised flag is cleared first so that show() restores a minimised window before it is
// raised and activated.
void showInFront(QWidget& w) {
    w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace

RecorderMode::RecorderMode(MainWindow& main, RecorderWindow& window, RecorderController& recorder,
                           QWidget* parameters, QObject* parent)
    : QObject(parent), m_main(main), m_window(window), m_recorder(recorder), m_parameters(parameters) {
    // The button is looked up by object name; if the main window has none, only a direct call to
    // enter() opens the recorder.
    if (auto* button = m_main.findChild<QPushButton*>(QStringLiteral("recorderButton"))) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, &RecorderMode::enter);
    }
    connect(&m_window, &RecorderWindow::leaveRequested, this, &RecorderMode::leave);
    connect(&m_window, &RecorderWindow::programCloseRequested, this, [this] {
        // The main window takes the recorder's place and closes, which ends the program.
        m_main.move(m_window.pos());
        // Only the height is carried over; the main window keeps its own width.
        m_main.resize(m_main.width(), m_window.height());
        m_main.show();
        // Closing the main window emits closed, which also closes the recorder window through the
        // connection below.
        m_main.close();
    });
    // The program ends with the main window, whichever of the two is shown.
    connect(&m_main, &MainWindow::closed, &m_window, &RecorderWindow::closeForModeSwitch);
}

bool RecorderMode::active() const {
    return m_recorder.active();
}

void RecorderMode::enter() {
    if (active()) return;
    m_recorder.enter();
    m_window.move(m_main.pos());
    m_window.resize(m_main.size());
    // Remembered so that leave() reopens the parameters window only if it was open; QPointer makes
    // a deleted window read as null.
    m_parametersShown = m_parameters && m_parameters->isVisible();
    if (m_parameters) m_parameters->hide();
    showInFront(m_window);
    m_main.hide();
}

void RecorderMode::leave(bool spectrum) {
    if (!active()) return;
    // The controller is told first; then the button of the target view is checked.
    m_recorder.leave(spectrum);
    if (m_parameters && m_parametersShown) m_parameters->show();
    if (auto* button = m_main.findChild<QPushButton*>(spectrum ? QStringLiteral("spectrumButton")
                                                               : QStringLiteral("oscilloscopeButton")))
        button->setChecked(true);
    m_main.move(m_window.pos());
    m_main.resize(m_main.width(), m_window.height());
    showInFront(m_main);
    m_window.closeForModeSwitch();
}

void RecorderMode::showFront(bool visible) {
    if (!active()) {
        // Outside recorder mode the request goes to the main window's oscilloscope view.
        m_main.showOscilloscope(visible);
        return;
    }
    if (visible)
        showInFront(m_window);
    else
        m_window.hide();
}

} // namespace tarvik
