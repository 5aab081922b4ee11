#pragma once
// The "Color" dialog: a button per colour of the screens, each opening the colour picker at
// the slot's colour and storing the choice at once; a sample of the colours as the screens
// draw them; the default schemes "Black Screen" and "Bright Screen"; "OK" and "Cancel". What
// the closing button makes of the choices is decided by colorDialogOutcome() and applied to
// the program's colours, whichever window opened the dialog.

#include "display/Colors.h"
#include "display/XorCanvas.h"

#include <QDialog>

class QButtonGroup;
class QLabel;

namespace tarvik {

class Prompts;
class ScreenColors;

class ScreenColorsDialog : public QDialog {
    Q_OBJECT
public:
    ScreenColorsDialog(ScreenColors& colors, Prompts& prompts, QWidget* parent = nullptr);

    // "Colors..." (main window) and "&Colors..." (recorder): the dialog with the colours in
    // force, shown modally.
    void openColors();

    const ColorTable& edited() const { return m_edited; } // with the slot edits made so far
    const QImage& sample() const { return m_sample.image(); }

signals:
    // The dialog closed and its outcome is the program's colours now.
    void applied();

private:
    void chooseSlot(ColorTable::Slot slot); // a slot button: the colour picker
    void closeWith(ColorDialogButton button);
    void drawSample();

    ScreenColors& m_colors;
    Prompts& m_prompts;
    ColorTable m_before; // as the dialog opened
    ColorTable m_edited;
    ColorDialogButton m_closedBy = ColorDialogButton::Cancel;
    XorCanvas m_sample;
    QLabel* m_sampleView;
    QButtonGroup* m_slots;
};

} // namespace tarvik
