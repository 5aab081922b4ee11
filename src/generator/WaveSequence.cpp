/*
 * Runs a list of generator settings step by step, one tab-separated line per step, from a text
 * file or from lines arriving on a serial port. Timer1Timer, fired by the single-shot step timer
 * or by NextStepClick, reads the line at m_index and hands it to runLine. runLine sets the
 * waveform kind, frequency range and amplitude, and starts the step timer again for the line's
 * time. A second, one-second timer only counts that time down on the display. finish turns the
 * generator off and ends a file run, while a serial run keeps waiting: serialData appends
 * assembled lines and wakes the step timer.
 */
#include "generator/WaveSequence.h"

#include "base/Numbers.h"
#include "files/Folders.h"
#include "generator/WaveLibraryFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tarvik {

const QString WaveSequence::kFileFilter = QStringLiteral("Text file (*.txt);;All files (*)");
const QString WaveSequence::kChangedQuestion =
    QStringLiteral("The text in the edit window has changed.\rDo you want to save changes?");

namespace {

constexpr int kShortestLine = 9; // shorter lines end the list
constexpr int kCommas = 5;       // "," read as "." per line
// 2^52 seconds, inside the range where a double holds every whole number exactly.
constexpr std::int64_t kLongestCountdown = std::int64_t{1} << 52;

QString missingMessage(int line) {
    return QStringLiteral("Missing data or missing separator (Tab) on the line %1 of the input data.")
        .arg(line);
}

QString errorMessage(int line) {
    return QStringLiteral("Error on line %1 of the input data.").arg(line);
}

QString shown(double value) {
    return QString::number(value, 'g', 10);
}

} // namespace

WaveSequence::WaveSequence(GeneratorController& generator, Clock& clock, Prompts& prompts, QObject* parent)
    : QObject(parent), m_generator(generator), m_prompts(prompts), m_stepTimer(clock.createTimer()),
      m_countdownTimer(clock), m_lines(exampleList()) {
    // Single-shot: a tick comes only when runLine, Button1Click, ExitClick or serialData starts
    // the timer again.
    m_stepTimer->setSingleShot(true);
    m_stepTimer->onTimeout = [this] { Timer1Timer(); };
    m_countdownTimer.setInterval(1000);
    m_countdownTimer.OnTimer = [this] { countdownTick(); };
    // The four displays: function, frequency, voltage and time.
    m_displays = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}

WaveSequence::~WaveSequence() {
    if (m_link) m_link->close();
}

QStringList WaveSequence::exampleList() {
    return {QStringLiteral("1\t1000\t5\t10"), QStringLiteral("2\t550.9\t5.5\t10"),
            QStringLiteral("3\t800\t6\t10"), QStringLiteral("4\t300\t7\t10\tburst1.lib")};
}

// ---- the list ----

void WaveSequence::setLines(const QStringList& lines) {
    // An identical list leaves m_modified as it is, so setting the same text again does not lead
    // to a question about saving.
    if (lines == m_lines) return;
    m_lines = lines;
    m_modified = true;
}

void WaveSequence::setCaption(const QString& caption) {
    m_caption = caption;
    emit changed();
}

void WaveSequence::OpenClick() {
    FileQuestion q;
    q.caption = QStringLiteral("Open");
    q.folder = folder.isEmpty() ? folders::documentsFolder() : folder;
    q.filter = kFileFilter;
    q.defaultSuffix = QStringLiteral("txt");
    const QString path = m_prompts.openFileName(q);
    if (path.isEmpty()) return;
    const std::optional<QStringList> lines = WaveLibraryFiles::readLines(path, m_prompts);
    if (!lines) return;
    m_lines = *lines;
    // A list just loaded counts as unchanged.
    m_modified = false;
    m_fileName = path;
    emit linesChanged();
    setCaption(QStringLiteral("Wave Sequence - ") + QFileInfo(path).fileName());
}

