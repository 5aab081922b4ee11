// The file items in the whole program: where they are in the File and Edit menus and on the
// history bar, a headless question that is cancelled, the captions that name a loaded data
// file, and the "Add Text" window taking the text a file brought.

#include "DemoProgram.h"
#include "display/gui/HistoryBar.h"
#include "ui/gui/AddTextWindow.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QStringList captions(const QList<QAction*>& actions) {
    QStringList l;
    for (QAction* a : actions) l << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return l;
}

} // namespace

TEST(FileMenus, ItemsSitInTheFileAndEditMenusAndOnTheHistoryBar) {
    test::DemoProgram demo;
    MainWindow& window = demo.program.window();
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Edit")); // right after File
    EXPECT_EQ(captions(menus[1]->menu()->actions()),
              (QStringList{QStringLiteral("Copy"), QStringLiteral("Paste")}));
    const QStringList file = captions(menus[0]->menu()->actions());
    EXPECT_EQ(
        file.mid(0, 9),
        (QStringList{QStringLiteral("Open DSO Data..."), QStringLiteral("Save DSO Data..."),
                     QStringLiteral("Save FFT Data..."), QStringLiteral("-"), QStringLiteral("Open Image..."),
                     QStringLiteral("Save Image..."), QStringLiteral("Export Waveform 1"),
                     QStringLiteral("Export Waveform 2"), QStringLiteral("-")}));
    EXPECT_FALSE(demo.menuItem(QStringLiteral("Export Waveform 1"))->isVisible());
    EXPECT_TRUE(demo.menuItem(QStringLiteral("Save Image..."))->isVisible());
    HistoryBar* bar = window.historyBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->saveAction()->isEnabled());
    EXPECT_TRUE(bar->openAction()->isEnabled());

    // Headless, the file question is cancelled and nothing changes.
    const QString title = window.windowTitle();
    demo.menuItem(QStringLiteral("Open DSO Data..."))->trigger();
    demo.menuItem(QStringLiteral("Open Image..."))->trigger();
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_TRUE(demo.program.scope().state().dataFileName.isEmpty());
}

TEST(FileMenus, CaptionsNameTheLoadedFileUntilRun) {
    test::DemoProgram demo;
    ScopeController& scope = demo.program.scope();
    MainWindow& window = demo.program.window();
    scope.stopAcquisition();
    scope.setDataFileName(QStringLiteral("x.txt")); // as a load does
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvik - x.txt"));
    scope.fft1Click();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Spectrum Analyzer - x.txt"));
    scope.SpeedButton22Click();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvik - x.txt"));
    scope.SpeedButtonRunClick(true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvik"));
    scope.fft1Click();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Spectrum Analyzer"));
}

TEST(FileMenus, AddTextEditsTheTextAFileBrought) {
    test::DemoProgram demo;
    auto* addText = demo.program.window().findChild<AddTextWindow*>();
    ASSERT_TRUE(addText);
    ScopeScreen::Annotation a = demo.program.screen().annotation();
    a.lines = QStringList{QStringLiteral("from"), QStringLiteral("a file")};
    a.shown = true;
    demo.program.screen().setAnnotation(a); // as a load does
    EXPECT_EQ(addText->memo()->toPlainText(), QStringLiteral("from\na file"));
}
