/*
 * Inserts the oscilloscope's file commands at the top of the File menu, adds an Edit menu right
 * after File, and wires the history bar's items, all as calls into ScopeFiles. Each connection
 * uses files as its context, so the connections end when it is destroyed. Whether a command is
 * enabled is decided each time its menu opens.
 */
#include "files/gui/ScopeFileMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tarvik {

void addScopeFileMenus(ScopeFiles& files, QMenuBar& bar, QMenu& fileMenu, QAction* historySave,
                       QAction* historyOpen) {
    // Captured before any insertion; every item and separator is put in front of it, so the new
    // entries keep the order they are added in, above the existing ones. When the menu is empty,
    // the value is null and insertion appends.
    QAction* first = fileMenu.actions().isEmpty() ? nullptr : fileMenu.actions().first();
    auto add = [&](const QString& caption, auto&& action) {
        auto* a = new QAction(caption, &fileMenu);
        QObject::connect(a, &QAction::triggered, &files, action);
        fileMenu.insertAction(first, a);
        return a;
    };
    add(QStringLiteral("Open DSO Data..."), [&files] { files.openDsoData(); });
    QAction* saveData = add(QStringLiteral("Save DSO Data..."), [&files] { files.saveDsoData(); });
    QAction* saveFft = add(QStringLiteral("Save FFT Data..."), [&files] { files.saveFftData(); });
    // The separators are also put in front of the old first item, so they fall between the groups
    // and below the new entries.
    fileMenu.insertSeparator(first);
    add(QStringLiteral("Open Image..."), [&files] { files.openImage(); });
    add(QStringLiteral("Save Image..."), [&files] { files.saveImage(); });
    // Present but not shown: a channel as a wave library file.
    add(QStringLiteral("Export Waveform 1"), [&files] { files.exportWaveform(0); })->setVisible(false);
    add(QStringLiteral("Export Waveform 2"), [&files] { files.exportWaveform(1); })->setVisible(false);
    fileMenu.insertSeparator(first);
    QObject::connect(&fileMenu, &QMenu::aboutToShow, &files, [&files, saveData, saveFft] {
        saveData->setEnabled(files.saveDsoDataEnabled());
        saveFft->setEnabled(files.saveFftDataEnabled());
    });

    auto* edit = new QMenu(QStringLiteral("&Edit"), &bar);
    QAction* after = nullptr; // the menu after File
    const QList<QAction*> menus = bar.actions();
    const qsizetype at = menus.indexOf(fileMenu.menuAction());
    // The Edit menu goes in front of the menu that follows File. When File is last or not in the
    // bar, after stays null and Edit is appended.
    if (at >= 0 && at + 1 < menus.size()) after = menus[at + 1];
    bar.insertMenu(after, edit);
    edit->addAction(QStringLiteral("Copy"), &files, [&files] { files.copyImage(); });
    QAction* paste = edit->addAction(QStringLiteral("Paste"), &files, [&files] { files.pasteImage(); });
    QObject::connect(edit, &QMenu::aboutToShow, &files,
                     [paste] { paste->setEnabled(ScopeFiles::pasteEnabled()); });

    // An item that is null is skipped, so a window without a history bar still gets the other
    // menus.
    if (historySave) {
        historySave->setEnabled(true);
        QObject::connect(historySave, &QAction::triggered, &files, &ScopeFiles::SaveHistory1Click);
    }
    if (historyOpen) {
        historyOpen->setEnabled(true);
        QObject::connect(historyOpen, &QAction::triggered, &files, &ScopeFiles::OpenHistory1Click);
    }
}

} // namespace tarvik
