/*
 * Builds two titled slider rows, each with its own Apply button, plus a Close button. The sliders
 * only hold a value; each Apply reads its slider at the moment of the click and passes the value
 * to the generator. The amplitude slider's 0..8 goes to setTrim unchanged and starts at 4. The
 * offset slider's 0..6 is shifted down by 3, so its starting middle position of 3 sends 0.
 */
#include "generator/gui/FineTuneWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tarvik {

FineTuneWindow::FineTuneWindow(GeneratorController& generator, QWidget* parent)
    : QDialog(parent), m_generator(generator) {
    setObjectName(QStringLiteral("fineTuneWindow"));
    setWindowTitle(QStringLiteral("Fine Tune"));
    auto* grid = new QGridLayout(this);
    // Each row uses two grid rows: the title across four columns on row 2r, then the low label,
    // slider, high label and Apply on row 2r+1. Row 0 fills grid rows 0–1 and row 1 fills rows
    // 2–3, which leaves row 4 for Close.
    auto row = [this, grid](int r, const QString& title, int max, int value, const QString& low,
                            const QString& high, const char* name) {
        grid->addWidget(new QLabel(title, this), 2 * r, 0, 1, 4);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(name) + QStringLiteral("Slider"));
        slider->setRange(0, max);
        slider->setValue(value);
        // A page step of 1 makes a click in the groove move exactly one trim step.
        slider->setPageStep(1);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMinimumWidth(160);
        auto* apply = new QPushButton(QStringLiteral("Apply"), this);
        apply->setObjectName(QString::fromLatin1(name) + QStringLiteral("Apply"));
        // Auto-default is off, so a focused Apply button does not become the dialog's default
        // button and is not pressed by Enter.
        apply->setAutoDefault(false);
        grid->addWidget(new QLabel(low, this), 2 * r + 1, 0);
        grid->addWidget(slider, 2 * r + 1, 1);
        grid->addWidget(new QLabel(high, this), 2 * r + 1, 2);
        grid->addWidget(apply, 2 * r + 1, 3);
        return std::pair{slider, apply};
    };
    auto [amplitude, applyAmplitude] =
        row(0, QStringLiteral("Amplitude"), 8, 4, QStringLiteral("-5%"), QStringLiteral("+5%"), "amplitude");
    auto [offset, applyOffset] = row(1, QStringLiteral("Square Wave Offset"), 6, 3, QStringLiteral("-120mV"),
                                     QStringLiteral("+120mV"), "squareOffset");
    m_amplitude = amplitude;
    m_squareOffset = offset;
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    grid->addWidget(close, 4, 3);

    connect(applyAmplitude, &QPushButton::clicked, this,
            [this] { m_generator.setTrim(m_amplitude->value()); });
    connect(applyOffset, &QPushButton::clicked, this,
            [this] { m_generator.setSquareOffsetTrim(m_squareOffset->value() - 3); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace tarvik
