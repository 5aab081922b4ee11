/*
 * Simulates the instrument's side of the report exchange. receive logs each host report and lets
 * the generator model consume its own first; otherwise it changes the capture state or settings.
 * next hands out queued replies and frame reports before status or streaming reports. levelOf maps
 * a channel's signal, plus its DC part under DC coupling, to a level through the gain and offset
 * codes, and sampleAt adds noise and clips to 0–255. Each frame advances m_freeRunTime, where the
 * next capture or trigger search starts.
 */
#include "device/sim/InstrumentModel.h"

#include "base/Numbers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik::sim {

namespace {

// Index 0 serves any gain code outside 1–6.
constexpr double kVoltsPerDivision[7] = {2.0, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0}; // by gain code; 0 = unknown

double squareWave(double t, double frequency) {
    return std::fmod(t * frequency, 1.0) < 0.5 ? 1.0 : -1.0;
}

} // namespace

double sampleRateForCode(int timebaseCode) {
    static constexpr double rates[] = {25000, 50,    125,   250,    500,    1250,   2500,    5000,
                                       12500, 25000, 50000, 125000, 250000, 500000, 1250000, 2500000};
    // Code 0 and codes above 15 give 25000; code 15 gives 2 500 000 samples per second.
    if (timebaseCode >= 1 && timebaseCode <= 15) return rates[timebaseCode];
    return 25000; // the codes used outside the oscilloscope
}

std::optional<SignalSetting> parseSignalSetting(const QString& text, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QString channel = text.left(equals).trimmed();
    if (equals < 0 || (channel != QLatin1String("1") && channel != QLatin1String("2")))
        return fail(QStringLiteral("the channel must be 1 or 2, as in 1=sine,1000,2"));
    const QStringList fields = text.mid(equals + 1).split(QLatin1Char(','));
    if (fields.size() < 3 || fields.size() > 4)
        return fail(QStringLiteral("give KIND,HZ,VPP and an optional DC, as in 1=sine,1000,2"));
    SignalSetting setting;
    setting.channel = channel.toInt();
    const QString kind = fields[0].trimmed().toLower();
    if (kind == QLatin1String("sine"))
        setting.kind = SignalSetting::Kind::Sine;
    else if (kind == QLatin1String("square"))
        setting.kind = SignalSetting::Kind::Square;
    else if (kind == QLatin1String("triangle"))
        setting.kind = SignalSetting::Kind::Triangle;
    else if (kind == QLatin1String("dc"))
        setting.kind = SignalSetting::Kind::Dc;
    else
        return fail(QStringLiteral("the kind must be sine, square, triangle or dc"));
    const auto hz = parseNumber(fields[1]), vpp = parseNumber(fields[2]);
    // Only the dc kind may have HZ 0, as in "2=dc,0,0,0.5"; DC defaults to 0 V when the fourth
    // field is left out.
    const auto dc = fields.size() == 4 ? parseNumber(fields[3]) : std::optional<double>(0.0);
    if (!hz || !vpp || !dc) return fail(QStringLiteral("HZ, VPP and DC must be numbers"));
    if (*hz < 0 || *vpp < 0) return fail(QStringLiteral("HZ and VPP cannot be negative"));
    if (setting.kind != SignalSetting::Kind::Dc && *hz <= 0)
        return fail(QStringLiteral("a wave needs a frequency above 0"));
    setting.hz = *hz;
    setting.vpp = *vpp;
    setting.dc = *dc;
    return setting;
}

InstrumentModel::InstrumentModel() {
    // Channel 1: a 1 kHz sine of 1.5 V amplitude on 0.5 V; channel 2: a 1 kHz square of +-1 V.
    signal[0] = [](double t) { return 1.5 * std::sin(2 * std::numbers::pi * 1000.0 * t); };
    // Shifted by 0.25 ms, a quarter of the 1 kHz period.
    signal[1] = [](double t) { return squareWave(t + 0.00025, 1000.0); };
    FrontEndState defaults;
    m_settings = buildSettingsRecord(defaults, m_settings);
}

