#pragma once
// The oscilloscope's one action surface. Every user-level action of the front panel is a
// method here: the time/div steps, the channels' ranges, coupling, switches and positions,
// the trigger, Run and Single. Widgets, the remote-control block, settings recall,
// calibration and autoset all call these same methods; the controller sends the settings to
// the instrument, runs the acquisition and tells the screen when to draw.

#include "base/Clock.h"
#include "base/Prompts.h"
#include "device/CommandSet.h"
#include "scope/FrameReader.h"
#include "scope/Records.h"
#include "scope/ScopeState.h"
#include "scope/ScopeView.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tarvik {

// What other parts of the program do with every frame, called in this order after the frame
// has been decoded: measure, spectrum, publish, then the screen draws. Any may be empty.
struct FrameConsumers {
    std::function<void(bool waveformParameters)> measure; // RMS/dBm readout (and the parameters)
    std::function<void(bool averaged)> spectrum;          // spectrum mode: with averaging and peak hold?
    std::function<void()> publish;                        // the frame for other programs
    std::function<void()> history;                        // append the display record to the history
    std::function<void()> extendedCalibration;            // advance the deferred calibration
};

// What the trace history does when captures start and end and the mode changes. Either may
// be empty.
struct HistoryControl {
    std::function<void(bool captureStart)> disable; // Run pressed, Single started (true); spectrum entered
    std::function<void()> enable; // Run released, Single over, back from the spectrum while idle
};

// The demo signal source: decides whether a frame is ready and writes it.
class DemoSource {
public:
    virtual ~DemoSource() = default;
    virtual void rebuild() {}                 // ranges, positions or time base changed
    virtual bool frameReady(bool single) = 0; // one tick of the Run or Single loop
    virtual void frame() = 0;                 // write the frame into the records
    virtual void restart() {}                 // a new capture was started
};

// The trigger level as a voltage for the level display ("2.00V", "200.00mV"); empty for the
// Ext source, whose level no channel's scale describes.
QString triggerLevelText(const ScopeState& state);

// The boxes of "Persistence Options", for persistenceTextsChanged().
enum PersistenceBox { AcquisitionsBox = 1, LowBox = 2, HighBox = 4, AllBoxes = 7 };

// The number a persistence box holds: the first "," taken as ".", text that is not a number
// (trailing junk, "nan", "inf" included) counts as 0, and huge values are clamped so that
// any result converts to an integer.
double persistenceBoxValue(const QString& text);

