/*
 * Converts the generator's last committed upload into volts at any signal time. follow rebuilds
 * the cached tables only when the commit count changes. It builds the table in volts and, for an
 * RC circuit, a copy whose harmonics are transformed, divided by the RC response and transformed
 * back. output and behindCircuit call follow, then read the entry for the phase at t.
 */
#include "device/sim/GeneratorOutput.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

namespace tarvik::sim {

std::optional<Circuit> parseCircuit(const QString& text, QString* error) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("wire")) return Circuit{};
    if (t.startsWith(QLatin1String("rc:"))) {
        const std::optional<double> hz = parseNumber(QStringView(t).mid(3));
        if (hz && *hz > 0) return Circuit{Circuit::Kind::RcLowPass, *hz};
    }
    if (error) *error = QStringLiteral("the circuit must be wire or rc:HZ with HZ above 0, as in rc:1000");
    return std::nullopt;
}

void GeneratorOutput::follow(const GeneratorCommit* commit) {
    // A null commit counts as 0, which differs from the initial -1, so even with nothing uploaded
    // the first call records that the output is off.
    const int count = commit ? commit->count : 0;
    if (count == m_count) return;
    m_count = count;
    m_on = commit && commit->on();
    if (!m_on) return;
    m_hertz = commit->hertz();
    const double halfVpp = commit->vpp() / 2;
    for (int n = 0; n < kTableSize; ++n) m_direct[n] = halfVpp * (commit->table[n] - 128) / 121.0;
    if (m_circuit.kind == Circuit::Kind::Wire) {
        m_filtered = m_direct;
        return;
    }
    // Each harmonic k of the table (frequency k·f) through H = 1/(1 + j·k·f/fc).
    using Complex = std::complex<double>;
    static const auto twiddles = [] {
        auto w = std::make_unique<std::array<Complex, kTableSize>>();
        for (int n = 0; n < kTableSize; ++n)
            (*w)[n] = std::polar(1.0, -2 * std::numbers::pi * n / kTableSize);
        return w;
    }();
    constexpr int kHalf = kTableSize / 2;
    std::array<Complex, kHalf + 1> spectrum{};
    // Only harmonics 0 to 256 are needed for a real table. Example: 1000 Hz through a 1000 Hz
    // corner divides harmonic 1 by 1 + j, a gain of about 0.707 and 45° of lag, while harmonic 0
    // passes unchanged.
    for (int k = 0; k <= kHalf; ++k) {
        Complex sum = 0;
        for (int n = 0; n < kTableSize; ++n) sum += m_direct[n] * (*twiddles)[(k * n) % kTableSize];
        spectrum[k] = sum / Complex(1.0, k * m_hertz / m_circuit.cornerHz);
    }
    // The inverse counts the DC and 256th harmonics once and each harmonic between them twice,
    // standing for its conjugate half.
    for (int n = 0; n < kTableSize; ++n) {
        double v =
            spectrum[0].real() + (spectrum[kHalf] * std::conj((*twiddles)[(kHalf * n) % kTableSize])).real();
        for (int k = 1; k < kHalf; ++k)
            v += 2 * (spectrum[k] * std::conj((*twiddles)[(k * n) % kTableSize])).real();
        m_filtered[n] = v / kTableSize;
    }
}

// At 1000 Hz and t = 0.00025 s the phase is 0.25, so the entry is 128; floor keeps the fraction in
// [0, 1) for negative t as well.
int GeneratorOutput::entry(double t) const {
    const double cycles = m_hertz * t;
    const int n = static_cast<int>((cycles - std::floor(cycles)) * kTableSize);
    return std::clamp(n, 0, kTableSize - 1);
}

double GeneratorOutput::output(const GeneratorCommit* commit, double t) {
    follow(commit);
    return m_on ? m_direct[entry(t)] : 0.0;
}

double GeneratorOutput::behindCircuit(const GeneratorCommit* commit, double t) {
    follow(commit);
    return m_on ? m_filtered[entry(t)] : 0.0;
}

void attachGeneratorOutput(InstrumentModel& model, std::optional<Circuit> ch1Circuit, bool ch2IsOutput) {
    // One object serves both channels, so each commit is processed once; the model must outlive
    // the signals, which read it by reference.
    auto output = std::make_shared<GeneratorOutput>(ch1Circuit.value_or(Circuit{}));
    auto commit = [&model]() -> const GeneratorCommit* {
        const auto& c = model.generatorCommit();
        return c ? &*c : nullptr;
    };
    if (ch1Circuit) {
        model.signal[0] = [output, commit](double t) { return output->behindCircuit(commit(), t); };
        model.dcVolts[0] = 0;
    }
    if (ch2IsOutput) {
        model.signal[1] = [output, commit](double t) { return output->output(commit(), t); };
        model.dcVolts[1] = 0;
    }
}

} // namespace tarvik::sim
