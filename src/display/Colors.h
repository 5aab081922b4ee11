#pragma once
// The screen colours. Stored values keep the configuration's byte order (red in the low byte,
// blue in the high byte); conversion to image colours happens here and nowhere else.

#include <QRgb>
#include <array>
#include <cstdint>

namespace tarvik {

struct ColorTable {
    enum Slot { Background, Ch1, Ch2, Math1, Math2, Dark_Grid, Bright_Grid, Time_Marker, Count };

    // "Bright Screen", also the colours at start.
    std::array<std::uint32_t, Count> stored{0xF5FFFF, 0x0000DC, 0x008000, 0xFF0080,
                                            0xFF00FF, 0xC0C0C0, 0x808080, 0x400080};

    static ColorTable brightScreen() { return {}; }
    static ColorTable blackScreen();
    // The grid's colour: "Bright Grid" checked, else "Dark Grid".
    static Slot grid(bool brightGrid) { return brightGrid ? Bright_Grid : Dark_Grid; }

    QRgb rgb(Slot slot) const; // as an image colour
    // The inverting pen of a trace colour: drawing with it shows the colour on the background.
    std::uint32_t pen(Slot slot) const;
    bool operator==(const ColorTable&) const = default;
};

// A stored blue-green-red value as an image colour, and back.
QRgb rgbFromStored(std::uint32_t stored);
std::uint32_t storedFromRgb(QRgb rgb);

// ---- the "Color" dialog ----

// The default scheme chosen under "Select Default Colors:". It stays chosen, from one dialog to
// the next, until "OK" clears it.
enum class ColorPreset { None, BlackScreen, BrightScreen };
// The button that closed the dialog.
enum class ColorDialogButton { Ok, Cancel, BlackScreen, BrightScreen };

struct ColorChoice {
    ColorTable table;
    ColorPreset preset = ColorPreset::None;
    bool operator==(const ColorChoice&) const = default;
};

// The colours after the dialog. `before`: the table when it opened; `edited`: the same with
// the slot buttons' choices (stored at once as they were made); `preset`: the choice kept from
// earlier dialogs. "OK" takes the edited table and clears the preset; any other button keeps
// the slot edits but puts the old background back; a preset that is chosen (now or earlier)
// then replaces the whole table.
ColorChoice colorDialogOutcome(const ColorTable& before, const ColorTable& edited, ColorDialogButton closedBy,
                               ColorPreset preset);
ColorTable presetTable(ColorPreset preset); // "Black Screen" or "Bright Screen"; None: the start colours

// The stored "DefaultColors" flag back as a preset: the flag says only that one was chosen, so
// it is the preset whose colours the stored table holds, and none when it holds neither.
ColorPreset presetFromStored(bool defaultColors, const ColorTable& table);

} // namespace tarvik
