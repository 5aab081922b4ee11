#pragma once
// "Add Text" (forms EditForm and EditForm_rec): free text written on a screen at the place of
// the last right click, optionally on a transparent background. One class serves the
// oscilloscope's screen, where "Get Waveform Parameters" copies the measurements in, and the
// recorder's, which has no such button.

#include "display/Annotation.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarvik {

class WaveformParameters;

class AddTextWindow : public QDialog {
    Q_OBJECT
public:
    // `parameters`: the oscilloscope's measurements for "Get Waveform Parameters"; none, no
    // such button.
    AddTextWindow(AnnotationTarget& target, WaveformParameters* parameters, QWidget* parent = nullptr);

    // A right click on the screen: the annotation's new place; the window shows.
    void placeAt(QPoint position);
    // A right click on the big screen (`position` in main-screen coordinates): the same, except
    // that a shown annotation keeps its place while this window is closed.
    void placeFromBigScreen(QPoint position);
    // The window in front, the annotation's place set already (the recorder's right click).
    void showWindow();
    QPlainTextEdit* memo() const { return m_memo; }

private:
    void show(bool shown); // "Add Text on Screen" / "Remove"
    void redraw(std::optional<bool> shown = std::nullopt);
    void follow(); // the annotation changed elsewhere

    AnnotationTarget& m_target;
    WaveformParameters* m_parameters;
    QPlainTextEdit* m_memo;
    QPushButton* m_remove;
    QCheckBox* m_transparent;
    QLabel* m_hint;
    QStringList m_lines; // the annotation's text as this window last saw it
};

} // namespace tarvik
