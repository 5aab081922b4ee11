#pragma once
// The recorder's front panel: Run and Single, both channels (volts/div, AC/DC, "On", the
// colour swatch and the position slider) and the "Time/Div." steps. Every control calls the
// recorder controller; the controls follow its signals.

#include "recorder/RecorderController.h"

#include <QWidget>
#include <array>

class QButtonGroup;
class QFrame;
class QPushButton;
class QSlider;

namespace tarvik {

class RecorderScreen;

class RecorderPanel : public QWidget {
    Q_OBJECT
public:
    RecorderPanel(RecorderController& controller, const RecorderScreen& screen, QWidget* parent = nullptr);

    QPushButton* runButton() const { return m_run; }
    QPushButton* singleButton() const { return m_single; }
    // What a recording disables: the time/div steps and both "On" buttons.
    QList<QWidget*> lockedWhileRecording() const;
    void syncSwatches(); // the channel colours changed

private:
    QWidget* buildAcquisition();
    QWidget* buildChannel(int channel);
    QWidget* buildTimebase();
    void sync();

    RecorderController& m_controller;
    const RecorderScreen& m_screen;
    QPushButton* m_run = nullptr;
    QPushButton* m_single = nullptr;
    struct ChannelControls {
        QButtonGroup* ranges = nullptr;
        QButtonGroup* coupling = nullptr;
        QPushButton* on = nullptr;
        QFrame* swatch = nullptr;
        QSlider* position = nullptr;
    };
    std::array<ChannelControls, 2> m_channels;
    QButtonGroup* m_timebase = nullptr;
    QWidget* m_timebaseBox = nullptr;
};

} // namespace tarvik
