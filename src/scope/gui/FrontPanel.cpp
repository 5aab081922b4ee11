/*
 * Builds the oscilloscope's front panel and keeps it in step with the ScopeController in both
 * directions. A click or slider move calls a controller action directly. The controller's change
 * signals call the sync methods, which copy the state back into the widgets; signal blockers
 * around those writes stop a slider's setValue from being sent back to the controller as a new
 * command. Every button group uses the controller's own value as the button id, such as the range
 * index, the timebase row or the trigger source code, so one check call selects the matching
 * button.
 */
#include "scope/gui/FrontPanel.h"

#include "analysis/MathChannels.h"
#include "scope/gui/PanelControls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvik {

using panel::check;
using panel::toggle;
using panel::verticalSlider;

namespace {

// Indexed by channel, 0 for CH1 and 1 for CH2.
const char* const kChannelColour[2] = {"#dc0000", "#008000"};
// Replaces channel 2's colour in colourBoxes while invertCh2 is set.
const char* const kMath2Colour = "#ff00ff"; // an inverted channel 2

// The channel's colour for a box title, lightened on a dark skin so that it stays readable.
void colourBox(QWidget* box, const char* colour) {
    // On a dark window (lightness under 128), each component moves 55% of its distance towards
    // 255. For example, #dc0000 becomes (239, 140, 140): 220 + 35*55/100 = 239, and 0 + 255*55/100
    // = 140.
    QColor c{QLatin1String(colour)};
    if (box->palette().color(QPalette::Window).lightness() < 128) {
        const auto towardsWhite = [](int v) { return v + (255 - v) * 55 / 100; };
        c = QColor(towardsWhite(c.red()), towardsWhite(c.green()), towardsWhite(c.blue()));
    }
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: %1; }").arg(c.name()));
}

} // namespace

FrontPanel::FrontPanel(ScopeController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    // The widgets are built before the connections and the first sync, because every sync method
    // dereferences the member pointers that the build functions set.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildAcquisition());
    auto* channelRows = new QVBoxLayout;
    auto* channels = new QHBoxLayout;
    channels->addWidget(buildChannel(0));
    channels->addWidget(buildChannel(1));
    channelRows->addLayout(channels);
    layout->addLayout(channelRows);
    // Kept so that addUnderChannels can add widgets below the two channel boxes.
    m_channelRows = channelRows;
    layout->addWidget(buildTimebase());
    layout->addWidget(buildFrequencyRange());
    // Parented to the panel but added to no layout here; m_triggerPanel is the handle for placing
    // it.
    buildTrigger(); // placed by the window, near the screen
    layout->addStretch(1);

    connect(&m_controller, &ScopeController::acquisitionChanged, this, &FrontPanel::syncAcquisition);
    // The trigger is synced too, because its level text is computed from the whole state,
    // including the channels.
    connect(&m_controller, &ScopeController::channelChanged, this, [this](int ch) {
        syncChannel(ch);
        syncTrigger();
    });
    connect(&m_controller, &ScopeController::timebaseChanged, this, &FrontPanel::syncTimebase);
    connect(&m_controller, &ScopeController::triggerChanged, this, &FrontPanel::syncTrigger);
    // A mode change can switch between the time/div and frequency-range boxes, and syncTimebase
    // chooses which one is visible.
    connect(&m_controller, &ScopeController::modeChanged, this, &FrontPanel::syncTimebase);
    connect(&m_controller, &ScopeController::mathChanged, this, &FrontPanel::syncMath);
    syncAcquisition();
    syncChannel(0);
    syncChannel(1);
    syncTimebase();
    syncTrigger();
}

QWidget* FrontPanel::buildAcquisition() {
    auto* box = new QWidget(this);
    const panel::RunSingle buttons = panel::runSingle(box);
    m_acquisitionRow = buttons.row;
    m_run = buttons.run;
    m_single = buttons.single;
    m_run->setObjectName(QStringLiteral("runButton"));
    m_single->setObjectName(QStringLiteral("singleButton"));
    // clicked passes the button's new checked state as the bool argument, just as the remote Run
    // and Single commands pass argument == 1.
    connect(m_run, &QPushButton::clicked, &m_controller, &ScopeController::SpeedButtonRunClick);
    connect(m_single, &QPushButton::clicked, &m_controller, &ScopeController::SpeedButtonSingleClick);
    return box;
}

