/*
 * Keeps a ring of kSlots display frames fed by the controller through the callbacks the
 * constructor installs. store writes into the slot at m_write and advances it, wrapping. The
 * slider position counts back from the newest frame, and a moved slider has the controller show
 * that slot's frame. The file routines rotate the ring to oldest first and load it back with the
 * newest frame in the last slot.
 */
#include "display/TraceHistory.h"

#include <algorithm>

namespace tarvik {

TraceHistory::TraceHistory(ScopeController& scope, QObject* parent)
    : QObject(parent), m_scope(scope), m_store(static_cast<std::size_t>(kBytes), 0) {
    m_scope.consumers.history = [this] { store(); };
    m_scope.historyControl.disable = [this](bool captureStart) { disable(captureStart); };
    m_scope.historyControl.enable = [this] { enable(); };
}

std::span<const std::uint8_t> TraceHistory::slot(int index) const {
    index = std::clamp(index, 0, kLastSlot);
    return {m_store.data() + static_cast<std::ptrdiff_t>(index) * kSlotBytes, kSlotBytes};
}

// ---------------------------------------------------------------- the oscilloscope's calls

void TraceHistory::store() {
    if (m_scope.state().spectrumOn) return; // nothing, and storing keeps its state
    // After disable(false) the next call stores nothing and only re-arms storing, so that frame is
    // skipped.
    if (m_storing) {
        const std::vector<std::int32_t>& display = m_scope.records().display;
        std::uint8_t* out = slotData(m_write);
        // The cast keeps the low 8 bits of each display value.
        for (int k = 0; k < kSlotBytes; ++k) out[k] = static_cast<std::uint8_t>(display[k]);
        m_selected = m_write;
        m_write = m_write == kLastSlot ? 0 : m_write + 1;
    }
    m_storing = true;
}

void TraceHistory::disable(bool captureStart) {
    m_storing = captureStart; // entering spectrum mode suspends storing
    if (!m_sliderEnabled) return;
    m_sliderEnabled = false;
    emit sliderEnabledChanged(false);
}

void TraceHistory::enable() {
    if (!m_sliderEnabled) {
        m_sliderEnabled = true;
        emit sliderEnabledChanged(true);
    }
    setSliders(kLastSlot); // the newest frame, which is the one on the screen
}

// m_selecting is off while the signal goes out, so sliders echoing the new position back into
// ScrollBar1Change are ignored.
void TraceHistory::setSliders(int position) {
    m_selecting = false;
    m_position = position;
    emit positionChanged(position);
    m_selecting = true;
}

// ---------------------------------------------------------------- the user's

void TraceHistory::ScrollBar1Change(int position) {
    if (!m_selecting || !m_sliderEnabled) return;
    position = std::clamp(position, 0, kLastSlot);
    // Position kLastSlot is the newest frame: with m_write 5 it gives slot 4, and position 0 gives
    // slot 5, the oldest.
    int slot = m_write + position - kSlots;
    if (slot < 0) slot += kSlots;
    m_selected = slot;
    setSliders(position); // the other windows' sliders
    const std::uint8_t* data = slotData(slot);
    m_scope.showStoredFrame(
        [data](FrameRecords& r) {
            std::copy_n(data, kSlotBytes, r.display.begin());
            std::copy_n(data, std::min<std::size_t>(r.raw.size(), kSlotBytes), r.raw.begin());
        },
        QStringLiteral("Trace: ") + QString::number(position - kLastSlot));
}

void TraceHistory::ClearHistory1Click() {
    m_write = 0;
    m_selected = 0;
    std::fill(m_store.begin(), m_store.end(), std::uint8_t{0});
    setSliders(kLastSlot);
    // With m_write 0, position kLastSlot maps to slot 1000, so the zeroed newest slot is shown.
    ScrollBar1Change(kLastSlot);
}

void TraceHistory::ShowHint1Click() {
    setShowHint(!m_showHint);
}

void TraceHistory::setShowHint(bool on) {
    if (on == m_showHint) return;
    m_showHint = on;
    emit showHintChanged(on);
}

// ---------------------------------------------------------------- the history file

void TraceHistory::recordsOldestFirst(std::vector<std::uint8_t>& out) const {
    // With m_write 3 the output is slots 3 … 1000 followed by slots 0 … 2.
    out.resize(static_cast<std::size_t>(kBytes));
    const auto split = m_store.begin() + static_cast<std::ptrdiff_t>(m_write) * kSlotBytes;
    std::copy(m_store.begin(), split, std::copy(split, m_store.end(), out.begin()));
}

bool TraceHistory::replaceAll(std::span<const std::uint8_t> records) {
    if (records.size() != static_cast<std::size_t>(kBytes)) return false;
    std::copy(records.begin(), records.end(), m_store.begin());
    m_write = 0;
    m_selected = 0;
    setSliders(kLastSlot);
    ScrollBar1Change(kLastSlot); // the last record
    return true;
}

} // namespace tarvik
