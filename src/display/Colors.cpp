/*
 * Builds the preset tables, converts between the stored word and Qt colours by byte shifts, and
 * decides what the Color dialog leaves behind. Presets are recognised and applied only as whole
 * tables.
 */
#include "display/Colors.h"

#include "display/XorCanvas.h"

namespace tarvik {

ColorTable ColorTable::blackScreen() {
    ColorTable t;
    t.stored = {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF, 0xFF00FF, 0x800000, 0xFF0000, 0xFFFF00};
    return t;
}

QRgb rgbFromStored(std::uint32_t stored) {
    // Red comes from bits 0–7, green from 8–15 and blue from 16–23, so stored 0x0000FF becomes
    // qRgb(255, 0, 0).
    return qRgb(static_cast<int>(stored & 0xFF), static_cast<int>((stored >> 8) & 0xFF),
                static_cast<int>((stored >> 16) & 0xFF));
}

std::uint32_t storedFromRgb(QRgb rgb) {
    return static_cast<std::uint32_t>(qRed(rgb)) | static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
           static_cast<std::uint32_t>(qBlue(rgb)) << 16;
}

QRgb ColorTable::rgb(Slot slot) const {
    return rgbFromStored(stored[slot]);
}

std::uint32_t ColorTable::pen(Slot slot) const {
    // The pen depends on the current background, so the same trace colour gives a different pen
    // after the background changes.
    return XorCanvas::penMask(rgb(slot), rgb(Background));
}

ColorTable presetTable(ColorPreset preset) {
    return preset == ColorPreset::BlackScreen ? ColorTable::blackScreen() : ColorTable::brightScreen();
}

ColorChoice colorDialogOutcome(const ColorTable& before, const ColorTable& edited, ColorDialogButton closedBy,
                               ColorPreset preset) {
    ColorChoice result{edited, preset};
    switch (closedBy) {
    case ColorDialogButton::Ok:
        result.preset = ColorPreset::None;
        return result;
    case ColorDialogButton::Cancel:
        break;
    case ColorDialogButton::BlackScreen:
        result.preset = ColorPreset::BlackScreen;
        break;
    case ColorDialogButton::BrightScreen:
        result.preset = ColorPreset::BrightScreen;
        break;
    }
    // Reached for every button except OK: the slot edits stay, but the background goes back to the
    // one the dialog opened with.
    result.table.stored[ColorTable::Background] = before.stored[ColorTable::Background];
    if (result.preset != ColorPreset::None) result.table = presetTable(result.preset);
    return result;
}

ColorPreset presetFromStored(bool defaultColors, const ColorTable& table) {
    if (!defaultColors) return ColorPreset::None;
    // Only an exact match of every slot counts; one edited slot makes the result None.
    if (table == ColorTable::blackScreen()) return ColorPreset::BlackScreen;
    if (table == ColorTable::brightScreen()) return ColorPreset::BrightScreen;
    return ColorPreset::None;
}

} // namespace tarvik