QWidget* FrontPanel::buildChannel(int channel) {
    auto* box = new QGroupBox(QStringLiteral("CH%1").arg(channel + 1), this);
    colourBox(box, kChannelColour[channel]);
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    ChannelControls& c = m_channels[channel];
    c.box = box;
    const panel::ChannelButtons buttons = panel::channelButtons(box, grid);
    c.ranges = buttons.ranges;
    c.coupling = buttons.coupling;
    c.on = buttons.on;
    c.on->setObjectName(QStringLiteral("ch%1OnButton").arg(channel + 1));
    c.position = verticalSlider(-128, 127, box);
    c.position->setToolTip(QStringLiteral("Position"));
    // The slider spans rows 0 to 2 in column 3, so addToChannel places its widgets in columns 0 to
    // 2.
    grid->addWidget(c.position, 0, 3, 3, 1);

    connect(c.ranges, &QButtonGroup::idClicked, this,
            [this, channel](int i) { m_controller.selectRange(channel, i); });
    connect(c.coupling, &QButtonGroup::idClicked, this,
            [this, channel](int id) { m_controller.setCoupling(channel, static_cast<Coupling>(id)); });
    connect(c.on, &QPushButton::clicked, this,
            [this, channel](bool on) { m_controller.setChannelOn(channel, on); });
    // valueChanged also fires while the slider is dragged, so each step sends a position;
    // syncChannel blocks this signal when it writes the state back.
    connect(c.position, &QSlider::valueChanged, this,
            [this, channel](int v) { m_controller.setPosition(channel, v); });
    return box;
}

QWidget* FrontPanel::buildTimebase() {
    auto* box = new QGroupBox(QStringLiteral("Time/div"), this);
    m_timebaseBox = box;
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    m_timebase = new QButtonGroup(box);
    int visible = 0;
    // Button ids are timebaseTable rows, so selectTimebase(row) and check(m_timebase, row) line
    // up. The spectrum-only rows are left out entirely.
    for (int row = 0; row < kTimebaseRows; ++row) {
        const TimebaseRow& r = timebaseTable()[row];
        if (r.spectrumOnly) continue;
        auto* b = toggle(QString::fromLatin1(r.caption), box);
        m_timebase->addButton(b, row);
        if (r.visible) {
            // Four buttons per grid row, counting only visible ones. For example, the fifth
            // visible button (visible = 4) goes to row 1, column 0.
            grid->addWidget(b, visible / 4, visible % 4);
            ++visible;
        } else {
            // Hidden buttons stay in the group, so a row selected by other means still gets its
            // button checked.
            b->setVisible(false); // the interpolated steps are reached from the keyboard and remote control
        }
    }
    connect(m_timebase, &QButtonGroup::idClicked, &m_controller,
            qOverload<int>(&ScopeController::selectTimebase));
    return box;
}

QWidget* FrontPanel::buildFrequencyRange() {
    auto* box = new QGroupBox(QStringLiteral("Freq. Range"), this);
    m_frequencyBox = box;
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);
    m_frequency = new QButtonGroup(box);
    // The spans beyond these exist for recalled settings but have no button on the panel.
    static constexpr std::string_view kShown[] = {"125Hz",   "250Hz",   "625Hz", "1.25kHz", "2.5kHz",
                                                  "6.25kHz", "12.5kHz", "25kHz", "62.5kHz", "125kHz"};
    int visible = 0;
    // Uses the same row ids as the time/div group, so both boxes can be checked from one row. Only
    // rows with a spectrum caption get a button.
    for (int row = 0; row < kTimebaseRows; ++row) {
        const TimebaseRow& r = timebaseTable()[row];
        if (r.spectrumCaption.empty()) continue;
        auto* b =
            toggle(QString::fromLatin1(r.spectrumCaption.data(), int(r.spectrumCaption.size())), box, 60);
        m_frequency->addButton(b, row);
        if (std::find(std::begin(kShown), std::end(kShown), r.spectrumCaption) != std::end(kShown)) {
            grid->addWidget(b, visible / 4, visible % 4);
            ++visible;
        } else {
            b->setVisible(false);
        }
    }
    // Hidden at start; syncTimebase shows it only while spectrumOn is set.
    box->hide();
    connect(m_frequency, &QButtonGroup::idClicked, &m_controller,
            qOverload<int>(&ScopeController::selectTimebase));
    return box;
}