void InstrumentModel::setSignal(const SignalSetting& setting) {
    // Channel 0 sets channel 1 and 3 sets channel 2; the DC part is kept apart so that levelOf can
    // drop it under AC coupling.
    const int ch = std::clamp(setting.channel, 1, 2) - 1;
    const double amplitude = setting.vpp / 2, hz = setting.hz;
    dcVolts[ch] = setting.dc;
    switch (setting.kind) {
    case SignalSetting::Kind::Sine:
        signal[ch] = [=](double t) { return amplitude * std::sin(2 * std::numbers::pi * hz * t); };
        break;
    case SignalSetting::Kind::Square:
        signal[ch] = [=](double t) { return amplitude * squareWave(t, hz); };
        break;
    case SignalSetting::Kind::Triangle:
        // Phases 0, 0.25, 0.5 and 0.75 give −1, 0, +1 and 0 times the amplitude.
        signal[ch] = [=](double t) {
            const double phase = std::fmod(t * hz, 1.0); // rising in the first half
            return amplitude * (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
        };
        break;
    case SignalSetting::Kind::Dc:
        signal[ch] = [](double) { return 0.0; };
        break;
    }
}

double InstrumentModel::sampleRate() const {
    return sampleRateForCode(m_settings[5]);
}

int InstrumentModel::noiseValue() {
    if (!noise) return 0;
    // The state advances only while noise is on; bits 16 and up, taken mod 3, give −1, 0 or +1.
    m_noiseState = m_noiseState * 1664525u + 1013904223u;
    return static_cast<int>((m_noiseState >> 16) % 3) - 1;
}

// Settings 0–1 are gain codes, 2–3 are offset codes, and 32 levels make one division. Example:
// offset code 128, no error, gain code 4 (1 V/div): 1 V reads 160 and −0.5 V reads 112.
int InstrumentModel::sampleFor(int channel, double volts) const {
    int gain = m_settings[channel];
    if (gain < 1 || gain > 6) gain = 0;
    const int dac = 255 - m_settings[2 + channel];
    const double zero = 255 - dac + offsetError[channel][gain];
    return static_cast<int>(std::floor(zero + volts * 32.0 / kVoltsPerDivision[gain] + 0.5));
}

double InstrumentModel::levelOf(int channel, double t) const {
    double volts = 0;
    // Disconnected inputs still read the zero level set by the offset code.
    if (inputsConnected && signal[channel]) {
        volts = signal[channel](t);
        if (!m_settings[9 + channel]) volts += dcVolts[channel]; // AC coupling blocks the DC part
    }
    return sampleFor(channel, volts);
}

std::uint8_t InstrumentModel::sampleAt(int channel, double t) {
    return static_cast<std::uint8_t>(
        std::clamp(static_cast<int>(levelOf(channel, t)) + noiseValue(), 0, 255));
}

// Settings 6, 4 and 8 give the source (1: channel 2), the threshold (255 minus the code) and the
// edge (0: rising). The search starts 256 samples past m_freeRunTime so the frame has room for its
// pretrigger part. It covers at least 1024 samples or 2 ms, whichever is more. It uses levelOf, so
// noise neither moves the trigger nor advances.
bool InstrumentModel::findTrigger(double& triggerTime) const {
    const int source = m_settings[6] == 1 ? 1 : 0;
    const double threshold = 255 - m_settings[4];
    const bool rising = m_settings[8] == 0;
    const double rate = sampleRate();
    const double start = m_freeRunTime + kPretriggerSamples / rate;
    const int span = std::max(kFrameSamples, static_cast<int>(std::ceil(0.002 * rate)));
    auto clipped = [&](double t) { return std::clamp(levelOf(source, t), 0.0, 255.0); };
    double previous = clipped(start);
    for (int k = 1; k <= span; ++k) {
        const double t = start + k / rate;
        const double value = clipped(t);
        // A level resting exactly on the threshold does not trigger.
        if (rising ? (previous < threshold && value >= threshold)
                   : (previous > threshold && value <= threshold)) {
            triggerTime = t;
            return true;
        }
        previous = value;
    }
    return false;
}

void InstrumentModel::applySettings(const Payload& report) {
    // The record is ignored whole unless both gain codes are 1–6; byte 0, the command, is not
    // copied.
    if (report[1] >= 1 && report[1] <= 6 && report[2] >= 1 && report[2] <= 6)
        std::copy_n(report.begin() + 1, m_settings.size(), m_settings.begin());
}

void InstrumentModel::receive(const Payload& report, std::int64_t nowMs) {
    m_received.push_back(report);
    // The report is logged before the generator sees it; the callback lets a generator report
    // apply a settings record.
    if (m_generator.receive(report, [this](const Payload& record) { applySettings(record); })) return;
    switch (report[0]) {
    case cmd::Stop:
        m_state = State::Idle;
        // Drops replies and frame reports not yet sent.
        m_outbox.clear();
        break;
    case cmd::ReadFrame:
        queueFrame(nowMs);
        break;
    case cmd::Arm:
        m_state = State::Armed;
        m_armedAt = nowMs;
        break;
    case cmd::Stream:
        m_state = State::Streaming;
        break;
    case cmd::Settings:
        applySettings(report);
        break;
    case cmd::Firmware: {
        Payload reply{};
        std::copy(firmware.begin(), firmware.end(), reply.begin());
        m_outbox.push_back(reply);
        break;
    }
    case cmd::PowerOff:
        m_poweredOff = true;
        m_state = State::Idle;
        break;
    default:
        break;
    }
}

void InstrumentModel::queueFrame(std::int64_t) {
    // Fault reports go ahead of the frame; stale ones match the completion report that produce
    // sends.
    for (int i = 0; i < staleBeforeFrame; ++i) {
        Payload stale{};
        stale[0] = 100;
        stale[1] = 200;
        m_outbox.push_back(stale);
    }
    for (int i = 0; i < garbageBeforeFrame; ++i) {
        Payload garbage;
        garbage.fill(0x55);
        m_outbox.push_back(garbage);
    }
    const double rate = sampleRate();
    double t0 = m_freeRunTime;
    double trigger = 0;
    // Setting 7 equal to 1 means triggered: when a trigger is found the frame starts 256 samples
    // before it, otherwise at the free-run time. At 25 000 samples/s a trigger at 0.1 s gives t0 =
    // 0.08976 s.
    if (m_settings[7] == 1 && findTrigger(trigger)) t0 = trigger - kPretriggerSamples / rate;
    // 1088 samples per channel: the frame's 1024 and the 64 that follow them.
    std::array<std::uint8_t, 2176> bytes{};
    // Channel 1 fills bytes 0–1087 and channel 2 bytes 1088–2175, which is exactly 34 reports of
    // 64 bytes.
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < 1088; ++k) {
            const std::uint8_t v = sampleAt(ch, t0 + k / rate);
            bytes[ch * 1088 + k] = v;
            if (k < kFrameSamples) m_lastFrame[ch][k] = v;
        }
    }
    for (int r = 0; r < kFrameReports; ++r) {
        Payload report;
        std::copy_n(bytes.begin() + r * 64, 64, report.begin());
        m_outbox.push_back(report);
    }
    // A free-running capture starts wherever the signal happens to be.
    m_freeRunTime = t0 + kFrameSamples / rate + 0.000137;
    m_state = State::Idle;
}

