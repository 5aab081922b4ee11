/*
 * Lays out the generator's controls in one group box and keeps them as a view of
 * GeneratorController. Every user action goes to a controller method, while the controller's
 * stateChanged, previewChanged and sweepProgressChanged signals drive sync, syncPreview and the
 * progress bar. sync rewrites the whole state each time, under signal blockers, so writing a value
 * back does not re-enter the controller through valueChanged or toggled. The build functions must
 * run before the connections and the first sync, because both use the widget pointers those
 * functions set.
 */
#include "generator/gui/GeneratorPanel.h"

#include "generator/Curve.h"
#include "generator/gui/DisplayField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The button takes no focus, so clicking it does not pull focus from an open display editor. Its
// checked look is rewritten by sync from the controller's state.
QPushButton* toggle(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(50);
    return b;
}

// The "+5" .. "-5" scale beside the offset slider and the preview.
QWidget* voltScale(QWidget* parent) {
    auto* scale = new QWidget(parent);
    auto* column = new QVBoxLayout(scale);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal stretches between the five labels spread them over the widget's height, from +5 at the
    // top to −5 at the bottom.
    const char* const labels[] = {"+5", "+2.5", "0", "-2.5", "-5"};
    for (int i = 0; i < 5; ++i) {
        if (i) column->addStretch(1);
        auto* label = new QLabel(QString::fromLatin1(labels[i]), scale);
        label->setAlignment(Qt::AlignRight);
        column->addWidget(label);
    }
    return scale;
}

