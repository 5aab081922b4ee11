#pragma once
// The report channel to the instrument. The instrument exchanges fixed reports: 64 payload
// bytes, carried as a 65-byte HID report whose first byte is the report id 0. Back ends:
// HidapiTransport (USB), SocketTransport (the virtual instrument on a UNIX socket) and
// SimulatedTransport (the same model in-process, for tests).

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarvik {

inline constexpr std::size_t kPayloadSize = 64;             // payload bytes of one report
inline constexpr std::size_t kHidReportSize = 65;           // report id + payload
using Payload = std::array<std::uint8_t, kPayloadSize>;     // one report as callers see it
using HidReport = std::array<std::uint8_t, kHidReportSize>; // one report at the system interface

enum class IoStatus { Ok, Timeout, Error };

// Longest wait for the instrument to take one output report. A healthy instrument takes one
// within a millisecond or two; one that takes none for this long has stalled.
inline constexpr int kWriteTimeoutMs = 1000;

// The input a reader waits for. The transport tells it once (see Transport::watchInput) when a
// report that begins with `lead` arrives, or when `count` reports are waiting to be read.
struct InputWatch {
    std::size_t count = 0;                           // 0: any number
    std::optional<std::array<std::uint8_t, 2>> lead; // none: any report
    bool active() const { return count > 0 || lead.has_value(); }
};

// The output report for the first `length` bytes of `bytes`: id 0, the bytes, zeros up to
// the end. Lengths outside 1..64 are refused.
std::optional<HidReport> makeOutputReport(const std::uint8_t* bytes, std::size_t length);

class Transport {
public:
    virtual ~Transport() = default;

    // Finds and opens the instrument. False (with the reason in *error) when none was found
    // or it could not be opened.
    virtual bool open(QString* error) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Drops every report received but not yet read.
    virtual void discardInput() = 0;
    virtual QString describe() const = 0; // for messages: "USB 1209:7a51", "socket /tmp/x"
    // The longest a report the instrument sent can still be on its way after the instrument
    // took a command (a USB report takes a frame or two; a socket to another process, more).
    virtual int reportLatencyMs() const { return 5; }

    // Called, from whichever thread receives reports, each time a watch is met.
    virtual void setArrivalCallback(std::function<void()> /*callback*/) {}
    // Replaces the watch (an inactive one watches nothing). A watch is told once: a watch the
    // input already waiting meets is told at once, and a reader that wants more sets another.
    // Transports that receive nothing on their own (nothing arrives between two reads) never
    // tell; their readers rely on their timers.
    virtual void watchInput(const InputWatch& /*watch*/) {}

    // Writes one report built from `length` payload bytes (1..64; others give Error). Timeout
    // when the instrument did not take it within kWriteTimeoutMs (it has stalled).
    IoStatus write(const std::uint8_t* bytes, std::size_t length);
    // Reads one report, waiting at most timeoutMs. On Timeout or Error `report` is zeroed,
    // so no caller ever sees stale bytes.
    IoStatus read(Payload& report, int timeoutMs);

protected:
    virtual IoStatus writeReport(const HidReport& report) = 0;
    virtual IoStatus readReport(Payload& report, int timeoutMs) = 0;
};

} // namespace tarvik
