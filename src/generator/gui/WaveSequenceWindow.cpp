/*
 * A stay-on-top window that drives a WaveSequence. Its buttons, menu and check boxes call the
 * engine, and the engine's changed and linesChanged signals redraw the displays and the text.
 * Edits to the text go to the engine as a list of lines through setLines. showLines writes the
 * engine's lines back with the text's signals blocked, so the two do not loop. The window installs
 * the askSettings callback the engine uses for serial settings, and closing it calls closeWindow.
 */
#include "generator/gui/WaveSequenceWindow.h"

#include "generator/gui/GeneratorMenus.h"
#include "generator/gui/SerialSetupDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvik {

WaveSequenceWindow::WaveSequenceWindow(WaveSequence& sequence, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_sequence(sequence), m_prompts(prompts) {
    setObjectName(QStringLiteral("waveSequenceWindow"));

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* saveAs = file->addAction(QStringLiteral("Save As..."));
    saveAs->setObjectName(QStringLiteral("saveAsAction"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("exitAction"));
    QAction* help = file->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpAction"));
    connect(saveAs, &QAction::triggered, this, [this] { m_sequence.SaveAsClick(); });
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(help, &QAction::triggered, this,
            [this] { openGeneratorHelp(m_prompts, QStringLiteral("sequences")); });

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("sequenceText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab is the field separator in sequence files, so a wide tab stop keeps the columns lined up.
    m_text->setTabStopDistance(48);
    m_text->setMinimumSize(360, 180);

    auto* displays = new QGridLayout;
    // Each display is one column: the heading in row 0, a sunken value in row 1, and a unit in row
    // 2 only when one is given, as Function has none.
    auto display = [this, displays](int column, const QString& heading, const QString& unit,
                                    const char* name) {
        displays->addWidget(new QLabel(heading, this), 0, column);
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromLatin1(name));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(90);
        displays->addWidget(value, 1, column);
        if (!unit.isEmpty()) displays->addWidget(new QLabel(unit, this), 2, column);
        return value;
    };
    m_function = display(0, QStringLiteral("Function"), QString(), "functionDisplay");
    m_frequency = display(1, QStringLiteral("Freq."), QStringLiteral("Hz"), "frequencyDisplay");
    m_voltage = display(2, QStringLiteral("Voltage"), QStringLiteral("Vpp"), "voltageDisplay");
    m_time = display(3, QStringLiteral("Time"), QStringLiteral("Sec"), "timeDisplay");

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_run = button(QStringLiteral("Run"), "runButton");
    m_exit = button(QStringLiteral("Exit"), "exitButton");
    m_nextStep = button(QStringLiteral("Next Step"), "nextStepButton");
    m_open = button(QStringLiteral("Open..."), "openButton");
    m_repeat = new QCheckBox(QStringLiteral("Repeat "), this);
    m_repeat->setObjectName(QStringLiteral("repeatBox"));
    m_file = new QRadioButton(QStringLiteral("File "), this);
    m_file->setObjectName(QStringLiteral("fileRadio"));
    m_serial = new QRadioButton(QStringLiteral("Serial Port"), this);
    m_serial->setObjectName(QStringLiteral("serialRadio"));

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_run, m_exit, m_nextStep, m_open, m_repeat})
        buttons->addWidget(w);
    auto* sources = new QHBoxLayout;
    sources->addWidget(m_file);
    sources->addWidget(m_serial);
    sources->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setMenuBar(bar);
    column->addLayout(displays);
    column->addWidget(m_text, 1);
    column->addWidget(new QLabel(
        QStringLiteral("Note: Use Tab as a separator in the data file (do not use spaces)."), this));
    column->addWidget(new QLabel(
        QStringLiteral("Function: 1 - Sine, 2 - Square, 3 - Triangle, 4 - Library, 0 - Previous "), this));
    column->addLayout(buttons);
    column->addLayout(sources);

    m_focus = new QTimer(this);
    m_focus->setInterval(500);
    // Every half second, Next Step takes the focus while it is visible, so the keyboard steps the
    // sequence even after the user clicked elsewhere.
    connect(m_focus, &QTimer::timeout, this, [this] {
        if (m_nextStep->isVisible()) m_nextStep->setFocus();
    });
    m_focus->start();

    connect(m_run, &QPushButton::clicked, this, [this] { m_sequence.Button1Click(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { m_sequence.ExitClick(); });
    connect(m_nextStep, &QPushButton::clicked, this, [this] { m_sequence.NextStepClick(); });
    // One button serves both sources: with File it opens a sequence file, and with the serial port
    // it opens the port setup. sync sets its caption from the engine.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_sequence.source() == WaveSequence::Source::File)
            m_sequence.OpenClick();
        else
            m_sequence.comSetup();
    });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) { m_sequence.setRepeat(on); });
    connect(m_serial, &QRadioButton::clicked, this, [this] {
        // The radio button has already changed by the time the engine refuses the serial port, so
        // sync sets the radios back to the source the engine reports.
        if (!m_sequence.selectSerialPort()) sync();
    });
    connect(m_file, &QRadioButton::clicked, this, [this] { m_sequence.selectFile(); });
    connect(m_text, &QPlainTextEdit::textChanged, this,
            [this] { m_sequence.setLines(m_text->toPlainText().split(u'\n')); });
    // The engine calls this when it needs serial settings; an empty result means the dialog was
    // not accepted.
    m_sequence.askSettings = [this](const SerialSettings& current) { return askSettings(current); };
    connect(&m_sequence, &WaveSequence::changed, this, &WaveSequenceWindow::sync);
    connect(&m_sequence, &WaveSequence::linesChanged, this, &WaveSequenceWindow::showLines);
    // Run once so the window matches an engine that already holds lines and state.
    showLines();
    sync();
}