bool WaveSequence::SaveAsClick() {
    FileQuestion q;
    q.caption = QStringLiteral("Save As");
    q.folder = folder.isEmpty() ? folders::documentsFolder() : folder;
    q.filter = kFileFilter;
    q.defaultSuffix = QStringLiteral("txt");
    q.presetName = m_fileName;
    const QString path = m_prompts.saveFileName(q);
    if (path.isEmpty()) return false;
    if (!WaveLibraryFiles::writeLines(path, m_lines, m_prompts)) return false;
    m_modified = false;
    m_fileName = path;
    setCaption(QStringLiteral("Wave Sequence - ") + QFileInfo(path).fileName());
    return true;
}

// ---- running ----

void WaveSequence::Button1Click() {
    m_nextStepShown = false;
    m_index = 0;
    m_running = true;
    m_exitPressed = false;
    m_stepSinceRestart = false;
    m_runEnabled = false;
    m_openEnabled = false;
    // For the serial source, the old list and any partial line are dropped, so only lines arriving
    // from now on are run.
    if (m_source == Source::Serial) {
        m_lines.clear();
        m_assembler.clear();
        emit linesChanged();
    }
    // The first step comes on the next tick, not during this call.
    m_stepTimer->start(kTickMs);
    emit changed();
}

void WaveSequence::ExitClick() {
    // The tick sees m_running false and calls finish, which also ends a serial run because
    // m_exitPressed is set.
    m_running = false;
    m_exitPressed = true;
    m_countdownTimer.setEnabled(false);
    m_stepTimer->start(kTickMs); // the tick performs the end
}

void WaveSequence::NextStepClick() {
    // Acts only while a zero-time step waits for the user.
    if (!m_nextStepShown) return;
    m_nextStepShown = false;
    Timer1Timer();
}

void WaveSequence::setRepeat(bool on) {
    // Repeat is allowed only for a file source; openPort also turns it off when the source becomes
    // serial.
    m_repeat = on && m_source == Source::File;
    emit changed();
}

void WaveSequence::Timer1Timer() {
    m_stepTimer->stop();
    m_countdownTimer.setEnabled(false);
    if (setMainRunEnabled) setMainRunEnabled(false);
    // Turns the main run button back on at every return below, including the early ones.
    struct Reenable {
        WaveSequence* s;
        ~Reenable() {
            if (s->setMainRunEnabled) s->setMainRunEnabled(true);
        }
    } reenable{this};

    if (!m_running) {
        finish();
        return;
    }
    for (;;) {
        // Past the end of the list the line is empty, and so it counts as a short line.
        const QString line = m_index < m_lines.size() ? m_lines[m_index] : QString();
        ++m_index;
        if (line.size() < kShortestLine) {
            // The index stays on the short or missing line, so lines that serialData appends later
            // are read from exactly there.
            --m_index;
            // Another pass only when a step ran in this one: a list whose first lines end it
            // would otherwise start over for ever.
            if (m_repeat && m_index > 0 && m_stepSinceRestart) {
                restart();
                continue;
            }
            finish();
            return;
        }
        // m_index has already been incremented, so messages number lines from 1.
        switch (runLine(line, m_index)) {
        case LineResult::Done:
            // The next line comes from the step timer, which runLine started for a positive time,
            // or from NextStepClick.
            m_stepSinceRestart = true;
            return;
        case LineResult::Missing:
            // With repeat, a line with missing fields starts the list over on the next tick rather
            // than within this call.
            if (m_repeat && m_stepSinceRestart) {
                restart();
                m_stepTimer->start(kTickMs);
            } else {
                finish();
            }
            return;
        case LineResult::Error:
            finish();
            return;
        }
    }
}

void WaveSequence::restart() {
    m_index = 0;
    m_stepSinceRestart = false;
}