std::optional<Payload> InstrumentModel::produce(std::int64_t nowMs) {
    if (!m_outbox.empty()) {
        Payload report = m_outbox.front();
        m_outbox.pop_front();
        return report;
    }
    Payload report{};
    switch (m_state) {
    case State::Idle:
        return std::nullopt;
    case State::Armed: {
        const double rate = sampleRate();
        // Rounded up: 41 ms at 25 000 samples/s, 1 ms at 2.5 MHz.
        const std::int64_t captureMs =
            captureTimeMs >= 0 ? captureTimeMs
                               : static_cast<std::int64_t>(std::ceil(kFrameSamples * 1000.0 / rate));
        double trigger = 0;
        // In triggered mode a signal that never crosses keeps the model sending status reports.
        // Once the capture completes, the completion report repeats until the state changes, as a
        // frame read does.
        const bool triggered = m_settings[7] != 1 || findTrigger(trigger);
        if (triggered && nowMs - m_armedAt >= captureMs) {
            report[0] = 100;
            report[1] = 200;
        }
        return report; // a status report (first byte 0) while the capture runs
    }
    case State::Streaming:
        return streamReport(nowMs);
    }
    return std::nullopt;
}

std::optional<Payload> InstrumentModel::next(std::int64_t nowMs) {
    // The count drops only for reports produced, so idle time does not use it up; at 0 the model
    // stays silent.
    if (silent || reportsUntilSilence == 0) return std::nullopt;
    auto report = produce(nowMs);
    if (report && reportsUntilSilence > 0) --reportsUntilSilence;
    return report;
}

} // namespace tarvik::sim
