#pragma once
// The "Wave Sequence" window (form TForm900, stays on top): the list of steps, the running
// step's function, frequency, voltage and remaining time, "Run", "Exit", "Next Step",
// "Open..." (or "COM Setup.." while the serial port is the source), "Repeat ", the sources
// "File " and "Serial Port", and the File menu. The engine (WaveSequence) does the work.

#include "base/Prompts.h"
#include "generator/WaveSequence.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tarvik {

class WaveSequenceWindow : public QWidget {
    Q_OBJECT
public:
    WaveSequenceWindow(WaveSequence& sequence, Prompts& prompts, QWidget* parent = nullptr);

    WaveSequence& sequence() { return m_sequence; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sync();
    void showLines();
    std::optional<SerialSettings> askSettings(const SerialSettings& current);

    WaveSequence& m_sequence;
    Prompts& m_prompts;
    QPlainTextEdit* m_text;
    QLabel* m_function;
    QLabel* m_frequency;
    QLabel* m_voltage;
    QLabel* m_time;
    QPushButton* m_run;
    QPushButton* m_exit;
    QPushButton* m_nextStep;
    QPushButton* m_open;
    QCheckBox* m_repeat;
    QRadioButton* m_file;
    QRadioButton* m_serial;
    QTimer* m_focus; // keeps the focus on "Next Step" while it is shown
};

} // namespace tarvik
