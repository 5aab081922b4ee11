#pragma once
// The transient recorder in the main window's place: "Transient Recorder" hands the instrument
// over to the recorder and shows its window where the main window was; the recorder's
// "Oscilloscope" and "Spectrum Analyzer" give it back and bring the main window to the
// recorder's place. Closing the recorder's window ends the program, as closing the main
// window does.

#include <QObject>
#include <QPointer>

class QWidget;

namespace tarvik {

class MainWindow;
class RecorderController;
class RecorderWindow;

class RecorderMode : public QObject {
    Q_OBJECT
public:
    // `parameters`: the waveform-parameter window, hidden while the recorder is shown.
    RecorderMode(MainWindow& main, RecorderWindow& window, RecorderController& recorder, QWidget* parameters,
                 QObject* parent = nullptr);

    void enter();
    void leave(bool spectrum);
    bool active() const;
    // Remote command 14 on the window in front: restore and show it, or hide it.
    void showFront(bool visible);

private:
    MainWindow& m_main;
    RecorderWindow& m_window;
    RecorderController& m_recorder;
    QPointer<QWidget> m_parameters;
    bool m_parametersShown = false;
};

} // namespace tarvik
