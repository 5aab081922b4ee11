#include "device/sim/GeneratorModel.h"

#include "device/CommandSet.h"

#include <algorithm>
#include <utility>

namespace tarvik::sim {

namespace {

bool isFrequencyReport(const Payload& r) {
    return r[0] == cmd::Settings && r[1] == 2 && r[2] == 19;
}

bool isParameterShape(const Payload& r) {
    return r[0] == cmd::Settings && r[1] == 5 && r[2] == 4;
}

} // namespace

double GeneratorCommit::hertz() const {
    std::uint64_t word = 0;
    for (int i = 5; i >= 0; --i) word = word << 8 | frequency[8 + i];
    return static_cast<double>(word) * 25000000.0 / 17592186044416.0;
}

double GeneratorCommit::vpp() const {
    return (parameters[0] + 4.2) / 32.4; // the inverse of round(32·A − ((8 − A)·0.4 + 1))
}

bool GeneratorModel::receive(const Payload& report, const std::function<void(const Payload&)>& settings) {
    const bool afterTable = m_afterTable;
    m_afterTable = false;
    if (m_dataLeft > 0) { // raw waveform bytes, whatever they look like
        const int index = 8 - m_dataLeft;
        std::copy_n(report.begin(), 64, m_current.table.begin() + 64 * index);
        m_afterTable = --m_dataLeft == 0;
        return true;
    }
    switch (report[0]) {
    case cmd::GeneratorLoad:
        m_dataLeft = 8;
        m_current.tableSent = true;
        m_current.tableFirst = !m_parametersSeen; // a report held back may still change this
        return true;
    case cmd::GeneratorUpdate:
        pendingIsParameters();
        commit();
        return true;
    case cmd::Settings:
        if (isFrequencyReport(report)) {
            pendingIsParameters();
            std::copy_n(report.begin() + 3, m_current.frequency.size(), m_current.frequency.begin());
            return true;
        }
        if (isParameterShape(report) && (report[6] == 0 || afterTable)) {
            // After the table: a table-first upload, so a report held back before the table
            // was a settings record.
            releasePending(settings);
            takeParameters(report);
            return true;
        }
        if (isParameterShape(report)) { // D = 8: wait for what follows
            releasePending(settings);
            m_pending = report;
            return true;
        }
        break;
    default:
        break;
    }
    releasePending(settings);
    return false;
}

void GeneratorModel::takeParameters(const Payload& report) {
    std::copy_n(report.begin() + 3, 4, m_current.parameters.begin());
    m_parametersSeen = true;
}

void GeneratorModel::pendingIsParameters() {
    if (!m_pending) return;
    takeParameters(*std::exchange(m_pending, std::nullopt));
    m_current.tableFirst = false; // it came before the table, if there was one
}

void GeneratorModel::releasePending(const std::function<void(const Payload&)>& settings) {
    if (!m_pending) return;
    const Payload record = *std::exchange(m_pending, std::nullopt);
    if (settings) settings(record);
}

void GeneratorModel::commit() {
    m_current.count = ++m_count;
    m_last = m_current;
    if (onCommit) onCommit(m_current);
    // The next upload starts afresh; the instrument keeps its table and frequency.
    m_current.tableFirst = false;
    m_current.tableSent = false;
    m_parametersSeen = false;
}

} // namespace tarvik::sim
