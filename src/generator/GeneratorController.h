#pragma once
// The function generator's one action surface. The panel's buttons, sliders and boxes, the
// "More Waveforms" dialog, the menus, the remote-control block, settings recall, the wave
// sequence and the circuit analyzer all call these methods. A change is computed (synthesis)
// and uploaded to the instrument: sliders and typed entries one second after the last change,
// buttons at once. An upload is synchronous: it is complete when the call returns, and
// uploadFinished() is emitted after every computation.
//
// Reports of an upload, as the instrument receives them:
//   table start [4] and eight reports of 64 raw waveform bytes (the 512-byte table),
//   parameter report [14, 5, 4, A, B, C, D],
//   frequency report [14, 2, 19, 19 bytes of sweep increment, tuning word, ticks, flags],
//   update [6], which closes every upload.
// The first upload with the output on sends the table first, later ones the parameter
// report first. The off state is a flat table of 128s, the parameter report and [6].

#include "base/Clock.h"
#include "base/Prompts.h"
#include "device/CommandSet.h"
#include "display/XorCanvas.h"
#include "generator/GeneratorState.h"
#include "generator/Synthesis.h"
#include "generator/WaveLibrary.h"

#include <QObject>
#include <memory>

namespace tarvik {

class GeneratorController : public QObject {
    Q_OBJECT
public:
    static constexpr int kApplyDelayMs = 1000; // after the last slider or entry change
    static constexpr int kProgressMs = 700;    // the sweep progress bar's step

    // `noiseSeed` seeds the noise generator once (the program passes the time).
    GeneratorController(Clock& clock, Prompts& prompts, CommandSet& commands, std::uint64_t noiseSeed,
                        QObject* parent = nullptr);
    ~GeneratorController() override;

    const GeneratorState& state() const { return m_state; }
    GeneratorDisplays displays() const;
    // The preview picture (160 × 128) and the tables it was drawn from.
    const XorCanvas& curve() const { return m_curve; }
    const CodeTable& previewTable() const { return *m_preview; }
    const CodeTable& deviceTable() const { return *m_device; }
    const DeviceWaveform& deviceWaveform() const { return m_waveform; }
    const FrequencyBytes& frequencyReport() const { return m_frequency; }
    const WaveTables& tables() const { return *m_tables; }
    void setWaveLibrary(WaveLibraryLoader* loader) { m_library = loader; }
    // While the circuit analyzer sweeps, the frequency slider is ignored.
    bool analyzerSweepRunning = false;

    // ---- the panel's buttons ----
    // "Sine", "Sqr", "Tri": selects the kind, or turns the output off when its button is down.
    void waveformButtonClick(WaveKind kind);
    // "More..": turns the output off when one of the dialog's kinds is down, otherwise asks
    // for the "More Waveforms" dialog.
    void moreButtonClick();
    // Selects a kind as pressing its button down does ("Sine", "Sqr", "Tri" and the "More
    // Waveforms" dialog's "Sine(x)/x", "Sweep", Noise, "+" and "-"): stops a running sweep
    // display, computes the kind's table and applies at once. Library waveform: the table
    // must have been loaded (libraryButtonClick, loadLibrary).
    void selectKind(WaveKind kind, bool positiveDc = true);
    // "Library Waveform": asks for a file; the button is released when none was loaded.
    void libraryButtonClick();
    // A library file by name (remote control, sequences); false when the table was not
    // written. `tell`: the user is told why (a sequence), else standard error only (another
    // program asked).
    bool loadLibrary(const QString& path, bool tell = true);
    // A range button: sets the range, brings the frequency into it and applies (or restarts
    // a running sweep).
    void selectRange(int index);

    // ---- sliders (the change is applied one second after the last one) ----
    void setFrequencySlider(int position); // 0..90
    void setDutySlider(int position);      // 10..90
    void setAmplitudeSlider(int position); // 6..256: amplitude = position/32
    void setOffsetSlider(int position);    // 0..255: offset code = 255 − position
    // The amplitude slider moved without its handler: the amplitude stays.
    void placeAmplitudeSlider(int position);

