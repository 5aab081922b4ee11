// The instrument model's streaming mode.

#include "device/sim/InstrumentModel.h"

#include <cmath>

namespace tarvik::sim {

Payload InstrumentModel::streamReport(std::int64_t nowMs) {
    Payload report{};
    if (streamPattern == StreamPattern::Counter) {
        const std::uint16_t number = streamCounter++;
        for (int i = 0; i < 32; ++i) {
            report[2 * i] = static_cast<std::uint8_t>(number & 0xFF);
            report[2 * i + 1] = static_cast<std::uint8_t>(number >> 8);
        }
        return report;
    }
    // The samples of the moment the report goes out, so that slow signals keep their time.
    const double rate = sampleRate(), t0 = nowMs / 1000.0;
    for (int i = 0; i < 32; ++i) {
        report[2 * i] = sampleAt(0, t0 + i / rate);
        report[2 * i + 1] = sampleAt(1, t0 + i / rate);
    }
    return report;
}

} // namespace tarvik::sim
