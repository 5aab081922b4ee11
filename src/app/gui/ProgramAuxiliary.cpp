// The windows that serve the whole program: the "Color" dialog of the main window and the
// recorder, the skin menu, the recorder's "Add Text" and the "Warnings" window at start-up.

#include "analyzer/gui/CircuitAnalyzerWindow.h"
#include "app/gui/Program.h"
#include "files/gui/WindowPlace.h"
#include "recorder/gui/RecorderScreenWidget.h"
#include "recorder/gui/RecorderWindow.h"
#include "ui/gui/AddTextWindow.h"
#include "ui/gui/ScreenColorsDialog.h"
#include "ui/gui/Skins.h"
#include "ui/gui/WarningsDialog.h"

namespace tarvik {

namespace {

// A start-up or shut-down hook followed by more.
std::function<void()> andThen(std::function<void()> hook, std::function<void()> more) {
    return [hook = std::move(hook), more = std::move(more)] {
        if (hook) hook();
        more();
    };
}

} // namespace

void Program::attachAuxiliaryWindows(AddTextWindow& scopeText) {
    // One dialog for both windows; what it leaves is applied the same way from either, and a
    // pressed "Persist" is released afterwards.
    auto* colors = new ScreenColorsDialog(m_colors, m_prompts, m_window.get());
    QObject::connect(colors, &ScreenColorsDialog::applied, &m_scope, &ScopeController::releasePersist);
    QObject::connect(m_recorderWindow.get(), &RecorderWindow::colorsRequested, colors,
                     &ScreenColorsDialog::openColors);

    // The skin: applied at the deferred start-up step, kept when chosen, written at close.
    auto* skins = new Skins(m_window.get());
    m_window->attachLooks(*colors, *skins);
    QObject::connect(skins, &Skins::chosen, [this](int number) { m_configuration.menu.skin = number; });

    // The recorder's "Add Text": a right click on the stopped screen has placed the text; a
    // recording or leaving the recorder hides the window.
    auto* recorderText = new AddTextWindow(m_recorderScreen, nullptr, m_recorderWindow.get());
    recorderText->setObjectName(QStringLiteral("recorderAddText"));
    QObject::connect(m_recorderWindow->screenWidget(), &RecorderScreenWidget::annotationPlaced, recorderText,
                     &AddTextWindow::showWindow);
    QObject::connect(&m_recorder, &RecorderController::recordingChanged, recorderText,
                     [recorderText](bool on) {
                         if (on) recorderText->hide();
                     });
    QObject::connect(m_recorderWindow.get(), &RecorderWindow::leaveRequested, recorderText, &QWidget::hide);
    // Opening the circuit analyzer hides the oscilloscope's.
    if (auto* analyzer = m_window->findChild<CircuitAnalyzerWindow*>())
        QObject::connect(analyzer, &CircuitAnalyzerWindow::opened, &scopeText, &QWidget::hide);

    m_controller.hooks.placeWindows =
        andThen(std::move(m_controller.hooks.placeWindows), [this, skins, recorderText] {
            skins->apply(m_configuration.menu.skin);
            const WindowOptions& w = m_configuration.windows;
            restoreWindowSize(*recorderText, w.editFormRecWidth, w.editFormRecHeight);
        });
    m_controller.hooks.collectWindows =
        andThen(std::move(m_controller.hooks.collectWindows), [this, recorderText] {
            m_configuration.windows.editFormRecWidth = recorderText->width();
            m_configuration.windows.editFormRecHeight = recorderText->height();
        });

    // "Warnings" greets each start, after the main window is up, until its box is checked.
    auto* warnings = new WarningsDialog(m_window.get());
    warnings->setNotAtStartup(m_configuration.hardware.noPhase);
    QObject::connect(warnings, &WarningsDialog::notAtStartupChanged,
                     [this](bool on) { m_configuration.hardware.noPhase = on; });
    QObject::connect(&m_controller, &AppController::startupFinished, warnings, [this, warnings] {
        if (!m_configuration.hardware.noPhase) m_prompts.showWindow(*warnings, WarningsDialog::warningText());
    });
}

} // namespace tarvik
