#pragma once
// The generator engine window "Function Generator" (form TForm1_fgen). It has no controls of
// its own: the engine works for the main window's panel. The hidden "Function Generator"
// mode button shows it; closing it only hides it, since the engine lives as long as the
// program. Its caption names a loaded library waveform.

#include "generator/GeneratorController.h"

#include <QWidget>

namespace tarvik {

class GeneratorWindow : public QWidget {
    Q_OBJECT
public:
    explicit GeneratorWindow(GeneratorController& generator, QWidget* parent = nullptr);

    void showGenerator(); // shows the window, restoring it when minimised

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace tarvik
