#include "generator/gui/GeneratorMenus.h"

#include "files/Help.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace tarvik {

void addGeneratorMenus(QMenuBar* bar, QMenu* help, GeneratorController& generator, Prompts& prompts) {
    QMenu* options = bar->addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("generatorOptionsMenu"));
    options->addAction(QStringLiteral("Fine Tune..."))->setEnabled(false);
    QAction* peak =
        options->addAction(QStringLiteral("Peak Offset (Negative peak at offset voltage && max 5Vpp)"));
    peak->setObjectName(QStringLiteral("peakOffsetAction"));
    QAction* autoOffset = options->addAction(QStringLiteral("Auto Offset (Negative peak at 0V)"));
    autoOffset->setObjectName(QStringLiteral("autoOffsetAction"));
    for (QAction* a : {peak, autoOffset}) a->setCheckable(true);
    QObject::connect(peak, &QAction::toggled, &generator, &GeneratorController::setPeakOffset);
    QObject::connect(autoOffset, &QAction::toggled, &generator, &GeneratorController::setAutoOffset);
    QObject::connect(&generator, &GeneratorController::stateChanged, options, [&generator, peak, autoOffset] {
        for (auto [action, on] : {std::pair{peak, generator.state().peakOffset},
                                  std::pair{autoOffset, generator.state().autoOffset}}) {
            const QSignalBlocker block(action);
            action->setChecked(on);
        }
    });

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("generatorToolsMenu"));
    for (const char* item : {"Wave Editor", "Bode Plotter", "Wave Sequence"})
        tools->addAction(QString::fromLatin1(item))->setEnabled(false);

    QAction* helpItem = help->addAction(QStringLiteral("Function Generor Help"));
    helpItem->setObjectName(QStringLiteral("generatorHelpAction"));
    QObject::connect(helpItem, &QAction::triggered, help,
                     [&prompts] { openHelpPage(QStringLiteral("Ferrow.html"), prompts); });

    for (QAction* hidden : {options->menuAction(), tools->menuAction(), helpItem}) hidden->setVisible(false);
}

} // namespace tarvik
