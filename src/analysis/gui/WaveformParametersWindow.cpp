/*
 * Builds the non-modal Waveform Parameters dialog and keeps it in step with a WaveformParameters
 * object in both directions. User toggles and buttons go straight to that object's setters. Its
 * selectionChanged signal drives syncSelection and its measured signal drives showValues, so the
 * widgets only mirror its state. Showing the dialog activates the object and runs a pass; hiding
 * it, including by Close, deactivates it.
 */
#include "analysis/gui/WaveformParametersWindow.h"

#include "analysis/WaveformParameters.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Row positions come from each parameter's gridRow; the fixed minimum heights keep rows with no
// widget at the same height as the others.
constexpr int kGridRows = 25;
constexpr int kRowHeight = 17;

QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

WaveformParametersWindow::WaveformParametersWindow(WaveformParameters& parameters, QWidget* parent)
    : QDialog(parent), m_parameters(parameters) {
    setWindowTitle(QStringLiteral("Waveform Parameters"));
    setObjectName(QStringLiteral("WaveformParametersWindow"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(12);
    for (int row = 0; row < kGridRows; ++row) grid->setRowMinimumHeight(row, kRowHeight);
    grid->setColumnMinimumWidth(1, 90);
    grid->setColumnMinimumWidth(2, 90);

    grid->addWidget(new QLabel(QStringLiteral("Amplitude:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Timing:"), this), 14, 0);
    for (int channel = 0; channel < 2; ++channel) {
        auto* box = new QCheckBox(channel == 0 ? QStringLiteral("CH1") : QStringLiteral("CH2"), this);
        box->setObjectName(channel == 0 ? QStringLiteral("ch1Box") : QStringLiteral("ch2Box"));
        grid->addWidget(box, 0, channel + 1);
        m_channels[channel] = box;
        // Toggling a column box reruns the pass through setChannelChecked, which then emits
        // selectionChanged back to syncSelection.
        connect(box, &QCheckBox::toggled, this,
                [this, channel](bool on) { m_parameters.setChannelChecked(channel, on); });
    }
    for (const ParameterRow& row : parameterTable()) {
        const int p = static_cast<int>(row.parameter);
        auto* box = new QCheckBox(text(row.checkCaption), this);
        grid->addWidget(box, row.gridRow, 0);
        m_boxes[p] = box;
        connect(box, &QCheckBox::toggled, this,
                [this, parameter = row.parameter](bool on) { m_parameters.setChecked(parameter, on); });
        for (int column = 0; column < 2; ++column) {
            auto* value = new QLabel(this);
            // Values can be selected with the mouse for copying but not edited.
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(value, row.gridRow, column + 1);
            m_values[column][p] = value;
        }
    }
    layout->addLayout(grid);

    m_showOnScreen = new QCheckBox(QStringLiteral("Show on Screen"), this);
    connect(m_showOnScreen, &QCheckBox::toggled, &m_parameters, &WaveformParameters::setShowOnScreen);
    layout->addWidget(m_showOnScreen);

    auto* buttons = new QHBoxLayout;
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), this);
    auto* unselectAll = new QPushButton(QStringLiteral("Unselect All"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton* b : {selectAll, unselectAll, close, help}) {
        // These buttons are not auto-default, so pressing Enter in the dialog does not click one
        // of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(selectAll, &QPushButton::clicked, this, [this] { m_parameters.selectAll(true); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { m_parameters.selectAll(false); });
    // Closing hides the dialog, which reaches hideEvent and so deactivates the parameters object.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, &WaveformParametersWindow::helpRequested);
    layout->addLayout(buttons);

    connect(&m_parameters, &WaveformParameters::selectionChanged, this,
            &WaveformParametersWindow::syncSelection);
    connect(&m_parameters, &WaveformParameters::measured, this, &WaveformParametersWindow::showValues);
    // Fills the widgets from the object's current state; the blockers in syncSelection keep this
    // from calling the setters back.
    syncSelection();
    showValues();
}

void WaveformParametersWindow::toggleShown() {
    if (isVisible())
        hide();
    else
        show();
}

void WaveformParametersWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Active must be set before measure, which returns at once while inactive.
    m_parameters.setActive(true);
    m_parameters.measure();
}

void WaveformParametersWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // setActive(false) also turns Show on Screen off, so its text leaves the screen with the
    // window.
    m_parameters.setActive(false);
}

void WaveformParametersWindow::syncSelection() {
    for (int p = 0; p < kParameters; ++p) {
        // Without the blocker, setChecked would emit toggled, call back setChecked on the object
        // and rerun the pass for every box.
        const QSignalBlocker block(m_boxes[p]);
        m_boxes[p]->setChecked(m_parameters.checkedParameters()[p]);
    }
    for (int channel = 0; channel < 2; ++channel) {
        const QSignalBlocker block(m_channels[channel]);
        m_channels[channel]->setChecked(m_parameters.channelChecked(channel));
    }
    const QSignalBlocker block(m_showOnScreen);
    m_showOnScreen->setChecked(m_parameters.showOnScreen());
}

void WaveformParametersWindow::showValues() {
    for (int column = 0; column < 2; ++column)
        for (int p = 0; p < kParameters; ++p) m_values[column][p]->setText(m_parameters.cells()[column][p]);
}

} // namespace tarvik
