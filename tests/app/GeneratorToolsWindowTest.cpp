// The generator's tool windows in the whole program: reached through the generator's hidden
// menus, and the wave editor's unsaved text asked about when the program closes.

#include "DemoProgram.h"
#include "app/gui/MainWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tarvik;

TEST(GeneratorTools, TheHiddenMenusOpenTheirWindows) {
    test::DemoProgram demo;
    MainWindow& window = demo.program.window();
    const std::pair<const char*, const char*> items[] = {{"fineTuneAction", "fineTuneWindow"},
                                                         {"waveEditorAction", "waveEditorWindow"},
                                                         {"waveSequenceAction", "waveSequenceWindow"}};
    for (auto [action, name] : items) {
        auto* item = window.findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_TRUE(item) << action;
        EXPECT_TRUE(item->isEnabled());
        auto* shown = window.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(shown) << name;
        EXPECT_FALSE(shown->isVisible());
        item->trigger();
        EXPECT_TRUE(shown->isVisible()) << name;
    }
    // "Bode Plotter" opens the circuit analyzer, whose own entry test follows it further.
    EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("bodePlotterAction"))->isEnabled());

    // A sequence step leaves the main window's Run and Single as they were.
    auto* sequence = window.findChild<QWidget*>(QStringLiteral("waveSequenceWindow"));
    QTest::mouseClick(sequence->findChild<QPushButton*>(QStringLiteral("runButton")), Qt::LeftButton);
    auto* function = sequence->findChild<QLabel*>(QStringLiteral("functionDisplay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return function->text() == QLatin1String("1"); }, 5000));
    EXPECT_TRUE(demo.program.generator().state().isDown(WaveKind::Sine));
    for (const char* name : {"runButton", "singleButton"})
        EXPECT_TRUE(window.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled()) << name;
    QTest::mouseClick(sequence->findChild<QPushButton*>(QStringLiteral("exitButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !demo.program.generator().state().on(); }, 5000));
}

TEST(GeneratorTools, UnsavedEditorTextIsAskedAboutBeforeTheProgramCloses) {
    test::DemoProgram demo;
    MainWindow& window = demo.program.window();
    window.findChild<QAction*>(QStringLiteral("waveEditorAction"))->trigger();
    auto* editor = window.findChild<QWidget*>(QStringLiteral("waveEditorWindow"));
    auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("editorText"));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("0.5"));
    editor->close();
    // Headless, the question is answered "Yes" and the save dialog cancelled: nothing closes.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(editor->isVisible());
    qputenv("TARVIK_PROMPT_ANSWER", "no");
    EXPECT_TRUE(window.close()); // "No": the text is dropped and the program closes
    qunsetenv("TARVIK_PROMPT_ANSWER");
}
