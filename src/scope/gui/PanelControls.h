#pragma once
// The controls the oscilloscope's front panel and the recorder's panel share: latching buttons,
// the bold "Run" and "Single", a channel's range, coupling and "On" buttons, and the position
// slider with its smallest value at the top.

#include <QString>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSlider;
class QWidget;

namespace tarvik::panel {

// A button that stays down when clicked, and never takes the keyboard focus.
QPushButton* toggle(const QString& caption, QWidget* parent, int minWidth = 44);
// Presses a group's button without running its click.
void check(QButtonGroup* group, int id);
QSlider* verticalSlider(int minimum, int maximum, QWidget* parent);

struct RunSingle {
    QHBoxLayout* row;
    QPushButton* run;
    QPushButton* single;
};
// "Run" and "Single" side by side, bold, in a row of `box`.
RunSingle runSingle(QWidget* box);

struct ChannelButtons {
    QButtonGroup* ranges;   // ids: range index
    QButtonGroup* coupling; // ids: Coupling; "GND" hidden, reached by the remote control and settings
    QPushButton* on;
};
// The six ranges in two rows of three, then "AC", "DC" and "On" in the third row of `grid`.
ChannelButtons channelButtons(QGroupBox* box, QGridLayout* grid);

} // namespace tarvik::panel
