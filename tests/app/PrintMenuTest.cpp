// Printing from the main window: "Print..." and "Print Setup..." in the File menu, the preview of
// the oscilloscope screen, and the waveform-parameter list only while that window is shown.

#include "DemoProgram.h"
#include "files/gui/PrintPreview.h"

#include <QMenu>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(PrintMenu, PrintPreviewsTheScreenAndListsParametersOnlyWhileTheirWindowIsShown) {
    test::DemoProgram demo;
    Program& program = demo.program;
    QMenu* file = program.window().menuBar()->actions().first()->menu();
    QStringList items;
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.mid(items.size() - 4),
              (QStringList{QStringLiteral("Print..."), QStringLiteral("Print Setup..."), QStringLiteral("-"),
                           QStringLiteral("E&xit")}));
    auto* preview = program.window().findChild<PrintPreview*>();
    ASSERT_TRUE(preview);
    preview->printer().setPageOrientation(QPageLayout::Portrait);

    // Headless, the setup dialog and the preview window are not shown and nothing blocks.
    demo.menuItem(QStringLiteral("Print Setup..."))->trigger();
    demo.menuItem(QStringLiteral("Print..."))->trigger();
    ASSERT_TRUE(preview->previewPageLayout());
    const ImageRect r = preview->previewPageLayout()->image;
    const QImage& screen = program.screen().canvas().image();
    EXPECT_EQ(preview->previewImage().pixel(r.l, r.t), screen.pixel(0, 0)); // the screen's corner
    EXPECT_TRUE(preview->previewPageLayout()->list.empty());

    demo.menuItem(QStringLiteral("Waveform Parameters..."))->trigger();
    demo.menuItem(QStringLiteral("Print..."))->trigger();
    const std::vector<PlacedText>& list = preview->previewPageLayout()->list;
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(
        std::any_of(list.begin(), list.end(), [](const PlacedText& t) { return t.text == "DC Mean:"; }));
}
