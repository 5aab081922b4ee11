#pragma once
// The "Fine Tune" window (form TForm8): trims the generator's output amplitude in small steps
// ("Amplitude", −5 % .. +5 %, trim 0..8) and keeps a square wave offset trim ("Square Wave
// Offset", −120 mV .. +120 mV). A slider changes nothing until its "Apply" is pressed, which
// makes one full computation and upload. Nothing is saved between runs.

#include "generator/GeneratorController.h"

#include <QDialog>

class QSlider;

namespace tarvik {

class FineTuneWindow : public QDialog {
    Q_OBJECT
public:
    explicit FineTuneWindow(GeneratorController& generator, QWidget* parent = nullptr);

private:
    GeneratorController& m_generator;
    QSlider* m_amplitude;
    QSlider* m_squareOffset;
};

} // namespace tarvik
