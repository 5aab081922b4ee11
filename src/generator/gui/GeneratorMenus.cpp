/*
 * Builds the generator's Options and Tools menus and a help item, then hides all three. The two
 * offset options are wired both ways with the controller: toggling an item calls its setter, and
 * every stateChanged copies the controller's flags back into the check marks. A window item brings
 * its window up out of the minimized state and to the front. Hidden items stay created and
 * connected.
 */
#include "generator/gui/GeneratorMenus.h"

#include "files/Help.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace tarvik {

void openGeneratorHelp(Prompts& prompts, const QString& section) {
    // Every generator help request goes to this one page, optionally at the anchor given.
    openHelpPage(QStringLiteral("Ferrow.html"), prompts, section);
}

namespace {

// An item that shows `window` (restored, raised), disabled without one.
QAction* windowItem(QMenu* menu, const QString& text, const char* name, QWidget* window) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    // A null window leaves the item disabled and unconnected, which is how the Bode Plotter item
    // is built.
    a->setEnabled(window != nullptr);
    if (window)
        QObject::connect(a, &QAction::triggered, window, [window] {
            // Only the minimized bit is cleared, so a window that was maximized comes back
            // maximized.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
        });
    return a;
}

} // namespace

void addGeneratorMenus(QMenuBar* bar, QMenu* help, GeneratorController& generator, Prompts& prompts,
                       const GeneratorToolWindows& windows) {
    QMenu* options = bar->addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("generatorOptionsMenu"));
    windowItem(options, QStringLiteral("Fine Tune..."), "fineTuneAction", windows.fineTune);
    QAction* peak =
        options->addAction(QStringLiteral("Peak Offset (Negative peak at offset voltage && max 5Vpp)"));
    peak->setObjectName(QStringLiteral("peakOffsetAction"));
    QAction* autoOffset = options->addAction(QStringLiteral("Auto Offset (Negative peak at 0V)"));
    autoOffset->setObjectName(QStringLiteral("autoOffsetAction"));
    for (QAction* a : {peak, autoOffset}) a->setCheckable(true);
    QObject::connect(peak, &QAction::toggled, &generator, &GeneratorController::setPeakOffset);
    QObject::connect(autoOffset, &QAction::toggled, &generator, &GeneratorController::setAutoOffset);
    // The signal blocker keeps setChecked from emitting toggled, which would otherwise call the
    // controller's setter again from inside its own change notification.
    QObject::connect(&generator, &GeneratorController::stateChanged, options, [&generator, peak, autoOffset] {
        for (auto [action, on] : {std::pair{peak, generator.state().peakOffset},
                                  std::pair{autoOffset, generator.state().autoOffset}}) {
            const QSignalBlocker block(action);
            action->setChecked(on);
        }
    });

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("generatorToolsMenu"));
    windowItem(tools, QStringLiteral("Wave Editor"), "waveEditorAction", windows.waveEditor);
    windowItem(tools, QStringLiteral("Bode Plotter"), "bodePlotterAction", nullptr);
    windowItem(tools, QStringLiteral("Wave Sequence"), "waveSequenceAction", windows.waveSequence);

    QAction* helpItem = help->addAction(QStringLiteral("Function Generor Help"));
    helpItem->setObjectName(QStringLiteral("generatorHelpAction"));
    QObject::connect(helpItem, &QAction::triggered, help, [&prompts] { openGeneratorHelp(prompts); });

    // Hiding a menu's action hides the menu itself from the bar. The help item inside the given
    // help menu is hidden the same way.
    for (QAction* hidden : {options->menuAction(), tools->menuAction(), helpItem}) hidden->setVisible(false);
}

} // namespace tarvik