QWidget* FrontPanel::buildTrigger() {
    auto* box = new QGroupBox(QStringLiteral("Trigger"), this);
    box->setObjectName(QStringLiteral("triggerPanel"));
    box->setAutoFillBackground(true);
    m_triggerPanel = box;
    auto* layout = new QHBoxLayout(box);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    m_trigOn = toggle(QStringLiteral("On"), box);
    m_trigOff = toggle(QStringLiteral("Off"), box);
    // No ids are given: this group only makes On and Off exclusive, and each button has its own
    // handler.
    auto* mode = new QButtonGroup(box);
    mode->addButton(m_trigOn);
    mode->addButton(m_trigOff);
    grid->addWidget(m_trigOn, 0, 0);
    grid->addWidget(m_trigOff, 0, 1);
    grid->setColumnMinimumWidth(2, 12);
    m_source = new QButtonGroup(box);
    const std::pair<const char*, int> sources[] = {
        {"Ch1", trig::SourceCh1}, {"Ch2", trig::SourceCh2}, {"Ext", trig::SourceExt}};
    int column = 0;
    for (auto [caption, id] : sources) {
        auto* b = toggle(QString::fromLatin1(caption), box);
        m_source->addButton(b, id);
        // Ext stays in the group, hidden, so check can still select it when the state's source is
        // Ext.
        if (id == trig::SourceExt)
            b->setVisible(false);
        else
            grid->addWidget(b, 0, 3 + column++);
    }
    m_edge = new QButtonGroup(box);
    auto* up = toggle(QStringLiteral("Up"), box);
    auto* down = toggle(QStringLiteral("Dn"), box);
    // Edge id 1 is rising and 0 is falling, matching check(m_edge, t.rising ? 1 : 0) in
    // syncTrigger.
    m_edge->addButton(up, 1);
    m_edge->addButton(down, 0);
    grid->addWidget(up, 1, 0);
    grid->addWidget(down, 1, 1);
    auto* findButton = new QPushButton(QStringLiteral("Find"), box);
    findButton->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(findButton, 1, 3, 1, 2);
    layout->addLayout(grid);
    auto* levelColumn = new QHBoxLayout;
    m_level = verticalSlider(0, 255, box);
    m_level->setMinimumHeight(70);
    m_level->setToolTip(QStringLiteral("Trigger level"));
    m_levelText = new QLabel(QStringLiteral("0.00V"), box);
    m_levelText->setObjectName(QStringLiteral("levelDisplay"));
    m_levelText->setFrameShape(QFrame::Panel);
    m_levelText->setFrameShadow(QFrame::Sunken);
    m_levelText->setAlignment(Qt::AlignCenter);
    m_levelText->setMinimumWidth(80);
    levelColumn->addSpacing(12);
    levelColumn->addWidget(m_level);
    levelColumn->addWidget(m_levelText, 0, Qt::AlignVCenter);
    layout->addLayout(levelColumn);
    layout->addStretch(1);

    connect(m_trigOn, &QPushButton::clicked, this, [this] { m_controller.setTriggerOn(true); });
    connect(m_trigOff, &QPushButton::clicked, this, [this] { m_controller.setTriggerOn(false); });
    connect(m_source, &QButtonGroup::idClicked, this,
            [this](int id) { m_controller.setTriggerSource(static_cast<std::uint8_t>(id)); });
    connect(m_edge, &QButtonGroup::idClicked, this, [this](int id) { m_controller.setTriggerEdge(id == 1); });
    connect(findButton, &QPushButton::clicked, &m_controller, &ScopeController::find);
    // Connected directly, so syncTrigger must block m_level while it writes the level back.
    connect(m_level, &QSlider::valueChanged, &m_controller, &ScopeController::setTriggerLevel);
    return box;
}

