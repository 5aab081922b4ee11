#pragma once
// Autoset: finds a volts/div range at which a channel's signal fills between a quarter and
// three quarters of the screen without clipping, then a time/div that shows a few
// transitions, sets the trigger at the middle of the signal and starts Run. It drives the
// ordinary actions of the oscilloscope and measures single captures, one after another, as a
// state machine: the window stays alive, and a capture that ends without a frame (the
// instrument lost, Single released from outside, the program closing) aborts it.

#include "scope/ScopeController.h"

#include <QObject>
#include <cstdint>
#include <span>

namespace tarvik {

// What autoset reads from a capture: points 4..4004 of a channel record.
struct AutosetWindow {
    int min = 255;
    int max = 0;
    int highRun = 0; // longest run of points at level 128 or above
    int lowRun = 0;  // longest run of points below 128
};
AutosetWindow autosetWindow(std::span<const std::int32_t> channel);

class Autoset : public QObject {
    Q_OBJECT
public:
    static constexpr int kRangePasses = 10;  // range search: passes at most
    static constexpr int kTimeCaptures = 15; // time/div search: captures at most

    explicit Autoset(ScopeController& scope, QObject* parent = nullptr);

    // The "Autoset" buttons of channel 1 and channel 2. Nothing happens without an instrument
    // or demo mode, nor outside the normal time display.
    void Autoset1Click() { start(0); }
    void Autoset2Click() { start(1); }
    void start(int channel);
    bool running() const { return m_step != Step::Idle; }
    // Stops at once: the window usable again, channel 1 as it was, no Run.
    void abort();

signals:
    // "AUTOSET - Please wait..." shown (and the window disabled) while running.
    void runningChanged(bool running);

private:
    enum class Step { Idle, RangeFirst, RangeSecond, TimeSearch, Trigger };
    void capture(Step next);
    void captured(bool frame);
    void rangePass(const AutosetWindow& w);
    void timePass(const AutosetWindow& w);
    void finish(bool completed);

    ScopeController& m_scope;
    Step m_step = Step::Idle;
    int m_channel = 0;
    bool m_ch1WasOn = true;
    bool m_rmsShown = false; // the readout items, forced on while autoset measures
    bool m_dBmShown = false;
    int m_passes = 0;
    int m_captures = 0;
    int m_ladder = 0; // index into the time/div ladder
};

} // namespace tarvik