WaveSequence::LineResult WaveSequence::runLine(const QString& text, int lineNumber) {
    QString line = text;
    // Only the first five commas become points, so "2\t550,9\t5,5\t10" reads 550.9 and 5.5.
    for (int i = 0, at = 0; i < kCommas && (at = line.indexOf(u',', at)) >= 0; ++i) line[at] = u'.';
    const QStringList fields = line.split(u'\t');
    if (fields.size() < 4) {
        m_prompts.warning(missingMessage(lineNumber));
        return LineResult::Missing;
    }
    QString frequencyText = fields[1];
    // Spaces inside the frequency are dropped, so "1 000" reads as one number.
    frequencyText.remove(u' ');
    const std::optional<double> function = parseNumber(fields[0]);
    const std::optional<double> frequency = parseNumber(frequencyText);
    const std::optional<double> voltage = parseNumber(fields[2]);
    const std::optional<double> time = parseNumber(fields[3]);
    if (!function || !frequency || !voltage || !time) {
        m_prompts.warning(errorMessage(lineNumber));
        return LineResult::Error;
    }
    const QString libraryName =
        fields[0].contains(u'4') && fields.size() > 4 ? fields[4].trimmed() : QString();

    // The offset modes off; the range for the frequency, with the limits of the kind to come.
    m_generator.clearOffsetModes();
    // Only a whole number below 10 in size counts as a code; 2.5 gives −1.
    const int f =
        *function == std::trunc(*function) && std::fabs(*function) < 10 ? static_cast<int>(*function) : -1;
    static constexpr WaveKind pressed[] = {WaveKind::None, WaveKind::Sine, WaveKind::Square,
                                           WaveKind::Triangle, WaveKind::Library};
    // Codes 1 to 4 press sine, square, triangle or library. Any other code keeps the kind that is
    // playing, and the range is chosen for the kind that will play.
    const WaveKind kind = f >= 1 && f <= 4 ? pressed[f] : WaveKind::None;
    const WaveKind upcoming = kind == WaveKind::None ? m_generator.state().kind : kind;
    // The frequency is limited to 0.005 Hz..1 MHz and the amplitude to 0.2..8 Vpp before they are
    // used and shown.
    const double hertz = std::clamp(*frequency, 0.005, 1e6);
    const double vpp = std::clamp(*voltage, 0.2, 8.0);
    m_generator.set_fg(vpp, 0, m_generator.chooseRangeFor(hertz, upcoming));

    m_displays = {shown(*function), shown(hertz), shown(vpp), QStringLiteral("0")};
    // The waveform pressed down (one upload), or the new values for the waveform playing.
    if (kind == WaveKind::Sine || kind == WaveKind::Square || kind == WaveKind::Triangle) {
        m_generator.selectKind(kind);
    } else if (kind == WaveKind::Library && m_generator.loadLibrary(libraryName, true)) {
        m_generator.selectKind(WaveKind::Library);
    } else {
        m_generator.applyToPlaying();
    }

    if (*time > 0) {
        // For example, 5.5 seconds gives a 5500 ms step and a countdown of 6, since half-even
        // rounding takes 5.5 to 6; 2.5 would show 2.
        m_stepTimer->start(static_cast<int>(std::min<double>(std::round(*time * 1000), kLongestStepMs)));
        m_countdown = roundHalfEven(std::min<double>(*time, static_cast<double>(kLongestCountdown)));
        m_displays.time = QString::number(m_countdown);
        m_countdownTimer.setEnabled(true);
    } else {
        m_countdown = 0;
        m_displays.time = QStringLiteral("0");
        // A zero or negative time waits. From a file it waits for NextStepClick; from the port,
        // serialData wakes the tick when the next line arrives.
        if (m_source == Source::File) m_nextStepShown = true;
    }
    emit changed();
    return LineResult::Done;
}

void WaveSequence::finish() {
    m_countdownTimer.setEnabled(false);
    m_stepTimer->stop();
    m_generator.Disable(); // every waveform button up: the off state
    m_displays = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    m_countdown = 0;
    // A run from the serial port goes on with the next line that arrives, until "Exit".
    if (m_source == Source::File || m_exitPressed) {
        m_running = false;
        m_runEnabled = true;
        m_openEnabled = true;
    }
    m_nextStepShown = false;
    emit changed();
}

void WaveSequence::countdownTick() {
    // The countdown stops at 0 and never goes negative.
    if (m_countdown > 0) --m_countdown;
    m_displays.time = QString::number(m_countdown);
    emit changed();
}

