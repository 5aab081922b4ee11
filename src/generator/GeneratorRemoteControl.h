#pragma once
// Remote control of the function generator through the shared-memory block "FerrowData".
// Every 50 ms the poll reads the block and, when another program has written new values,
// sets the generator through the same controller actions the panel uses; it then writes 56
// into slot 5, which tells the other program that the poll ran.

#include "base/Clock.h"
#include "base/Numbers.h"
#include "device/SharedMemory.h"
#include "generator/GeneratorController.h"

#include <QObject>
#include <algorithm>
#include <array>
#include <optional>

namespace tarvik {

// The layout of "FerrowData" (250 slots of 32 bits), shared with the command-line client.
namespace ferrow {
inline constexpr int kWaveform = 1;        // 0 change frequency, amplitude, offset only; 1..5 below
inline constexpr int kFrequency = 2;       // millihertz (the sweep's start for Sweep)
inline constexpr int kAmplitude = 3;       // millivolts peak-to-peak
inline constexpr int kOffset = 4;          // millivolts
inline constexpr int kAlive = 5;           // written by the program after every poll
inline constexpr int kCommand = 10;        // 223 switch off; 221: the poll that first reads it does nothing
inline constexpr int kSweepStop = 20;      // millihertz
inline constexpr int kSweepTime = 21;      // milliseconds
inline constexpr int kNameLength = 30;     // characters of the library file name
inline constexpr int kName = 31;           // the name, one character code per slot
inline constexpr int kMaxNameLength = 219; // the slots the block has for a name

inline constexpr int kAliveValue = 56;
inline constexpr int kSwitchOff = 223;
inline constexpr int kSkip = 221;

// Slot 1's waveforms; above 5 counts as 5 (keeping the name received before), below 0 as 1.
enum Waveform : int { Change = 0, Sine = 1, Square = 2, Triangle = 3, Sweep = 4, Library = 5 };

// The offset code (127 = 0 V) the generator makes of slot 4: the volts limited to -5..+5, in
// steps of 5/127 V. Neighbouring millivolt values mostly give the same code.
inline int offsetCode(std::int32_t millivolts) {
    const double volts = std::clamp(millivolts / 1000.0, -5.0, 5.0);
    return static_cast<int>(roundHalfEven(volts * 127 / 5)) + 127;
}
} // namespace ferrow

class GeneratorRemoteControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 50;

    // Clears the slots the poll reads, so that nothing written before the program started is
    // taken; start() begins polling.
    GeneratorRemoteControl(GeneratorController& generator, SharedMemoryBlock& block, Clock& clock,
                           QObject* parent = nullptr);
    ~GeneratorRemoteControl() override;

    void start();
    void stop();
    void Timer5Timer(); // one poll

signals:
    // The block was made smaller from outside: it is no longer polled.
    void blockLost(const QString& message);

private:
    // What a poll with a waveform compares against the last values taken.
    struct Values {
        int waveform, frequency, amplitude, offset, sweepStop, sweepTime;
        QString name;
        bool operator==(const Values&) const = default;
    };
    void take(const Values& v);
    std::optional<QString> readName() const; // none when a character is not one

    GeneratorController& m_generator;
    SharedMemoryBlock& m_block;
    std::unique_ptr<Timer> m_timer;
    std::optional<Values> m_taken;                    // the last values taken with a waveform
    std::optional<std::array<int, 3>> m_changeValues; // the last values of a change-only poll
    int m_command = 0;                                // slot 10 as the last poll read it
    QString m_name;                                   // the library file name last received
};

} // namespace tarvik