    // ---- typed entries ("," is taken as the decimal point); false when not taken ----
    bool enterFrequency(const QString& text); // applied at once
    bool enterAmplitude(const QString& text); // volts peak-to-peak
    bool enterRms(const QString& text);       // volts RMS of the sine
    bool enterOffset(const QString& text);    // volts

    // ---- sweep ----
    void setSweepTexts(const QString& start, const QString& stop, const QString& time);
    void StartSweepClick() { read_edit34(); }
    void setStopSweep(bool down); // "Stop Sweep"
    void setLogSweep(bool log);   // "Lin" / "Log": restarts the sweep
    void setSweepSelectedWaveform(bool on);

    // ---- options ----
    void setPeakOffset(bool on); // both switch the output off and return the offset to 0 V
    void setAutoOffset(bool on);
    // Both offset modes off and the offset back to 0 V, without an upload (a sequence step
    // applies next).
    void clearOffsetModes();
    void setTrim(int trim); // fine tune: 0..8, then a full computation and upload
    // Fine tune: the square wave offset −3..3, then the same computation and upload (the
    // instrument receives no value for it).
    void setSquareOffsetTrim(int trim);

    // ---- start-up and close ----
    // After recall at start-up: the off state, then "generator present" (10, or 0 in demo mode).
    void startupOff(bool demo);
    // The hardware was chosen again ("Hardware Setup..."): present again, and the off state
    // when the instrument is there.
    void hardwareSelected(bool demo);
    void closeOff() { Disable(); } // the off state as the program closes

    // ---- entry points of the other parts ----
    void Timer8Timer(); // apply now: displays, computation and upload
    void laske();       // compute the tables, the preview and the bytes, and upload
    void asetus();      // send the parameter report only (output on)
    void Disable();     // output off: the off state is uploaded
    // Output on again with the kind selected last, and apply (the off state when no kind has
    // been selected yet).
    void applyToPlaying();
    // Amplitude (volts peak-to-peak), offset (volts) and frequency value (in the current
    // range's unit, limited to its range), without applying.
    void set_fg(double amplitude, double offsetVolts, double frequencyValue);
    void read_edit34(); // read the sweep boxes and start the sweep
    // The circuit analyzer's frequency: with a range (1..8; 0 keeps the current one) the sine
    // is computed again, the slider set to 10 and the range selected as its button does; then
    // the value (in the range's unit) is taken as it is, also above the range's high limit,
    // and applied.
    void analyzerFrequency(double value, int range = 0);
    // Chooses the range for a frequency in hertz as the remote control and the sequences do
    // (with the limits the range has for `upcoming`: 1000 kHz in range 8 for Sine), without
    // applying. Returns the frequency in that range's unit.
    double chooseRangeFor(double hertz, WaveKind upcoming);

signals:
    void stateChanged();           // buttons, sliders, displays, panels
    void previewChanged();         // the preview picture was drawn again
    void uploadFinished();         // a computation and its upload are complete
    void moreWaveformsRequested(); // "More.." pressed: show the dialog
    void sweepProgressChanged(int value);

private:
    void setRange(int index, bool sine); // the range's limits, the ×10/÷10 loop and the snap
    int sliderFor(double value) const;   // frequency slider position for a value
    void changed(bool offsetOnly);       // a slider or an entry: displays now, apply later
    bool applyAmplitude(double vpp);
    void computeTables();
    void computeParameters();
    void drawCurve();
    bool maySend() const;
    void sendUpload();
    void sendOffState();
    void progressTick();

    Clock& m_clock;
    Prompts& m_prompts;
    CommandSet& m_commands;
    GeneratorState m_state;
    std::unique_ptr<WaveTables> m_tables;
    std::unique_ptr<CodeTable> m_preview;
    std::unique_ptr<CodeTable> m_device;
    DeviceWaveform m_waveform{};
    FrequencyBytes m_frequency{};
    XorCanvas m_curve;
    WaveKind m_curveKind = WaveKind::None; // the kind the preview table holds
    WaveLibraryLoader* m_library = nullptr;
    std::unique_ptr<Timer> m_applyTimer;    // the one-second apply delay
    std::unique_ptr<Timer> m_progressTimer; // the sweep's progress bar
    bool m_pendingChange = false;           // a change other than the offset waits for the apply
    bool m_firstUploadSent = false;         // the first upload with the output on went out
};

} // namespace tarvik
