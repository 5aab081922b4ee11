// The "Color" dialog as a user works it: a slot button opens the picker at the slot's colour and
// the choice shows in the sample at once; a cancelled picker changes nothing; the closing button
// decides what reaches the program's colours.

#include "ui/gui/ScreenColorsDialog.h"
#include "display/ScreenColors.h"
#include "support/ScriptedPrompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

struct Dialog : ::testing::Test {
    QPushButton* button(const char* caption) const {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(caption)) return b;
        ADD_FAILURE() << caption;
        return nullptr;
    }
    void click(const char* caption) { QTest::mouseClick(button(caption), Qt::LeftButton); }
    QRgb sample(int x, int y) const { return dialog.sample().pixel(x, y) & 0xFFFFFF; }

    test::ScriptedPrompts prompts;
    ScreenColors colors;
    ScreenColorsDialog dialog{colors, prompts};
};

} // namespace

TEST_F(Dialog, TheSampleShowsEachColourOnItsRow) {
    colors.set({ColorTable::blackScreen(), ColorPreset::None});
    dialog.openColors();
    EXPECT_EQ(prompts.calls, QStringList{QStringLiteral("showModal: Color")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color"));
    const ColorTable& c = colors.table();
    const std::pair<int, ColorTable::Slot> rows[] = {
        {10, ColorTable::Ch1},         {34, ColorTable::Ch2},        {58, ColorTable::Math1},
        {82, ColorTable::Math2},       {106, ColorTable::Dark_Grid}, {130, ColorTable::Bright_Grid},
        {154, ColorTable::Time_Marker}};
    for (auto [y, slot] : rows) {
        EXPECT_EQ(sample(60, y), c.rgb(slot) & 0xFFFFFF) << y;
        EXPECT_EQ(sample(60, y + 1), c.rgb(ColorTable::Background) & 0xFFFFFF) << y;
    }
    for (const char* line : {"Please note:", "Full color selection ", "is possible only if ",
                             "True Color (24 bit)", "display mode is used."}) {
        bool found = false;
        for (QLabel* l : dialog.findChildren<QLabel*>()) found = found || l->text() == QLatin1String(line);
        EXPECT_TRUE(found) << line;
    }
}

TEST_F(Dialog, ASlotButtonStoresThePickedColourAtOnceAndCancelKeepsItButNotTheBackground) {
    dialog.openColors();
    prompts.answerColor(0x00FF00); // green, for Ch1
    click("Ch1");
    EXPECT_TRUE(button("Ch1")->isChecked());                                // the slot being edited
    EXPECT_EQ(prompts.calls.last(), QStringLiteral("chooseColor: dc0000")); // the picker starts at Ch1
    EXPECT_EQ(sample(60, 10), 0x00FF00u);
    click("Background"); // the picker cancelled: nothing changes, nothing turns black
    EXPECT_TRUE(button("Background")->isChecked());
    EXPECT_FALSE(button("Ch1")->isChecked());
    EXPECT_EQ(dialog.edited().stored[ColorTable::Background], ColorTable().stored[ColorTable::Background]);
    prompts.answerColor(0x000000);
    click("Background");
    EXPECT_EQ(sample(0, 0), 0u);
    EXPECT_EQ(colors.table(), ColorTable::brightScreen()); // nothing applied before the dialog closes

    click("Cancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(colors.table().rgb(ColorTable::Ch1), qRgb(0, 255, 0));
    EXPECT_EQ(colors.table().stored[ColorTable::Background], ColorTable().stored[ColorTable::Background]);
}

TEST_F(Dialog, BlackScreenStaysChosenUntilOk) {
    dialog.openColors();
    click("Black Screen");
    EXPECT_EQ(colors.table(), ColorTable::blackScreen());
    dialog.openColors();
    EXPECT_FALSE(button("Ch1")->isChecked()); // no slot is pressed in a new dialog
    prompts.answerColor(0x0000FF);
    click("Ch1");
    click("Cancel");
    EXPECT_EQ(colors.table(), ColorTable::blackScreen());
    dialog.openColors();
    prompts.answerColor(0x0000FF);
    click("Ch1");
    click("OK");
    EXPECT_EQ(colors.table().rgb(ColorTable::Ch1), qRgb(0, 0, 255));
    EXPECT_EQ(colors.preset(), ColorPreset::None);
    dialog.openColors();
    QTest::keyClick(&dialog, Qt::Key_Escape); // as "Cancel"
    EXPECT_EQ(colors.table().rgb(ColorTable::Ch1), qRgb(0, 0, 255));
}
