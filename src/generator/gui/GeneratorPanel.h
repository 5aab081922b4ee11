#pragma once
// The function generator's panel in the main window (form TForm1): the waveform buttons
// "Sine", "Sqr", "Tri", "More..", the eight frequency range buttons, the frequency, duty,
// amplitude and offset sliders with their displays, the preview picture, and the sweep and
// noise panels. Every control calls the GeneratorController and follows its signals.

#include "generator/GeneratorController.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tarvik {

class DisplayField;

class GeneratorPanel : public QWidget {
    Q_OBJECT
public:
    explicit GeneratorPanel(GeneratorController& generator, QWidget* parent = nullptr);

private:
    QWidget* buildWaveforms();
    QWidget* buildFrequency();
    QWidget* buildOutput();
    QWidget* buildPreview();
    QWidget* buildSweep();
    QWidget* buildNoise();
    void sync();        // every control from the controller's state
    void syncPreview(); // the preview picture
    void sweepTextsToController();

    GeneratorController& m_generator;
    std::array<QPushButton*, 4> m_waveforms{}; // "Sine", "Sqr", "Tri", "More.."
    std::array<QPushButton*, 9> m_ranges{};    // by range index 1..8
    QSlider* m_frequency = nullptr;
    DisplayField* m_frequencyDisplay = nullptr;
    QWidget* m_duty = nullptr;
    QSlider* m_dutySlider = nullptr;
    QLabel* m_dutyValue = nullptr;
    QSlider* m_amplitude = nullptr;
    DisplayField* m_amplitudeDisplay = nullptr;
    DisplayField* m_rmsDisplay = nullptr;
    QSlider* m_offset = nullptr;
    DisplayField* m_offsetDisplay = nullptr;
    QLabel* m_preview = nullptr;
    QWidget* m_sweep = nullptr;
    QLineEdit* m_sweepStart = nullptr;
    QLineEdit* m_sweepStop = nullptr;
    QLineEdit* m_sweepTime = nullptr;
    QPushButton* m_stopSweep = nullptr;
    QRadioButton* m_lin = nullptr;
    QRadioButton* m_log = nullptr;
    QCheckBox* m_selected = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_noise = nullptr;
};

} // namespace tarvik