// ---- source ----

QString WaveSequence::openButtonCaption() const {
    return m_source == Source::File ? QStringLiteral("Open...") : QStringLiteral("COM Setup..");
}

void WaveSequence::setSerialLink(SerialPortLink* link) {
    // Only this object's connections to the old link are removed; the link itself is not closed
    // here.
    if (m_link) m_link->disconnect(this);
    m_link = link;
    if (!m_link) return;
    connect(m_link, &SerialPortLink::received, this, &WaveSequence::serialData);
    connect(m_link, &SerialPortLink::failed, this, &WaveSequence::portFailed);
}

bool WaveSequence::selectSerialPort() {
    if (m_source == Source::Serial) return true;
    // For unsaved list edits: Yes saves first and stays on the file if saving fails or is
    // cancelled; Cancel also stays on the file.
    if (m_modified) {
        switch (m_prompts.yesNoCancel(kChangedQuestion)) {
        case YesNoCancel::Yes:
            if (!SaveAsClick()) return false;
            break;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            return false;
        }
    }
    if (m_running) { // a run from the list stops first
        m_running = false;
        m_exitPressed = true;
        // With m_running false, the tick calls finish, which stops the timers and turns the
        // generator off.
        Timer1Timer();
    }
    return comSetup();
}

bool WaveSequence::comSetup() {
    if (askSettings) {
        const std::optional<SerialSettings> chosen = askSettings(m_settings);
        if (!chosen) {
            if (m_source == Source::File) emit changed(); // the source shows "File " again
            // Cancelling keeps a port that is already open; the result says whether the source is
            // serial.
            return m_source == Source::Serial;
        }
        m_settings = *chosen;
    }
    return openPort();
}

bool WaveSequence::openPort() {
    QString reason = QStringLiteral("no serial port");
    // Any open port is closed first. Without a link, or when opening fails, the source falls back
    // to the file.
    if (m_link) m_link->close();
    if (!m_link || !m_link->open(m_settings, &reason)) {
        m_prompts.warning(QStringLiteral("Cannot open %1: %2").arg(m_settings.port, reason));
        selectFile();
        return false;
    }
    m_source = Source::Serial;
    // Repeat is off for a serial source, and the serial run starts at once.
    m_repeat = false;
    m_modified = false;
    setCaption(QStringLiteral("Wave Sequence - Input Port: ") + m_settings.port);
    Button1Click();
    return true;
}

void WaveSequence::selectFile() {
    if (m_link) m_link->close();
    const bool wasSerial = m_source == Source::Serial;
    m_source = Source::File;
    m_assembler.clear();
    // Only a serial run ends here; a file run goes on.
    if (wasSerial && m_running) {
        m_running = false;
        m_exitPressed = true;
        Timer1Timer(); // the end of the run, at once
    }
    m_runEnabled = !m_running;
    m_openEnabled = !m_running;
    setCaption(QStringLiteral("Wave Sequence"));
}

void WaveSequence::portFailed(const QString& reason) {
    m_prompts.warning(QStringLiteral("The serial port %1 stopped: %2").arg(m_settings.port, reason));
    selectFile();
}

void WaveSequence::closeWindow() {
    // selectFile ends only a serial run, so a file run is stopped here.
    selectFile();
    if (m_running) {
        m_running = false;
        m_exitPressed = true;
        Timer1Timer();
    }
}

void WaveSequence::serialData(const QByteArray& chunk) {
    // Data arriving after a switch to the file source is dropped.
    if (m_source != Source::Serial) return;
    // The assembler keeps partial lines between chunks and returns only complete ones.
    const QStringList lines = m_assembler.add(chunk);
    if (lines.isEmpty()) return;
    m_lines += lines;
    emit linesChanged();
    // An idle run, or one waiting on a zero-time step, is woken with one tick. A step that is
    // timing is left to its own timer.
    if (m_running && !m_stepTimer->isActive()) m_stepTimer->start(kTickMs);
}

} // namespace tarvik
