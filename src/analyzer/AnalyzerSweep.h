#pragma once
// The circuit analyzer's sweep: for each frequency of the plan it sets the generator, takes
// single captures until the reading of channel 1 (divided by channel 2 when normalising) is
// steady, autoranges channel 1, and hands the point to the plot with its result line.
//
// The sweep is a state machine on the clock seam: the 700 ms settle after every generator
// upload, the wait timer, every capture (a Single of the oscilloscope) and "Pause" are states,
// so the window stays alive and "Stop" ends the sweep at once. A capture that ends without a
// frame (the instrument lost, the acquisition taken over) ends the sweep too; the points
// measured so far stay.

#include "analysis/Measurements.h"
#include "analysis/Phase.h"
#include "analyzer/FrequencyPlan.h"
#include "base/Clock.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tarvik {

class GeneratorController;
class ScopeController;

// What a capture gives the sweep.
class SweepMeter {
public:
    virtual ~SweepMeter() = default;
    virtual ChannelLevels levels(int channel) = 0; // 0 = channel 1, in the channel's unit
    virtual double phase() = 0;                    // degrees by which channel 1 leads channel 2
};

// The program's meter: the oscilloscope's display record through the measurement library.
class RecordMeter final : public SweepMeter {
public:
    explicit RecordMeter(const ScopeController& scope) : m_scope(scope) {}
    ChannelLevels levels(int channel) override;
    double phase() override;

private:
    const ScopeController& m_scope;
    PhaseMeter m_phase;
};

// A measured point, ready to draw and to list.
struct SweepPoint {
    double hertz = 0;   // 0 for the DC point
    bool dc = false;    // the DC point
    double t = 1;       // the frequency multiplier
    QString line;       // the result line
    bool drawn = true;  // false for a DC point on a logarithmic scale
    bool first = false; // the sweep's first point: the pens only move there
    int x = 0;          // plot positions, margin included
    int yLevel = 0;
    bool hasPhase = false;
    int yPhase = 0;
};

class AnalyzerSweep : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 700;        // after every generator upload
    static constexpr int kNoScopeMs = 10;        // a reading without a capture ("No_scope") takes one tick
    static constexpr int kUnsteadyReadings = 20; // readings taken while unsteady, then accepted
    static constexpr int kLevelReadings = 30;    // readings taken while the mean code is off, then accepted
    static constexpr int kDcCaptures = 3;        // captures per polarity of the DC point

    AnalyzerSweep(Clock& clock, ScopeController& scope, GeneratorController& generator, SweepMeter& meter,
                  QObject* parent = nullptr);
    ~AnalyzerSweep() override;

    // "No_scope": no capture is made; every reading is 2.0 with mean code 128.
    bool noScope = false;

    // "Start": the sweep reads `settings` as they stand at each step (the window keeps them).
    void start(const SweepSettings& settings, const PlotGeometry& geometry);
    void stop();               // "Stop", closing the window, closing the program
    void setPaused(bool down); // "Pause"
    bool running() const { return m_running; }
    bool paused() const { return m_paused; }
    bool millivolts() const { return m_sweepMillivolts; } // the unit of the running sweep's list

    // Counters of the last sweep: generator uploads, readings (captures or ticks), captures.
    int uploads() const { return m_uploads; }
    int readings() const { return m_readings; }

signals:
    // The sweep began: the list gets its header in this unit.
    void started(bool millivolts);
    void statusChanged(const QString& text);
    void pointMeasured(const SweepPoint& point);
    void pausedChanged(bool paused);
    void finished(); // ended, stopped or abandoned

private:
    enum class Step { Idle, Busy, Settle, Capture, Paused };
    using Next = std::function<void()>;

    void generatorThen(const Next& action, Next next); // an upload, then its settle
    void capture(Next afterFrame);
    void captured(bool frame);
    void beginPoint();
    void measureAc();
    void takeReading();
    void readAc();
    void measureDc();
    void dcPolarity(bool positive, Next next); // "+DC" or "-DC", then three captures
    void dcCapture();
    void dcRead();
    void accepted();
    void autorange();
    void finishPoint();
    void nextPoint();
    void pauseThen(const QString& text, Next next);
    void end();
    void setStatus(const QString& text);
    int ch1Range() const;
    // Channel 1 divided by channel 2, scaled by the generator's RMS, in channel 1's unit; 0
    // when channel 2 shows nothing.
    double normalized(double ch1, double ch2);

    Clock& m_clock;
    ScopeController& m_scope;
    GeneratorController& m_generator;
    SweepMeter& m_meter;
    const SweepSettings* m_settings = nullptr;
    PlotGeometry m_geometry;
    std::unique_ptr<Timer> m_settleTimer;
    std::unique_ptr<Timer> m_waitTimer;
    std::unique_ptr<Timer> m_tickTimer; // the "No_scope" readings
    Step m_step = Step::Idle;
    Next m_next; // what follows the settle, the capture or the pause
    bool m_running = false;
    bool m_paused = false;
    bool m_waitElapsed = true;
    bool m_capturePending = false; // a Single of the oscilloscope runs for the sweep
    int m_pendingUploads = 0;      // uploads seen during the current generator action

    // The sweep
    Multiplier m_t;
    int m_o = 0;                // the analyzer's generator range index (only rises)
    bool m_autoAtStart = false; // automatic voltage scale was on at the start
    int m_startRange = 1;       // channel 1's range at the start
    bool m_sweepMillivolts = false;
    double m_fullScale0 = 2; // the start range's full scale, in the sweep's unit
    bool m_firstPoint = true;
    bool m_dc = false; // the point being measured is the DC point

    // The point being measured
    double m_reading = 0; // in channel 1's current unit
    double m_previous = 0;
    int m_count = 0;      // readings of this point
    int m_meanCode = 128; // channel 1's mean code of the last reading
    bool m_ch2Silent = false;
    ChannelLevels m_dcPlus[2], m_dcMinus[2];
    int m_dcCaptures = 0;
    bool m_dcPositive = true;
    Next m_dcAfter;
    int m_lastX = 0;

    int m_uploads = 0;
    int m_readings = 0;
};

} // namespace tarvik
