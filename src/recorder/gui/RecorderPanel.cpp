/*
 * Builds the recorder's control panel and keeps it in step with the controller. The constructor
 * stacks the Run/Single pair, the two channel boxes side by side and the time/div grid. It then
 * connects the controller's controlsChanged and recordingChanged signals to sync, and the screen's
 * colorsChanged to syncSwatches. Every control only forwards its click or value to the controller,
 * and sync reads the controller's state back into all controls. The swatches show the screen's
 * channel colour while a channel is on and grey while it is off.
 */
#include "recorder/gui/RecorderPanel.h"

#include "recorder/RecorderScreen.h"
#include "scope/gui/PanelControls.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tarvik {

using panel::check;
using panel::toggle;

RecorderPanel::RecorderPanel(RecorderController& controller, const RecorderScreen& screen, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_screen(screen) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildAcquisition());
    auto* channels = new QHBoxLayout;
    channels->addWidget(buildChannel(0));
    channels->addWidget(buildChannel(1));
    layout->addLayout(channels);
    layout->addWidget(buildTimebase());
    layout->addStretch(1);
    connect(&m_controller, &RecorderController::controlsChanged, this, &RecorderPanel::sync);
    connect(&m_controller, &RecorderController::recordingChanged, this, &RecorderPanel::sync);
    connect(&m_screen, &RecorderScreen::colorsChanged, this, &RecorderPanel::syncSwatches);
    // The connections only react to later changes, so this first sync sets every control from the
    // state the controller already holds.
    sync();
}

// These pointers are stored by buildTimebase and buildChannel during construction, so they are set
// whenever this is called; the window's constructor disables them while recording.
QList<QWidget*> RecorderPanel::lockedWhileRecording() const {
    return {m_timebaseBox, m_channels[0].on, m_channels[1].on};
}

QWidget* RecorderPanel::buildAcquisition() {
    auto* box = new QWidget(this);
    const panel::RunSingle buttons = panel::runSingle(box);
    m_run = buttons.run;
    m_single = buttons.single;
    m_run->setObjectName(QStringLiteral("recorderRun"));
    m_single->setObjectName(QStringLiteral("recorderSingle"));
    // A click only asks the controller to start or stop. The checked and enabled look of Run and
    // Single comes from sync once recordingChanged arrives.
    connect(m_run, &QPushButton::clicked, &m_controller, &RecorderController::SpeedButtonRunClick);
    connect(m_single, &QPushButton::clicked, &m_controller, &RecorderController::SpeedButtonSingleClick);
    return box;
}

QWidget* RecorderPanel::buildChannel(int channel) {
    auto* box = new QGroupBox(QStringLiteral("CH%1").arg(channel + 1), this);
    box->setObjectName(QStringLiteral("recorderCh%1").arg(channel + 1));
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    // c is a reference into m_channels, so the pointers stored below are the ones sync and
    // syncSwatches later read for this channel.
    ChannelControls& c = m_channels[channel];
    const panel::ChannelButtons buttons = panel::channelButtons(box, grid);
    c.ranges = buttons.ranges;
    c.coupling = buttons.coupling;
    c.on = buttons.on;
    c.on->setObjectName(QStringLiteral("recorderCh%1On").arg(channel + 1));
    c.swatch = new QFrame(box);
    c.swatch->setObjectName(QStringLiteral("recorderCh%1Swatch").arg(channel + 1));
    c.swatch->setFixedSize(14, 14);
    c.swatch->setFrameShape(QFrame::Box);
    c.swatch->setAutoFillBackground(true);
    grid->addWidget(c.swatch, 3, 0, Qt::AlignLeft);
    // The slider runs from -128 to 127, and sync writes the channel's position straight back into
    // it.
    c.position = panel::verticalSlider(-128, 127, box);
    c.position->setObjectName(QStringLiteral("recorderCh%1Position").arg(channel + 1));
    c.position->setToolTip(QStringLiteral("Position"));
    grid->addWidget(c.position, 0, 3, 4, 1);

    // A range button's id is passed on as the range index, and sync checks the button whose id
    // equals the state's range, so ids and range indexes must agree.
    connect(c.ranges, &QButtonGroup::idClicked, this,
            [this, channel](int i) { m_controller.selectRange(channel, i); });
    connect(c.coupling, &QButtonGroup::idClicked, this,
            [this, channel](int id) { m_controller.setCoupling(channel, static_cast<Coupling>(id)); });
    // The swatch is recoloured at once from the controller's new state, without waiting for a
    // controller signal.
    connect(c.on, &QPushButton::clicked, this, [this, channel](bool on) {
        m_controller.setChannelOn(channel, on);
        syncSwatches();
    });
    // valueChanged also fires on setValue, which is why sync blocks the slider's signals while
    // writing the position back; otherwise each sync would call setPosition again.
    connect(c.position, &QSlider::valueChanged, this,
            [this, channel](int v) { m_controller.setPosition(channel, v); });
    return box;
}

QWidget* RecorderPanel::buildTimebase() {
    auto* box = new QGroupBox(QStringLiteral("Time/Div."), this);
    box->setObjectName(QStringLiteral("recorderTimeDiv"));
    m_timebaseBox = box;
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    m_timebase = new QButtonGroup(box);
    // Each button's id is its table row, so idClicked hands the row straight to selectTimebase.
    // Four buttons fill a grid row, so row 5 sits at grid row 1, column 1.
    for (int row = 0; row < kRecorderTimebaseRows; ++row) {
        const std::string_view label = recorderTimebaseTable()[row].label;
        auto* b = toggle(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())), box);
        m_timebase->addButton(b, row);
        grid->addWidget(b, row / 4, row % 4);
    }
    connect(m_timebase, &QButtonGroup::idClicked, &m_controller, &RecorderController::selectTimebase);
    return box;
}

void RecorderPanel::syncSwatches() {
    for (int ch = 0; ch < 2; ++ch) {
        // Channel 0 takes the screen's Ch1 colour and channel 1 its Ch2 colour; an off channel is
        // drawn grey (128, 128, 128).
        const bool on = m_controller.state().channel[ch].on;
        QPalette palette = m_channels[ch].swatch->palette();
        const QColor colour = on ? QColor(m_screen.colors().rgb(ch == 0 ? ColorTable::Ch1 : ColorTable::Ch2))
                                 : QColor(128, 128, 128);
        palette.setColor(QPalette::Window, colour);
        m_channels[ch].swatch->setPalette(palette);
    }
}

void RecorderPanel::sync() {
    const RecorderState& s = m_controller.state();
    for (int ch = 0; ch < 2; ++ch) {
        ChannelControls& c = m_channels[ch];
        check(c.ranges, s.channel[ch].range);
        check(c.coupling, static_cast<int>(s.channel[ch].coupling));
        // The blockers keep setChecked and setValue from emitting clicked or valueChanged, which
        // would send the state just read back to the controller.
        const QSignalBlocker b1(c.on), b2(c.position);
        c.on->setChecked(s.channel[ch].on);
        c.position->setValue(s.channel[ch].position);
    }
    check(m_timebase, s.timebaseRow);
    const bool recording = !s.stopped;
    const QSignalBlocker b1(m_run), b2(m_single);
    m_run->setChecked(recording && !s.single);
    m_single->setChecked(recording && s.single);
    // While a single recording runs only Single is enabled, and while a continuous one runs only
    // Run is. When stopped, both are enabled and unchecked.
    m_run->setEnabled(!(recording && s.single)); // each is disabled while the other records
    m_single->setEnabled(!(recording && !s.single));
    syncSwatches();
}

} // namespace tarvik
