#pragma once
// The wave sequence (the "Wave Sequence" window's engine): plays a list of generator settings
// one after another, one line per step. A line holds tab-separated fields:
//
//   function  1 Sine, 2 Square, 3 Triangle, 4 Library waveform, 0 (or another value) the previous
//   frequency hertz, spaces inside ignored
//   voltage   volts peak-to-peak
//   time      seconds to hold the step; 0 waits for "Next Step" (from the serial port: for the
//             next line)
//   file      only when the function field contains "4": the library file
//
// "," is taken as the decimal point (up to five of them per line). A line of 8 characters or
// fewer ends the list. The list is typed in, read from a text file, or arrives line by line
// on a serial port, each line running as it arrives.
//
// Each step is one generator update through the panel's entry points: the offset modes off,
// the range for the frequency, the values, then the waveform pressed down (or the new values
// applied to the waveform playing). The steps run on the step timer (Timer1); the countdown
// of the remaining seconds on the fast timer (FastTimer1).

#include "base/Clock.h"
#include "base/Prompts.h"
#include "device/FastTimer.h"
#include "generator/GeneratorController.h"
#include "generator/SerialInput.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tarvik {

class WaveSequence : public QObject {
    Q_OBJECT
public:
    enum class Source { File, Serial };
    static constexpr int kTickMs = 50;                // the step timer between steps
    static constexpr int kLongestStepMs = 0x7fffffff; // the step timer's longest interval
    static const QString kFileFilter;                 // "Text file (*.txt);;All files (*)"
    static const QString kChangedQuestion;            // asked before the serial port clears the list

    WaveSequence(GeneratorController& generator, Clock& clock, Prompts& prompts, QObject* parent = nullptr);
    ~WaveSequence() override;

    static QStringList exampleList(); // what the window shows at first

    // ---- the list ----
    const QStringList& lines() const { return m_lines; }
    void setLines(const QStringList& lines); // the user edited the list
    bool modified() const { return m_modified; }
    QString caption() const { return m_caption; }
    QString fileName() const { return m_fileName; } // "noname.txt" until a file was read or saved
    // "Open...": a text file into the list.
    void OpenClick();
    // "Save As...": the list into a text file (CR LF); false when cancelled or not written.
    bool SaveAsClick();
    // Where the file dialogs start; empty: the documents folder.
    QString folder;

    // ---- running ----
    void Button1Click();  // "Run"
    void ExitClick();     // "Exit" (the button): stops a run
    void NextStepClick(); // "Next Step"
    void setRepeat(bool on);
    void Timer1Timer(); // one step
    bool running() const { return m_running; }
    bool repeat() const { return m_repeat; }
    bool repeatEnabled() const { return m_source == Source::File; }
    bool runEnabled() const { return m_runEnabled; }
    bool openEnabled() const { return m_openEnabled; }
    bool nextStepShown() const { return m_nextStepShown; }
    int lineIndex() const { return m_index; }
    bool stepTimerActive() const { return m_stepTimer->isActive(); }
    int stepTimerInterval() const { return m_stepTimer->interval(); }

    // The running displays: function, frequency (Hz), voltage (Vpp), remaining time (s).
    struct Displays {
        QString function, frequency, voltage, time;
    };
    const Displays& displays() const { return m_displays; }
    std::int64_t countdown() const { return m_countdown; }

    // ---- source ----
    Source source() const { return m_source; }
    QString openButtonCaption() const; // "Open..." or "COM Setup.."
    // Selecting "Serial Port": the question about an edited list, the setup (`askSettings`),
    // then the port is opened and the run starts. False when it stays "File ".
    bool selectSerialPort();
    // "COM Setup..": the setup again, and the port opened again with it.
    bool comSetup();
    // Selecting "File ": the port is closed and a run from it stopped.
    void selectFile();
    // Closing the window: "File ", then a run is stopped and its end performed.
    void closeWindow();
    void setSerialLink(SerialPortLink* link);
    const SerialSettings& serialSettings() const { return m_settings; }
    // The setup dialog: the settings chosen, none when cancelled.
    std::function<std::optional<SerialSettings>(const SerialSettings& current)> askSettings;
    // Characters received from the port.
    void serialData(const QByteArray& chunk);

    // The main window's "Run" and "Single", disabled for the duration of a step.
    std::function<void(bool enabled)> setMainRunEnabled;

signals:
    void changed();      // any of the state above
    void linesChanged(); // the list (a file was read, a line arrived, the port cleared it)

private:
    enum class LineResult { Done, Missing, Error };
    LineResult runLine(const QString& line, int lineNumber);
    void finish(); // the end of a run
    void ended(bool stopRun);
    void restart();
    bool openPort();
    void portFailed(const QString& reason);
    void countdownTick();
    void setCaption(const QString& caption);

    GeneratorController& m_generator;
    Prompts& m_prompts;
    std::unique_ptr<Timer> m_stepTimer; // Timer1
    TFastTimer m_countdownTimer;        // FastTimer1
    SerialPortLink* m_link = nullptr;
    SerialLineAssembler m_assembler;
    SerialSettings m_settings;

    QStringList m_lines;
    bool m_modified = false;
    QString m_fileName = QStringLiteral("noname.txt");
    QString m_caption = QStringLiteral("Wave Sequence");
    Source m_source = Source::File;
    int m_index = 0;
    bool m_running = false;
    bool m_repeat = false;
    bool m_runEnabled = true;
    bool m_openEnabled = true;
    bool m_nextStepShown = false;
    bool m_stepSinceRestart = false; // a step ran since the list last started from its first line
    bool m_exitPressed = false;
    Displays m_displays;
    std::int64_t m_countdown = 0;
};

} // namespace tarvik
