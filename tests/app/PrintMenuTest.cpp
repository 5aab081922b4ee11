// Printing from the main window: "Print..." and "Print Setup..." in the File menu, the preview of
// the oscilloscope screen, and the waveform-parameter list only while that window is shown.

#include "app/gui/Program.h"
#include "files/gui/PrintPreview.h"
#include "support/TempDir.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(PrintMenu, PrintPreviewsTheScreenAndListsParametersOnlyWhileTheirWindowIsShown) {
    test::TempDir dir;
    CommandLineOptions options;
    options.device.kind = DeviceChoice::Kind::Demo;
    Program program(options, dir.file(QStringLiteral("Tarvik.ini")));
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(program.controller().startupDone(), 5000);

    QMenu* file = program.window().menuBar()->actions().first()->menu();
    QStringList items;
    for (QAction* a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.mid(items.size() - 4),
              (QStringList{QStringLiteral("Print..."), QStringLiteral("Print Setup..."), QStringLiteral("-"),
                           QStringLiteral("E&xit")}));
    auto item = [&](const QString& caption) {
        for (QAction* a : program.window().menuBar()->findChildren<QAction*>())
            if (a->text() == caption) return a;
        return static_cast<QAction*>(nullptr);
    };
    auto* preview = program.window().findChild<PrintPreview*>();
    ASSERT_TRUE(preview);
    preview->printer().setPageOrientation(QPageLayout::Portrait);

    // Headless, the setup dialog and the preview window are not shown and nothing blocks.
    item(QStringLiteral("Print Setup..."))->trigger();
    item(QStringLiteral("Print..."))->trigger();
    ASSERT_TRUE(preview->previewPageLayout());
    const ImageRect r = preview->previewPageLayout()->image;
    const QImage& screen = program.screen().canvas().image();
    EXPECT_EQ(preview->previewImage().pixel(r.l, r.t), screen.pixel(0, 0)); // the screen's corner
    EXPECT_TRUE(preview->previewPageLayout()->list.empty());

    item(QStringLiteral("Waveform Parameters..."))->trigger();
    item(QStringLiteral("Print..."))->trigger();
    const std::vector<PlacedText>& list = preview->previewPageLayout()->list;
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(
        std::any_of(list.begin(), list.end(), [](const PlacedText& t) { return t.text == "DC Mean:"; }));
    program.window().close();
}