void setSlider(QSlider* slider, int value) {
    // valueChanged is blocked, so moving the slider to the controller's value does not call the
    // controller's setter back.
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

void setText(QLineEdit* edit, const QString& text) {
    // An unchanged text is also skipped, which leaves the cursor and selection alone; the blocker
    // keeps textChanged quiet.
    if (edit->hasFocus() || edit->text() == text) return; // not while the user types
    const QSignalBlocker block(edit);
    edit->setText(text);
}

void setChecked(QAbstractButton* button, bool checked) {
    // toggled and clicked stay quiet, so the stop-sweep, radio and checkbox slots connected to
    // toggled do not fire from a sync.
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

} // namespace

GeneratorPanel::GeneratorPanel(GeneratorController& generator, QWidget* parent)
    : QWidget(parent), m_generator(generator) {
    setObjectName(QStringLiteral("generatorPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Function Generator"), this);
    auto* grid = new QGridLayout(box);
    // The waveform buttons sit above the frequency block in column 0. The output and preview
    // blocks each span both rows in columns 1 and 2. The sweep and noise panels run across all
    // three columns below.
    grid->addWidget(buildWaveforms(), 0, 0);
    grid->addWidget(buildFrequency(), 1, 0);
    grid->addWidget(buildOutput(), 0, 1, 2, 1);
    grid->addWidget(buildPreview(), 0, 2, 2, 1);
    grid->addWidget(buildSweep(), 2, 0, 1, 3);
    grid->addWidget(buildNoise(), 3, 0, 1, 3);
    layout->addWidget(box);

    // m_progress, set in buildSweep, must already exist for the third connection.
    connect(&m_generator, &GeneratorController::stateChanged, this, &GeneratorPanel::sync);
    connect(&m_generator, &GeneratorController::previewChanged, this, &GeneratorPanel::syncPreview);
    connect(&m_generator, &GeneratorController::sweepProgressChanged, m_progress, &QProgressBar::setValue);
    // A first sync and preview make the widgets show the current state before any signal arrives.
    sync();
    syncPreview();
}

QWidget* GeneratorPanel::buildWaveforms() {
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    struct Button {
        const char* caption;
        const char* name;
        WaveKind kind;
    };
    const Button buttons[] = {{"Sine", "sineButton", WaveKind::Sine},
                              {"Sqr", "squareButton", WaveKind::Square},
                              {"Tri", "triangleButton", WaveKind::Triangle},
                              {"More..", "moreButton", WaveKind::None}};
    for (int i = 0; i < 4; ++i) {
        const Button& b = buttons[i];
        m_waveforms[i] = toggle(QString::fromLatin1(b.caption), QString::fromLatin1(b.name), w);
        row->addWidget(m_waveforms[i]);
        // The click is only passed on as a request; whether the button shows down is set by sync
        // from isDown or moreDown.
        connect(m_waveforms[i], &QPushButton::clicked, this, [this, kind = b.kind] {
            if (kind == WaveKind::None)
                m_generator.moreButtonClick();
            else
                m_generator.waveformButtonClick(kind);
        });
    }
    return w;
}

QWidget* GeneratorPanel::buildFrequency() {
    auto* w = new QWidget(this);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    auto* ranges = new QGridLayout;
    // Ranges are created from the highest index down, placed with n = kFrequencyRanges − index and
    // four per row. For 8 ranges, index 8 lands at row 0 column 0 and index 1 gets n = 7, row 1
    // column 3.
    for (int index = kFrequencyRanges; index >= 1; --index) {
        auto* b = toggle(QString::fromLatin1(frequencyRange(index).caption),
                         QStringLiteral("range%1Button").arg(index), w);
        // m_ranges is indexed by range number starting at 1, matching s.range in sync; slot 0 is
        // not filled here.
        m_ranges[index] = b;
        const int n = kFrequencyRanges - index;
        ranges->addWidget(b, n / 4, n % 4);
        connect(b, &QPushButton::clicked, this, [this, index] { m_generator.selectRange(index); });
    }
    column->addLayout(ranges);
    m_frequencyDisplay = new DisplayField(QStringLiteral("frequency"), true, w);
    // Enter in the frequency display hands the controller the raw typed text, not a number.
    connect(m_frequencyDisplay, &DisplayField::entered, &m_generator, &GeneratorController::enterFrequency);
    column->addWidget(m_frequencyDisplay);
    m_frequency = new QSlider(Qt::Horizontal, w);
    m_frequency->setObjectName(QStringLiteral("frequencySlider"));
    m_frequency->setRange(0, 90);
    connect(m_frequency, &QSlider::valueChanged, &m_generator, &GeneratorController::setFrequencySlider);
    column->addWidget(m_frequency);

    m_duty = new QWidget(w);
    auto* duty = new QHBoxLayout(m_duty);
    duty->setContentsMargins(0, 0, 0, 0);
    duty->addWidget(new QLabel(QStringLiteral("Duty cycle "), m_duty));
    m_dutyValue = new QLabel(m_duty);
    m_dutyValue->setObjectName(QStringLiteral("dutyValue"));
    duty->addWidget(m_dutyValue);
    duty->addWidget(new QLabel(QStringLiteral("%"), m_duty));
    m_dutySlider = new QSlider(Qt::Horizontal, m_duty);
    m_dutySlider->setObjectName(QStringLiteral("dutySlider"));
    // The percentage label is filled from s.duty in sync, not from the slider position.
    m_dutySlider->setRange(10, 90);
    connect(m_dutySlider, &QSlider::valueChanged, &m_generator, &GeneratorController::setDutySlider);
    duty->addWidget(m_dutySlider, 1);
    column->addWidget(m_duty);
    return w;
}

QWidget* GeneratorPanel::buildOutput() {
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    m_amplitude = new QSlider(Qt::Vertical, w);
    m_amplitude->setObjectName(QStringLiteral("amplitudeSlider"));
    m_amplitude->setRange(6, 256);
    m_amplitude->setMinimumHeight(110);
    connect(m_amplitude, &QSlider::valueChanged, &m_generator, &GeneratorController::setAmplitudeSlider);
    m_offset = new QSlider(Qt::Vertical, w);
    m_offset->setObjectName(QStringLiteral("offsetSlider"));
    m_offset->setRange(0, 255);
    m_offset->setInvertedAppearance(true); // position 0 (+5 V) at the top
    // Inverting the controls as well keeps the key and wheel direction matching the inverted look.
    m_offset->setInvertedControls(true);
    connect(m_offset, &QSlider::valueChanged, &m_generator, &GeneratorController::setOffsetSlider);
    grid->addWidget(new QLabel(QStringLiteral("Amplitude"), w), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Offset"), w), 0, 1, 1, 2);
    grid->addWidget(m_amplitude, 1, 0, Qt::AlignHCenter);
    grid->addWidget(voltScale(w), 1, 1);
    grid->addWidget(m_offset, 1, 2);

    // Only the frequency display gets the read-only unit box; the others show their unit in the
    // label alone.
    m_amplitudeDisplay = new DisplayField(QStringLiteral("amplitude"), false, w);
    connect(m_amplitudeDisplay, &DisplayField::entered, &m_generator, &GeneratorController::enterAmplitude);
    m_rmsDisplay = new DisplayField(QStringLiteral("rms"), false, w);
    connect(m_rmsDisplay, &DisplayField::entered, &m_generator, &GeneratorController::enterRms);
    m_offsetDisplay = new DisplayField(QStringLiteral("offset"), false, w);
    connect(m_offsetDisplay, &DisplayField::entered, &m_generator, &GeneratorController::enterOffset);
    grid->addWidget(m_amplitudeDisplay, 2, 0, 1, 3);
    grid->addWidget(m_rmsDisplay, 3, 0, 1, 3);
    grid->addWidget(m_offsetDisplay, 4, 0, 1, 3);
    return w;
}

QWidget* GeneratorPanel::buildPreview() {
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel(w);
    m_preview->setObjectName(QStringLiteral("previewImage"));
    m_preview->setFixedSize(kCurveWidth, kCurveHeight);
    QWidget* scale = voltScale(w);
    scale->setFixedHeight(kCurveHeight + 8); // its labels level with the grid lines
    row->addWidget(scale, 0, Qt::AlignTop);
    row->addWidget(m_preview, 0, Qt::AlignTop);
    return w;
}

QWidget* GeneratorPanel::buildSweep() {
    m_sweep = new QWidget(this);
    m_sweep->setObjectName(QStringLiteral("sweepPanel"));
    auto* grid = new QGridLayout(m_sweep);
    grid->setContentsMargins(0, 0, 0, 0);
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(m_sweep);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(90);
        // textEdited fires only for user typing, not for the setText calls in sync, so each
        // keystroke passes all three texts to the controller without an echo.
        connect(e, &QLineEdit::textEdited, this, &GeneratorPanel::sweepTextsToController);
        return e;
    };
    m_sweepStart = box("sweepStartEdit");
    m_sweepStop = box("sweepStopEdit");
    m_sweepTime = box("sweepTimeEdit");
    const std::pair<const char*, QLineEdit*> rows[] = {{"Start", m_sweepStart}, {"Stop", m_sweepStop}};
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[i].first), m_sweep), i, 0);
        grid->addWidget(rows[i].second, i, 1);
        grid->addWidget(new QLabel(QStringLiteral("Hz"), m_sweep), i, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Time"), m_sweep), 2, 0);
    grid->addWidget(m_sweepTime, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sec."), m_sweep), 2, 2);

    auto* start = new QPushButton(QStringLiteral("Start Sweep"), m_sweep);
    start->setObjectName(QStringLiteral("startSweepButton"));
    // The texts are pushed once more so that the sweep starts from what the boxes show at the
    // moment of the click.
    connect(start, &QPushButton::clicked, this, [this] {
        sweepTextsToController();
        m_generator.StartSweepClick();
    });
    m_stopSweep = toggle(QStringLiteral("Stop Sweep"), QStringLiteral("stopSweepButton"), m_sweep);
    // toggled, unlike clicked, also fires on a programmatic setChecked; the blocker in sync is
    // what keeps it from echoing back.
    connect(m_stopSweep, &QPushButton::toggled, &m_generator, &GeneratorController::setStopSweep);
    m_lin = new QRadioButton(QStringLiteral("Lin"), m_sweep);
    m_lin->setObjectName(QStringLiteral("linButton"));
    m_log = new QRadioButton(QStringLiteral("Log"), m_sweep);
    m_log->setObjectName(QStringLiteral("logButton"));
    for (QRadioButton* r : {m_lin, m_log})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            // Switching the exclusive pair fires toggled on both buttons; the turning-off half is
            // ignored, so setLogSweep runs once per switch.
            if (!on) return;
            sweepTextsToController();
            m_generator.setLogSweep(r == m_log);
        });
    m_selected = new QCheckBox(QStringLiteral("Sweep selected waveform"), m_sweep);
    m_selected->setObjectName(QStringLiteral("sweepSelectedCheck"));
    connect(m_selected, &QCheckBox::toggled, &m_generator, &GeneratorController::setSweepSelectedWaveform);
    m_progress = new QProgressBar(m_sweep);
    m_progress->setObjectName(QStringLiteral("sweepProgress"));
    // The bar is set directly by sweepProgressChanged and also from the state in each sync.
    m_progress->setRange(0, 14);
    m_progress->setTextVisible(false);
    grid->addWidget(start, 0, 3);
    grid->addWidget(m_stopSweep, 1, 3);
    grid->addWidget(m_lin, 0, 4);
    grid->addWidget(m_log, 1, 4);
    grid->addWidget(m_selected, 2, 3, 1, 2);
    grid->addWidget(m_progress, 3, 0, 1, 5);
    return m_sweep;
}

