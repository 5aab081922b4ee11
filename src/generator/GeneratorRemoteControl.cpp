/*
 * Polls a shared-memory block on a single-shot timer and turns its slots into generator calls. The
 * constructor clears the request and name slots, and start() arms the first poll. Each poll checks
 * that the block is still whole, reads seven slots and either handles a full request (a waveform
 * value other than Change) or, for Change, applies new frequency, amplitude and offset directly. A
 * full request reaches take only when it differs from the one taken last. Each successful poll
 * re-arms the timer and writes the alive slot; a shrunken block emits blockLost and ends the
 * polling.
 */
#include "generator/GeneratorRemoteControl.h"

#include <algorithm>

namespace tarvik {

namespace {

// The slots the poll reads, cleared when the program starts.
constexpr int kClearedSlots[] = {ferrow::kWaveform, ferrow::kFrequency, ferrow::kAmplitude, ferrow::kOffset,
                                 ferrow::kCommand,  ferrow::kSweepStop, ferrow::kSweepTime};

// Slots hold millivolts: 2500 gives 2.5 V; the result is clamped to 0.2..8 V, the same limits as a
// typed amplitude.
double amplitudeVolts(int millivolts) {
    return std::clamp(millivolts / 1000.0, 0.2, 8.0);
}

// Clamped to ±5 V, the offset's full range.
double offsetVolts(int millivolts) {
    return std::clamp(millivolts / 1000.0, -5.0, 5.0);
}

} // namespace

GeneratorRemoteControl::GeneratorRemoteControl(GeneratorController& generator, SharedMemoryBlock& block,
                                               Clock& clock, QObject* parent)
    : QObject(parent), m_generator(generator), m_block(block), m_timer(clock.createTimer()),
      m_changeValues(std::array<int, 3>{0, 0, 0}) {
    for (const int slot : kClearedSlots) m_block.setSlot(slot, 0);
    // Clears every slot from the name-length slot through the last name slot.
    for (int slot = ferrow::kNameLength; slot <= ferrow::kName + ferrow::kMaxNameLength - 1; ++slot)
        m_block.setSlot(slot, 0);
    // Single-shot and re-armed at the end of each poll, so polls never overlap.
    m_timer->setSingleShot(true);
    m_timer->onTimeout = [this] { Timer5Timer(); };
}

GeneratorRemoteControl::~GeneratorRemoteControl() = default;

void GeneratorRemoteControl::start() {
    m_timer->start(kPollMs);
}

void GeneratorRemoteControl::stop() {
    m_timer->stop();
}

std::optional<QString> GeneratorRemoteControl::readName() const {
    // The length slot is limited to what the block holds after it.
    const int length = std::clamp<int>(m_block.slot(ferrow::kNameLength), 0, ferrow::kMaxNameLength);
    QString name;
    for (int i = 0; i < length; ++i) {
        const std::int32_t c = m_block.slot(ferrow::kName + i);
        // Control characters, values beyond Unicode and surrogates make the whole name unreadable.
        if (c < 32 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        const char32_t code = static_cast<char32_t>(c);
        name += QString::fromUcs4(&code, 1);
    }
    return name;
}

void GeneratorRemoteControl::Timer5Timer() {
    m_timer->stop();
    if (!m_block.intact()) { // never touched beyond the object's end; the poll stays off
        emit blockLost(
            QStringLiteral("The shared-memory block \"%1\" was made smaller by another program.\rThe "
                           "generator's remote control is stopped.")
                .arg(QString::fromStdString(m_block.name())));
        return;
    }
    const int waveform = m_block.slot(ferrow::kWaveform);
    const int frequency = m_block.slot(ferrow::kFrequency);
    const int amplitude = m_block.slot(ferrow::kAmplitude);
    const int offset = m_block.slot(ferrow::kOffset);
    const int command = m_block.slot(ferrow::kCommand);
    const int sweepStop = m_block.slot(ferrow::kSweepStop);
    const int sweepTime = m_block.slot(ferrow::kSweepTime);

    if (waveform != ferrow::Change) {
        // Resetting makes the next Change request apply even if its numbers match the last one.
        m_changeValues.reset();
        // Negative waveforms become Sine and values above Library become Library.
        const int kind = waveform < 0 ? ferrow::Sine : std::min<int>(waveform, ferrow::Library);
        // An unreadable name becomes empty, which take answers with Timer8Timer.
        if (waveform == ferrow::Library) m_name = readName().value_or(QString());
        // The first poll that sees the skip command after another command does nothing; later
        // polls with skip are handled normally.
        const bool firstSkip = command == ferrow::kSkip && m_command != ferrow::kSkip;
        if (!firstSkip) {
            // Switch-off acts once, on the change to it; while it stays set, requests are ignored.
            if (command == ferrow::kSwitchOff && m_command != ferrow::kSwitchOff) {
                m_generator.Disable(); // every waveform button up
            } else if (command != ferrow::kSwitchOff) {
                // A sweep's stop and time and a library file's name are part of the request.
                const bool sweep = kind == ferrow::Sweep, library = kind == ferrow::Library;
                const Values v{kind,
                               frequency,
                               amplitude,
                               offset,
                               sweep ? sweepStop : 0,
                               sweep ? sweepTime : 0,
                               library ? m_name : QString()};
                // A request equal to the last one taken is ignored.
                if (m_taken != v) {
                    m_taken = v;
                    take(v);
                }
            }
        }
        // Remembered only on full requests, so Change polls do not affect the skip and switch-off
        // checks.
        m_command = command;
    } else {
        const std::array<int, 3> values{frequency, amplitude, offset};
        if (m_changeValues != values) {
            m_changeValues = values;
            // The frequency in the current range's unit, limited to that range.
            const FrequencyUnit unit = m_generator.state().rangeInfo().unit;
            // The slot holds millihertz: 1000000 gives 1000 Hz, capped at 1e6 Hz. set_fg then
            // limits the value to the current range.
            const double value = fromHertz(std::min(frequency / 1000.0, 1e6), unit);
            m_generator.set_fg(amplitudeVolts(amplitude), offsetVolts(offset), value);
            // Applied at once, not after the one-second delay.
            m_generator.Timer8Timer();
        }
    }
    // Re-armed only here, so an early return leaves the poll stopped.
    m_timer->start(kPollMs);
    m_block.setSlot(ferrow::kAlive, ferrow::kAliveValue);
}

void GeneratorRemoteControl::take(const Values& v) {
    // Releasing the waveform selected before and choosing the range only change state; the
    // selection below makes the one upload.
    const double hertz = v.frequency / 1000.0;
    const double amplitude = amplitudeVolts(v.amplitude), offset = offsetVolts(v.offset);
    if (v.waveform == ferrow::Sweep) {
        // A sweep keeps the generator's frequency; the frequency slot becomes the sweep's start.
        m_generator.set_fg(amplitude, offset, m_generator.state().frequency);
        auto text = [](double value) { return QString::number(value, 'g', 12); };
        m_generator.setSweepTexts(text(hertz), text(v.sweepStop / 1000.0), text(v.sweepTime / 1000.0));
        // Selecting Sweep runs read_edit34, which reads the texts set above.
        m_generator.selectKind(WaveKind::Sweep);
        return;
    }
    static constexpr WaveKind kinds[] = {WaveKind::None,     WaveKind::Sine,  WaveKind::Square,
                                         WaveKind::Triangle, WaveKind::Sweep, WaveKind::Library};
    const WaveKind kind = kinds[v.waveform];
    // The range is chosen before set_fg, so set_fg limits the value to the new range.
    m_generator.set_fg(amplitude, offset, m_generator.chooseRangeFor(hertz, kind));
    if (kind != WaveKind::Library) {
        m_generator.selectKind(kind);
    } else if (!v.name.isEmpty() && m_generator.loadLibrary(v.name, false)) {
        m_generator.selectKind(WaveKind::Library);
    } else {
        m_generator.Timer8Timer(); // the new values with the waveform selected before
    }
}

} // namespace tarvik