void FrontPanel::syncAcquisition() {
    const AcquisitionState& acq = m_controller.state().acq;
    // The blockers silence the buttons' own signals while the state is written in.
    const QSignalBlocker b1(m_run), b2(m_single);
    m_run->setChecked(acq.runDown);
    m_single->setChecked(acq.singleDown);
    m_single->setEnabled(acq.singleEnabled);
}

void FrontPanel::syncChannel(int channel) {
    const ChannelState& s = m_controller.state().channel[channel];
    ChannelControls& c = m_channels[channel];
    // The range index and the Coupling value serve as the button ids.
    check(c.ranges, s.range);
    check(c.coupling, static_cast<int>(s.coupling));
    const QSignalBlocker b1(c.on), b2(c.position);
    c.on->setChecked(s.on);
    c.position->setValue(s.position);
}

void FrontPanel::addToChannel(int channel, QWidget* widget) {
    // The cast relies on buildChannel having given each box a QGridLayout. rowCount() is the next
    // free row, so each added widget goes under everything already in the box.
    auto* grid = static_cast<QGridLayout*>(m_channels[channel].box->layout());
    grid->addWidget(widget, grid->rowCount(), 0, 1, 3);
}

void FrontPanel::addUnderChannels(QWidget* widget) {
    m_channelRows->addWidget(widget);
}

void FrontPanel::syncMath() {
    const ScopeState& s = m_controller.state();
    const MathControls controls = mathControls(s);
    // mathControls decides from the state whether the channel on/off switches and the 0.2us and
    // 0.1us steps can be used.
    for (ChannelControls& c : m_channels) c.on->setEnabled(controls.channelSwitches);
    for (const char* caption : {"0.2us", "0.1us"})
        if (QAbstractButton* b = m_timebase->button(timebaseRowIndex(caption)))
            b->setEnabled(controls.fastTimebases);
    // Recoloured because invertCh2 may have changed channel 2's title colour.
    colourBoxes();
}

void FrontPanel::colourBoxes() {
    colourBox(m_channels[0].box, kChannelColour[0]);
    colourBox(m_channels[1].box, m_controller.state().invertCh2 ? kMath2Colour : kChannelColour[1]);
}

void FrontPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A skin changes the style, then the palette, then polishes the widgets under a style sheet
    // again: the titles are coloured once all of that is done.
    const auto type = event->type();
    // The null check skips events that arrive before the second channel box exists. The queued
    // call colours the titles after the skin has finished restyling, repolishing and changing the
    // palette.
    if ((type == QEvent::StyleChange || type == QEvent::PaletteChange) && m_channels[1].box)
        QMetaObject::invokeMethod(this, &FrontPanel::colourBoxes, Qt::QueuedConnection);
}

void FrontPanel::syncTimebase() {
    const ScopeState& s = m_controller.state();
    check(m_timebase, s.timebase.row);
    check(m_frequency, s.timebase.row);
    // Exactly one of the two boxes is shown, depending on spectrumOn.
    m_timebaseBox->setVisible(!s.spectrumOn);
    m_frequencyBox->setVisible(s.spectrumOn);
}

void FrontPanel::syncTrigger() {
    const TriggerState& t = m_controller.state().trigger;
    {
        const QSignalBlocker b1(m_trigOn), b2(m_trigOff), b3(m_level);
        m_trigOn->setChecked(t.on);
        m_trigOff->setChecked(!t.on);
        // offEnabled is false at the equivalent-time steps, so Off cannot be chosen there.
        m_trigOff->setEnabled(t.offEnabled);
        m_level->setValue(t.level);
    }
    check(m_source, t.source);
    check(m_edge, t.rising ? 1 : 0);
    // The panel is tinted while the trigger is on.
    QPalette palette = m_triggerPanel->parentWidget()->palette();
    if (t.on) palette.setColor(QPalette::Window, QColor(176, 176, 192));
    m_triggerPanel->setPalette(palette);
    m_levelText->setEnabled(t.on);
    m_levelText->setText(triggerLevelText(m_controller.state()));
}

} // namespace tarvik
