#pragma once
// Reads frames from the instrument without ever blocking: each pass (one timer tick) takes
// the reports that have arrived. Armed, it waits for the report that begins 100, 200 (the
// capture is complete), then asks for the frame (code 10) and collects its 34 reports. Every
// arm (code 9, 11) and frame request (code 10) first drops the input already queued, so a
// read-out takes only reports that arrived after its own code 10: of those it skips the
// completion reports still on their way (100, 200) and takes the next as the frame's first
// report, whatever its first sample (a flat signal at level 100, a sine starting at 0).
// Reports still on their way cannot be dropped that way: an instrument stopped in the middle
// of a capture or a read-out (a range change during Run) gets code 9 at once and code 11 only
// once the link has been quiet for as long as a report can take, so that a completion report
// of the stopped capture never starts a read-out. A frame that stops arriving half-way is
// discarded and the capture re-armed; an instrument that stays silent while a report is due
// is lost.
//
// A pass runs on every tick, and also as soon as what it waits for has arrived: the link is
// told to watch for the completion report while armed, and for the rest of the frame while
// one is requested, and says so with DeviceLink::reportsArrived().

#include "base/Clock.h"
#include "device/CommandSet.h"
#include "scope/Records.h"

namespace tarvik {

class FrameReader {
public:
    enum class Result { None, Frame, Discarded, Lost };

    static constexpr int kSilenceLimitMs = 3000; // armed: longest wait for any report
    static constexpr int kFrameGapLimitMs = 300; // frame requested: longest wait for the next report
    static constexpr int kReportsPerPass = 64;   // bound of one pass
    static constexpr int kSettleLimitMs = 100;   // stopped: longest wait for the link to fall quiet

    FrameReader(CommandSet& commands, FrameRecords& records, Clock& clock);

    // Link state: (0,0) stopped, (1,1) armed, (1,0) frame requested.
    int linkState() const { return m_state; }
    int linkSubstate() const { return m_substate; }

    void arm();  // code 9, then code 11 (at once, or once the link is quiet)
    void stop(); // code 9
    Result poll();

private:
    void send(int state, int substate);
    Result settle(); // between the 9 and the 11 of an arm that stopped a capture
    void watch();    // tells the link what the next pass waits for

    CommandSet& m_commands;
    DeviceLink& m_link;
    FrameRecords& m_records;
    Clock& m_clock;
    int m_state = 0;
    int m_substate = 0;
    int m_reports = 0;               // reports of the frame collected so far
    std::int64_t m_lastReportMs = 0; // when the instrument last sent something (or was asked)
    std::int64_t m_quietFromMs = 0;  // no report of a stopped capture can arrive after this
    std::int64_t m_settleLimitMs = 0;
    bool m_settling = false; // code 9 sent, code 11 waits for the link to be quiet
};

} // namespace tarvik