class ScopeController : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoopMs = 10;        // Run and Single loop ticks
    static constexpr int kWatchdogMs = 1000;  // trigger watchdog
    static constexpr int kWaitingSeconds = 2; // watchdog ticks tolerated before "Waiting for trigger"

    ScopeController(Clock& clock, Prompts& prompts, CommandSet& commands, QObject* parent = nullptr);
    ~ScopeController() override;

    void setView(ScopeView* view) { m_view = view ? view : &m_nullView; }
    void setDemoSource(DemoSource* demo) { m_demo = demo; }
    FrameConsumers consumers;
    HistoryControl historyControl;
    std::function<void()> ms500offHook; // re-enables the "Autoset" buttons

    const ScopeState& state() const { return m_state; }
    FrameRecords& records() { return m_records; }
    const FrameRecords& records() const { return m_records; }
    const NoiseRejectStore& noiseRejectStore() const { return m_noise; }
    CommandSet& commands() { return m_commands; }
    bool demoMode() const { return m_commands.link().demoMode(); }

    // ---- calibration and options ----
    void setCalibration(const CalibrationValues& values);
    void setEtsNoticeNever(bool never);
    // While held (a sweep of the circuit analyzer), the equivalent-time steps come without
    // their notice, so that nothing waits for the user.
    void setEtsNoticeHeld(bool held) { m_state.etsNoticeHeld = held; }
    void setSampleRateShown(bool shown);
    void setReadoutsShown(bool rms, bool dBm); // "RMS Value", "dBm Value"
    void setCalibrating(bool on) { m_state.calibrating = on; }
    // The front end a calibration starts from: acquisition stopped, trigger off on "Ch1" and
    // "Up" (even at the equivalent-time steps), both channels on.
    void prepareForCalibration();
    // After a calibration: "Up", the trigger level sent again, both channels DC, trigger off.
    void restoreAfterCalibration();
    // While set, the capture routines replay the frame in the records: no report goes to the
    // instrument and the demo source writes nothing.
    void setFileReplay(bool on) { m_state.acq.fileReplay = on; }
    // The zero levels of a frame loaded from a data file, in force until the next capture (not
    // a replayed one); none: the live positions. The markers and the level display follow.
    void setStoredZeroLevels(std::optional<std::array<int, 2>> levels);
    // The loaded data file's name for the window captions; cleared by "Run".
    void setDataFileName(const QString& name);
    // The demo signal set's name ("DEMO 1", "DEMO 2") for the screen to show.
    void setDemoCaption(const QString& caption) {
        if (caption == m_state.demoCaption) return;
        m_state.demoCaption = caption;
        m_view->updateLabels();
    }

    // ---- time base ----
    void selectTimebase(int row);                // a time/div (or spectrum-range) button
    bool selectTimebase(const QString& caption); // by time/div caption
    void AsetaAika(int zoom, const QString& caption);
    void ms500off();
    void setHorizontalPosition(int position); // the position control under the screen

    // ---- channels (0 = channel 1) ----
    void selectRange(int channel, int rangeIndex);
    void setCoupling(int channel, Coupling coupling);
    void setChannelOn(int channel, bool on);
    void setPosition(int channel, int position);
    void asetus(const QString& caption, int channelNumber); // channel number 1, 2, or 0: no label
    void selectDefaults();                                  // "2V", "2V", "1ms" as clicks
    // The controls after the instrument's trigger reset: DC on both channels, trigger "Off",
    // "Ch1", "Up" (already sent; nothing more goes to the instrument).
    void showTriggerResetState();

    // ---- trigger ----
    void setTriggerOn(bool on);                 // "On" / "Off"
    void setTriggerSource(std::uint8_t source); // "Ch1", "Ch2", "Ext"
    void setTriggerEdge(bool rising);           // "Up" / "Dn"
    void setTriggerLevel(int level);            // the level control
    void find();                                // "Find"
    void setNoiseReject(bool on);

    // ---- acquisition ----
    void SpeedButtonRunClick(bool down);
    void SpeedButtonSingleClick(bool down);
    // One capture, for autoset, the analyzer and the file loader: `done` is called once, with
    // true when a frame was processed, false when the capture was abandoned.
    void SingleClick(std::function<void(bool frame)> done);
    void setAveraging(int count); // 0 ("Off"), 2, 4, ..., 128
    // "S/L" at the interpolated steps: linear (down) or sine interpolation, said in the status.
    void setLinearInterpolation(bool linear);
    void setClearDisplayOnRun(bool on) {
        m_state.acq.clearDisplayOnRun = on;
        emit acquisitionChanged();
    }
    void stopAcquisition(); // release Run and Single
    bool idle() const { return m_state.acq.idle; }
    // Decodes the frame in the receive buffer into the records.
    void LueData_500();

    // ---- math views ----
    // A "Math" menu item: selects its view, pressing the view button, or deselects it when it
    // is the selected one; at most one view is selected.
    void selectMathView(MathView view);
    // The view button: shows the selected view while it is down, the two channels when up.
    void setMathButton(bool down);
    void setAutosetRunning(bool on) { m_state.autosetRunning = on; }

    // ---- another instrument takes the front end (the transient recorder) ----
    // What the oscilloscope keeps for the way back.
    struct HandOver {
        std::uint8_t timebaseKey = kDefaultTimebaseKey;
        std::uint8_t triggerMode = trig::ModeOff;
    };
    // The screen cleaned and the time/div control applied again, the acquisition stopped
    // (idle at once); returns the time base key and trigger mode in force.
    HandOver handOver();
    // Every pressed range, coupling and time/div control applied again, then the saved time
    // base key and trigger mode, sent with the settings record.
    void takeBack(const HandOver& saved);

    // ---- spectrum analyzer mode ----
    void fft1Click();          // "Spectrum Analyzer": the spectrum of one channel instead of the waveforms
    void SpeedButton22Click(); // "Oscilloscope": back to the waveforms
    // The channel whose spectrum is shown: channel 1 while it is on, else channel 2.
    int spectrumChannel() const { return m_state.channel[0].on ? 0 : 1; }
    // The spectrum's zoom and the number of record points it fills (4096, 2560 on the
    // logarithmic axis), for drawing.
    void setSpectrumView(int zoom, int points, double densityCorrection);
    void redraw(); // erase the traces and draw them again from the records, markers with them
    // The horizontal control's range along the spectrum: 0..2 on the linear axis, 0..70 once
    // the axis is logarithmic.
    void setSpectrumPositionMaximum(int maximum);
    // Shows a stored frame in place of the current one: the traces are erased, `write` fills
    // the records, the status label shows `status`, the traces are drawn and measured (from
    // the live positions), and the horizontal position handler runs (which releases "Persist").
    void showStoredFrame(const std::function<void(FrameRecords&)>& write, const QString& status);

    // ---- persistence ----
    void SpeedButton23Click(bool down);           // "Persist" pressed or released
    void releasePersist();                        // release "Persist" (running its action) if it is down
    void NormalPersistence1Click();               // "Infinite Persistence"
    void PersistencewithIntensityGrading1Click(); // "Color Graded Persistence"
    void VariablePersistence1Click();             // "Variable Persistence"
    // The boxes of "Persistence Options": each applies its text (Enter); the colour boxes then
    // restart "Persist". The texts are clamped; the applied value is what the box shows next.
    void Read_acquisitions(const QString& text);     // "Number of acquisitions:"
    void Read_color_increment(const QString& text);  // "Low color"
    void Read_color_increment2(const QString& text); // "High color"
    void setGradedDuration(int duration);            // 31, 63, 127, 255 or 0 ("Infinite"); then restart
    void setVariableDuration(int duration);          // 7, 15 or 31; then restart
    // "OK": the three boxes in order, then restart.
    void persistenceOk(const QString& acquisitions, const QString& low, const QString& high);
    // While "Persist" is down: release it and press it again, so the new options take effect.
    void restartPersistence();
    // A stored configuration: the mode as its item selects it (the last checked of the three;
    // none keeps the mode), and the texts and durations applied at once, without a restart.
    void restorePersistenceMode(const PersistenceSettings& settings);
    void restorePersistenceOptions(const PersistenceSettings& settings);
    // The applied options in the form a file keeps them.
    PersistenceSettings persistenceSettings() const;
    // The math views disable "Persist" and the two pixel-mode items while they are on.
    void setPersistenceControlsEnabled(bool persist, bool modeItems);

    // Called whenever the spectrum's averaging must start afresh (range, time base, channel
    // on/off, Single, entering the mode).
    std::function<void()> spectrumRestartHook;

