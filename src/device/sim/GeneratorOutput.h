#pragma once
// The virtual instrument's generator output and a circuit under test. The output plays the
// last upload that code 6 committed: v(t) = (Vpp/2)·(w[φ] − 128)/121, w being the 512-byte
// table, φ its entry at the tuning word's frequency, Vpp = (A + 4.2)/32.4 from the amplitude
// code, and 0 V while the output is off. A table of one value (DC) gives a constant.
//
// The circuit sits between the output and channel 1: a wire, or an RC low-pass with corner
// frequency fc, whose steady-state response to every harmonic of the table is computed once
// per upload (a 512-point transform).

#include "device/sim/InstrumentModel.h"

#include <QString>
#include <array>
#include <optional>

namespace tarvik::sim {

struct Circuit {
    enum class Kind { Wire, RcLowPass };
    Kind kind = Kind::Wire;
    double cornerHz = 0; // the RC low-pass's corner frequency
};
// Reads "wire" or "rc:HZ" ("rc:1000"); none, and the reason in `error`, for anything else.
std::optional<Circuit> parseCircuit(const QString& text, QString* error);

class GeneratorOutput {
public:
    static constexpr int kTableSize = 512;

    explicit GeneratorOutput(Circuit circuit = {}) : m_circuit(circuit) {}

    // Volts at signal time t seconds for the upload `commit` (none: nothing uploaded yet), at
    // the output itself or behind the circuit.
    double output(const GeneratorCommit* commit, double t);
    double behindCircuit(const GeneratorCommit* commit, double t);

private:
    void follow(const GeneratorCommit* commit); // recomputes the tables after a new upload
    int entry(double t) const;

    Circuit m_circuit;
    int m_count = -1; // the commit the tables were computed for
    bool m_on = false;
    double m_hertz = 0;
    std::array<double, kTableSize> m_direct{};   // volts at each table entry
    std::array<double, kTableSize> m_filtered{}; // the same behind the circuit
};

// Connects the output to the model: channel 2 plays it when `ch2IsOutput`, and channel 1
// plays it through `ch1Circuit` when one is given. The driven channels get no DC part.
void attachGeneratorOutput(InstrumentModel& model, std::optional<Circuit> ch1Circuit, bool ch2IsOutput);

} // namespace tarvik::sim