QWidget* GeneratorPanel::buildNoise() {
    m_noise = new QWidget(this);
    m_noise->setObjectName(QStringLiteral("noisePanel"));
    auto* column = new QVBoxLayout(m_noise);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Noise frequency range"), m_noise));
    column->addWidget(new QLabel(QStringLiteral("0 Hz to 25 MHz"), m_noise));
    return m_noise;
}

void GeneratorPanel::sweepTextsToController() {
    m_generator.setSweepTexts(m_sweepStart->text(), m_sweepStop->text(), m_sweepTime->text());
}

void GeneratorPanel::sync() {
    const GeneratorState& s = m_generator.state();
    // The displays are taken once, so every field below comes from the same call.
    const GeneratorDisplays d = m_generator.displays();
    const bool down[] = {s.isDown(WaveKind::Sine), s.isDown(WaveKind::Square), s.isDown(WaveKind::Triangle),
                         s.moreDown()};
    // The index order matches buttons[] in buildWaveforms: Sine, Square, Triangle, More..
    for (int i = 0; i < 4; ++i) setChecked(m_waveforms[i], down[i]);
    for (int index = 1; index <= kFrequencyRanges; ++index) setChecked(m_ranges[index], s.range == index);
    // Range 8's caption is not fixed and is rewritten on every sync.
    m_ranges[8]->setText(d.range8Caption);

    m_frequencyDisplay->setValue(d.frequency, {});
    // The frequency editor opens with its own edit text and unit rather than the displayed value.
    m_frequencyDisplay->setEditText(d.frequencyEdit, d.frequencyUnit);
    // setEditable(false) also closes an editor that is already open.
    m_frequencyDisplay->setEditable(d.frequencyEditable);
    setSlider(m_frequency, s.frequencySlider);
    m_frequency->setVisible(d.frequencySliderShown);
    setSlider(m_dutySlider, s.dutySlider);
    m_dutyValue->setText(QString::number(s.duty));
    m_duty->setVisible(d.dutyShown);

    setSlider(m_amplitude, s.amplitudeSlider);
    m_amplitudeDisplay->setValue(d.amplitude, d.amplitudeUnit);
    m_amplitudeDisplay->setEditText(d.amplitude);
    m_amplitudeDisplay->setEditable(d.amplitudeEditable);
    m_rmsDisplay->setValue(d.rms, QStringLiteral("VRMS"));
    m_rmsDisplay->setEditText(d.rms);
    m_rmsDisplay->setVisible(d.rmsShown);
    setSlider(m_offset, s.offsetSlider);
    m_offsetDisplay->setValue(d.offset, QStringLiteral("V"));
    m_offsetDisplay->setEditText(d.offset);
    // The slider and display are enabled together; a disabled display ignores clicks, so the
    // offset cannot be typed either.
    for (QWidget* w : {static_cast<QWidget*>(m_offset), static_cast<QWidget*>(m_offsetDisplay)})
        w->setEnabled(d.offsetEditable);

    m_sweep->setVisible(d.sweepPanelShown);
    // Sweep texts are not overwritten while their box has focus.
    setText(m_sweepStart, s.sweepStartText);
    setText(m_sweepStop, s.sweepStopText);
    setText(m_sweepTime, s.sweepTimeText);
    setChecked(m_stopSweep, s.stopSweepDown);
    // Checking one radio unchecks its partner through auto-exclusivity. The partner's
    // toggled(false) is not blocked, but its slot returns on off, so no setLogSweep call comes
    // back.
    setChecked(s.logSweep ? m_log : m_lin, true);
    setChecked(m_selected, s.sweepSelectedWaveform);
    m_progress->setValue(s.sweepProgress);
    m_noise->setVisible(d.noisePanelShown);
}

void GeneratorPanel::syncPreview() {
    // The curve image is converted to a pixmap on each previewChanged. The label is fixed at
    // kCurveWidth × kCurveHeight, so the layout keeps the preview at the curve's size.
    m_preview->setPixmap(QPixmap::fromImage(m_generator.curve().image()));
}

} // namespace tarvik