signals:
    void statusChanged(const QString& text);
    void acquisitionChanged();        // Run, Single, averaging
    void timebaseChanged();           // row, captions, horizontal position and range
    void channelChanged(int channel); // range, coupling, switch, position
    void triggerChanged();
    void frameDisplayed();
    void captionChanged();     // the loaded data file's name, shown in the captions, changed
    void modeChanged();        // oscilloscope or spectrum analyzer
    void readoutsChanged();    // "RMS Value", "dBm Value", "Sample Rate"
    void persistenceChanged(); // "Persist", the mode, the options, what may be pressed
    // The boxes of "Persistence Options" show new applied values (which: a PersistenceBox).
    void persistenceTextsChanged(int which);
    void mathChanged(); // the selected math view or its button

private:
    // acquisition
    void runTick();
    void singleTick();
    void reportsArrived(); // the pass of Run or Single, run at once instead of at the next tick
    void watchdogTick();
    bool pollFrame(bool single); // one pass of the frame reader or the demo
    void startCapture();         // code 9, code 11
    // Run and Single once the instrument was lost (and not in demo mode): "No hardware
    // response!" again instead of a capture that can never come.
    bool refuseWithoutInstrument();
    void processFrame(bool single);
    void endSingle(bool frame);
    void stopRun(bool sendStop);
    void stopSingle(bool sendStop);
    void clearReceiveStart();
    void setStatus(const QString& text);
    // front end
    void applyTriggerMode(bool on, bool keepRemembered);
    void updatePositionValue(int channel);
    void rebuildDemo();
    void updateInterpolationMode();
    void applyMathView(); // shows what the selection and the view button say
    void restartNoiseReject() { m_noise.accepted = 0; }
    void etsNotice();
    void selectPersistenceMode(int mode);
    bool persistenceCountdown(); // one frame of a continuous capture; true: the count ran out

    Clock& m_clock;
    Prompts& m_prompts;
    CommandSet& m_commands;
    ScopeState m_state;
    FrameRecords m_records;
    NoiseRejectStore m_noise; // "Noise Reject": the accepted frames
    FrameReader m_reader;
    ScopeView m_nullView;
    ScopeView* m_view = &m_nullView;
    DemoSource* m_demo = nullptr;
    std::unique_ptr<Timer> m_runTimer;
    std::unique_ptr<Timer> m_singleTimer;
    std::unique_ptr<Timer> m_watchdog;
    bool m_inPass = false; // a pass of Run or Single is running: none starts inside it
    void restartSpectrum() {
        if (spectrumRestartHook) spectrumRestartHook();
    }
    std::function<void(bool)> m_singleDone; // the caller of SingleClick
    // What entering the spectrum mode saves for the way back.
    std::vector<std::int32_t> m_savedDisplay;
    std::array<bool, 2> m_savedChannelOn{true, true};
    int m_savedPosition = 32;
    PositionRange m_savedRange{0, 127};
    int m_spectrumPosition = 0;        // the spectrum's own horizontal position, kept between visits
    int m_spectrumPositionMaximum = 2; // its range: 0..2, 0..70 on the logarithmic axis
    bool m_calibrationWarned = false;
};

} // namespace tarvik
