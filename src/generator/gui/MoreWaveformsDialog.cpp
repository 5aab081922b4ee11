/*
 * A stay-on-top dialog of checkable waveform buttons. Each click goes to the GeneratorController
 * through selectKind or libraryButtonClick. The controller's stateChanged signal runs sync, which
 * sets the checks from GeneratorState. The controller's moreWaveformsRequested signal shows and
 * raises the dialog, and Close only hides it, so the same dialog is reused each time.
 */
#include "generator/gui/MoreWaveformsDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

MoreWaveformsDialog::MoreWaveformsDialog(GeneratorController& generator, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_generator(generator) {
    setObjectName(QStringLiteral("moreWaveformsDialog"));
    setWindowTitle(QStringLiteral("More Waveforms"));
    auto* column = new QVBoxLayout(this);
    // Buttons are checkable so they can show the selection, and autoDefault is off so a focused
    // button does not become the dialog's default for Enter.
    auto button = [this, column](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setAutoDefault(false);
        column->addWidget(b);
        return b;
    };
    m_sineXX = button(QStringLiteral("Sine(x)/x"), "sineXXButton");
    m_sineXX->setToolTip(QStringLiteral("Sine(x)/x harmonics useable up to 2MHz"));
    m_sweep = button(QStringLiteral("Sweep"), "sweepButton");
    m_library = button(QStringLiteral("Library Waveform"), "libraryButton");
    // The Noise button has no caption; like the two DC buttons it stays hidden but is still
    // connected and synced.
    m_noise = button(QString(), "noiseButton");
    m_positiveDc = button(QStringLiteral("+"), "positiveDcButton");
    m_negativeDc = button(QStringLiteral("-"), "negativeDcButton");
    for (QPushButton* hidden : {m_noise, m_positiveDc, m_negativeDc}) hidden->setVisible(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    column->addWidget(close);

    connect(m_sineXX, &QPushButton::clicked, this, [this] { m_generator.selectKind(WaveKind::SineXX); });
    connect(m_sweep, &QPushButton::clicked, this, [this] { m_generator.selectKind(WaveKind::Sweep); });
    connect(m_library, &QPushButton::clicked, &m_generator, &GeneratorController::libraryButtonClick);
    connect(m_noise, &QPushButton::clicked, this, [this] { m_generator.selectKind(WaveKind::Noise); });
    // The second argument picks the sign: true for +DC, false for -DC.
    connect(m_positiveDc, &QPushButton::clicked, this,
            [this] { m_generator.selectKind(WaveKind::DC, true); });
    connect(m_negativeDc, &QPushButton::clicked, this,
            [this] { m_generator.selectKind(WaveKind::DC, false); });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(&m_generator, &GeneratorController::moreWaveformsRequested, this, [this] {
        show();
        raise();
    });
    connect(&m_generator, &GeneratorController::stateChanged, this, &MoreWaveformsDialog::sync);
    // Run once so the buttons match the state the controller already holds before any signal
    // arrives.
    sync();
}

void MoreWaveformsDialog::sync() {
    const GeneratorState& s = m_generator.state();
    const std::pair<QPushButton*, bool> down[] = {{m_sineXX, s.isDown(WaveKind::SineXX)},
                                                  {m_sweep, s.isDown(WaveKind::Sweep)},
                                                  {m_library, s.isDown(WaveKind::Library)},
                                                  {m_noise, s.isDown(WaveKind::Noise)},
                                                  {m_positiveDc, s.isDown(WaveKind::DC) && s.positiveDc},
                                                  {m_negativeDc, s.isDown(WaveKind::DC) && !s.positiveDc}};
    for (auto [button, on] : down) {
        // Blocking the button's signals keeps setChecked from emitting toggled while the state is
        // only being shown.
        const QSignalBlocker block(button);
        button->setChecked(on);
    }
    // Peak Offset mode has no DC.
    m_positiveDc->setEnabled(!s.peakOffset);
    m_negativeDc->setEnabled(!s.peakOffset);
}

} // namespace tarvik
