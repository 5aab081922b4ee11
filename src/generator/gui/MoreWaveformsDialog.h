#pragma once
// The "More Waveforms" dialog: "Sine(x)/x", "Sweep", "Library Waveform", and three buttons
// that are present but not shown (Noise, "+" for "+DC", "-" for "-DC"). It stays on top;
// "Close" hides it. The panel's "More.." button asks for it.

#include "generator/GeneratorController.h"

#include <QDialog>

class QPushButton;

namespace tarvik {

class MoreWaveformsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MoreWaveformsDialog(GeneratorController& generator, QWidget* parent = nullptr);

private:
    void sync();

    GeneratorController& m_generator;
    QPushButton* m_sineXX;
    QPushButton* m_sweep;
    QPushButton* m_library;
    QPushButton* m_noise;
    QPushButton* m_positiveDc;
    QPushButton* m_negativeDc;
};

} // namespace tarvik
