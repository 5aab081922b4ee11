// The colour table: stored values as image colours, what the "Color" dialog's closing button
// makes of the choices made in it, and the preset flag as it is stored.

#include "display/Colors.h"
#include "display/ScreenColors.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Tests the colour table and how a closed colour dialog becomes a new table and preset. The helper
// copies a table and replaces one slot's stored value, so each case names only what it changes.
// colorDialogOutcome is checked as a pure function of four inputs: the table in use, the edited
// table, the closing button and the earlier preset. ScreenColors is checked keeping that preset
// across two closings and emitting changed for each.
ColorTable with(ColorTable t, ColorTable::Slot slot, std::uint32_t stored) {
    t.stored[slot] = stored;
    return t;
}

} // namespace

TEST(ColorTable, StoredValuesAreBlueGreenRed) {
    ColorTable t;
    t.stored[ColorTable::Ch1] = 220; // "Ch1=220"
    EXPECT_EQ(t.rgb(ColorTable::Ch1), qRgb(220, 0, 0));
    EXPECT_EQ(ColorTable::blackScreen().rgb(ColorTable::Time_Marker), qRgb(0, 255, 255)); // 0xFFFF00
    // Stored values hold red in the low byte: red 0x12, green 0x34, blue 0x56 become 0x563412,
    // just as Ch1=220 reads back as red 220.
    EXPECT_EQ(storedFromRgb(qRgb(0x12, 0x34, 0x56)), 0x563412u);
    // The inverting pen shows the colour on the background.
    const QRgb background = t.rgb(ColorTable::Background);
    // The background XOR the pen gives the slot's colour in the low 24 bits, so the pen's colour
    // bits equal background XOR colour; the alpha byte is masked off.
    EXPECT_EQ((background ^ t.pen(ColorTable::Ch1)) & 0xFFFFFF, t.rgb(ColorTable::Ch1) & 0xFFFFFF);
    EXPECT_EQ(ColorTable::grid(true), ColorTable::Bright_Grid);
    EXPECT_EQ(ColorTable::grid(false), ColorTable::Dark_Grid);
}

TEST(ColorDialogOutcome, TheClosingButtonDecidesWhatTheChoicesBecome) {
    const ColorTable bright = ColorTable::brightScreen(), black = ColorTable::blackScreen();
    const ColorTable ch1 = with(bright, ColorTable::Ch1, 0x00FF00);
    const ColorTable ch1AndBackground = with(ch1, ColorTable::Background, 0x202020);
    ColorTable everySlot;
    // Slot i holds 0x010101 times (i + 1), so slot 0 is 0x010101 and slot 2 is 0x030303; the
    // distinct values make any slot that is not carried over show in the comparison.
    for (std::size_t i = 0; i < everySlot.stored.size(); ++i) everySlot.stored[i] = 0x010101 * (i + 1);
    struct Case {
        const char* name;
        ColorTable edited;
        ColorDialogButton button;
        ColorPreset presetBefore;
        ColorChoice expected;
    };
    const Case cases[] = {
        {"OK applies every slot",
         everySlot,
         ColorDialogButton::Ok,
         ColorPreset::None,
         {everySlot, ColorPreset::None}},
        {"Cancel keeps Ch1 and restores the background",
         ch1AndBackground,
         ColorDialogButton::Cancel,
         ColorPreset::None,
         {ch1, ColorPreset::None}},
        {"a preset chosen earlier still applies at Cancel",
         ch1,
         ColorDialogButton::Cancel,
         ColorPreset::BlackScreen,
         {black, ColorPreset::BlackScreen}},
        {"OK in a later dialog clears the preset",
         ch1,
         ColorDialogButton::Ok,
         ColorPreset::BlackScreen,
         {ch1, ColorPreset::None}},
        {"Black Screen replaces the edits",
         ch1AndBackground,
         ColorDialogButton::BlackScreen,
         ColorPreset::None,
         {black, ColorPreset::BlackScreen}},
        {"the preset chosen last wins",
         ch1,
         ColorDialogButton::BrightScreen,
         ColorPreset::BlackScreen,
         {bright, ColorPreset::BrightScreen}},
        {"nothing edited, Cancel: nothing changes",
         bright,
         ColorDialogButton::Cancel,
         ColorPreset::None,
         {bright, ColorPreset::None}},
    };
    // Every case starts from the bright table as the one in use before the dialog opened; the case
    // name is printed on failure.
    for (const Case& c : cases)
        EXPECT_EQ(colorDialogOutcome(bright, c.edited, c.button, c.presetBefore), c.expected) << c.name;
}

TEST(ColorDialogOutcome, TheStoredFlagIsThePresetTheTableHolds) {
    // A table one slot away from the black preset is not taken as a preset even with the flag set,
    // and with the flag clear an exact preset still gives None.
    const ColorTable other = with(ColorTable::blackScreen(), ColorTable::Ch1, 220);
    EXPECT_EQ(presetFromStored(true, ColorTable::blackScreen()), ColorPreset::BlackScreen);
    EXPECT_EQ(presetFromStored(true, ColorTable::brightScreen()), ColorPreset::BrightScreen);
    EXPECT_EQ(presetFromStored(true, other), ColorPreset::None);
    EXPECT_EQ(presetFromStored(false, ColorTable::blackScreen()), ColorPreset::None);
}

TEST(ScreenColors, TheOwnerKeepsThePresetBetweenDialogsAndAnnouncesEveryChange) {
    ScreenColors colors;
    QSignalSpy changed(&colors, &ScreenColors::changed);
    const ColorTable bright = ColorTable::brightScreen();
    colors.dialogClosed(bright, bright, ColorDialogButton::BlackScreen);
    EXPECT_EQ(colors.table(), ColorTable::blackScreen());
    const ColorTable black = colors.table();
    // The preset set by the first closing still applies here, so Cancel with Ch1 edited gives the
    // black table again, as in the third case above.
    colors.dialogClosed(black, with(black, ColorTable::Ch1, 0x00FF00), ColorDialogButton::Cancel);
    EXPECT_EQ(colors.table(), ColorTable::blackScreen());
    EXPECT_EQ(colors.preset(), ColorPreset::BlackScreen);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).value<ColorTable>(), ColorTable::blackScreen());
}
