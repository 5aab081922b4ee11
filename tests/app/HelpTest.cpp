// The program's help: the Help menu and the "Help" button of the waveform parameters open their
// pages from the shipped Info folder in the desktop's browser; a missing page is named.

#include "files/Help.h"
#include "DemoProgram.h"
#include "analysis/gui/WaveformParametersWindow.h"
#include "support/Browser.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <QFile>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tarvik;

// An empty file is enough, because the page only has to exist in the folder passed as the last
// argument.
TEST(Help, APageOpensAtItsSectionAndAMissingOneIsNamed) {
    test::TempDir dir;
    QFile page(dir.file(QStringLiteral("oscilloscope.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    test::Browser browser;
    test::ScriptedPrompts prompts;
    // The section name is sent to the browser as the URL fragment of the local file, not as part
    // of the path.
    EXPECT_TRUE(
        openHelpPage(QStringLiteral("oscilloscope.html"), prompts, QStringLiteral("markers"), dir.path()));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toLocalFile(), page.fileName());
    EXPECT_EQ(browser.opened[0].fragment(), QStringLiteral("markers"));
    // A page that is found raises no prompt.
    EXPECT_TRUE(prompts.calls.isEmpty());

    // A missing page returns false, opens nothing more, and gives one warning naming the full path
    // in that folder.
    EXPECT_FALSE(openHelpPage(QStringLiteral("recorder.html"), prompts, {}, dir.path()));
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(prompts.calls, QStringList{QStringLiteral("warning: The help file \"%1\" was not found.")
                                             .arg(dir.file(QStringLiteral("recorder.html")))});
}

// The help opened by the running program must reach the same recording browser as the direct call
// above.
TEST(Help, TheHelpMenuAndTheParametersHelpButtonOpenTheirPages) {
    test::Browser browser;
    test::DemoProgram demo;
    demo.menuItem(QStringLiteral("Oscilloscope Help"))->trigger();
    ASSERT_EQ(browser.opened.size(), 1) << "the shipped pages are staged beside the program";
    // The menu item opens a page under `helpFolder()`, and the next line checks that file really
    // exists.
    EXPECT_EQ(browser.opened[0].toLocalFile(), helpFolder() + QStringLiteral("/oscilloscope.html"));
    EXPECT_TRUE(QFile::exists(browser.opened[0].toLocalFile()));

    demo.menuItem(QStringLiteral("Waveform Parameters..."))->trigger();
    auto* window = demo.program.window().findChild<WaveformParametersWindow*>();
    ASSERT_TRUE(window);
    QPushButton* help = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Help")) help = b;
    ASSERT_TRUE(help);
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_EQ(browser.opened.size(), 2);
    // Only the fragment is checked, since this button's page differs from the menu's by section.
    EXPECT_EQ(browser.opened[1].fragment(), QStringLiteral("waveform-parameters"));
}
