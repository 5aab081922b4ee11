#pragma once
// The oscilloscope's front panel: Run and Single, both channels (ranges, coupling, switch,
// position), the time/div steps and the trigger. Every control calls the controller; the
// controls follow the controller's signals, so recalls and remote commands show up here.

#include "scope/ScopeController.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;

namespace tarvik {

class FrontPanel : public QWidget {
    Q_OBJECT
public:
    explicit FrontPanel(ScopeController& controller, QWidget* parent = nullptr);
    // The trigger controls, for the window to place beside the screen.
    QWidget* triggerPanel() const { return m_triggerPanel; }
    // A control of another part placed under a channel's ranges, or under both channels.
    void addToChannel(int channel, QWidget* widget);
    void addUnderChannels(QWidget* widget);
    // The row of "Run" and "Single", for the buttons that belong beside them.
    QBoxLayout* acquisitionRow() const { return m_acquisitionRow; }

protected:
    void changeEvent(QEvent* event) override; // a new skin recolours the channel titles

private:
    QWidget* buildAcquisition();
    QWidget* buildChannel(int channel);
    QWidget* buildTimebase();
    QWidget* buildFrequencyRange();
    QWidget* buildTrigger();
    void syncAcquisition();
    void syncChannel(int channel);
    void syncMath();    // channel switches and channel 2's colour follow the math view
    void colourBoxes(); // the channel titles in the channels' colours
    void syncTimebase();
    void syncTrigger();

    ScopeController& m_controller;
    QPushButton* m_run = nullptr;
    QPushButton* m_single = nullptr;
    QBoxLayout* m_acquisitionRow = nullptr;
    struct ChannelControls {
        QWidget* box = nullptr;
        QButtonGroup* ranges = nullptr;
        QButtonGroup* coupling = nullptr;
        QPushButton* on = nullptr;
        QSlider* position = nullptr;
    };
    std::array<ChannelControls, 2> m_channels;
    QLayout* m_channelRows = nullptr; // the channels, then what is placed under them
    QButtonGroup* m_timebase = nullptr;
    QButtonGroup* m_frequency = nullptr; // the spectrum's frequency ranges
    QWidget* m_timebaseBox = nullptr;
    QWidget* m_frequencyBox = nullptr;
    QPushButton* m_trigOn = nullptr;
    QPushButton* m_trigOff = nullptr;
    QButtonGroup* m_source = nullptr;
    QButtonGroup* m_edge = nullptr;
    QSlider* m_level = nullptr;
    QLabel* m_levelText = nullptr;
    QWidget* m_triggerPanel = nullptr;
};

} // namespace tarvik