void WaveSequenceWindow::showLines() {
    // Blocking textChanged keeps this write from going back to the engine through setLines.
    const QSignalBlocker block(m_text);
    m_text->setPlainText(m_sequence.lines().join(u'\n'));
    m_text->moveCursor(QTextCursor::End);
}

void WaveSequenceWindow::sync() {
    setWindowTitle(m_sequence.caption());
    const WaveSequence::Displays& d = m_sequence.displays();
    m_function->setText(d.function);
    m_frequency->setText(d.frequency);
    m_voltage->setText(d.voltage);
    m_time->setText(d.time);
    m_run->setEnabled(m_sequence.runEnabled());
    // Open stays enabled whenever the source is serial, where it opens the port setup, whatever
    // openEnabled says.
    m_open->setEnabled(m_sequence.openEnabled() || m_sequence.source() == WaveSequence::Source::Serial);
    m_open->setText(m_sequence.openButtonCaption());
    m_nextStep->setVisible(m_sequence.nextStepShown());
    // Focus also moves to Next Step at each sync while it is shown, not only on the timer.
    if (m_sequence.nextStepShown()) m_nextStep->setFocus();
    // The check is set with signals blocked, so showing the engine's state does not call setRepeat
    // back.
    const QSignalBlocker blockRepeat(m_repeat);
    m_repeat->setChecked(m_sequence.repeat());
    m_repeat->setEnabled(m_sequence.repeatEnabled());
    const bool serial = m_sequence.source() == WaveSequence::Source::Serial;
    const QSignalBlocker blockFile(m_file), blockSerial(m_serial);
    m_file->setChecked(!serial);
    m_serial->setChecked(serial);
}

std::optional<SerialSettings> WaveSequenceWindow::askSettings(const SerialSettings& current) {
    SerialSetupDialog dialog(current, QtSerialPortLink::availablePorts(), this);
    m_prompts.showModal(dialog);
    // Leaving the dialog any way other than OK, such as Cancel or closing it, gives no settings.
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return dialog.settings();
}

void WaveSequenceWindow::closeEvent(QCloseEvent* event) {
    // The engine is told first, and the window then always closes.
    m_sequence.closeWindow();
    event->accept();
}

} // namespace tarvik
