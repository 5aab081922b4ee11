#pragma once
// The trace history: the last 1001 frames shown, one slot per frame, and the history slider
// that brings one of them back onto the screen. The store is one block allocated at
// start-up, one frame after another (each slot holds the 8193 display-record points as
// bytes), so storing and fetching a frame are straight copies. The slider itself is a
// widget; its position, whether it can be used and its hint live here, and every slider
// (the main window's, the big screen's) follows the signals.

#include "scope/ScopeController.h"

#include <QObject>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvik {

class TraceHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kLastSlot = 1000;             // the slider's maximum
    static constexpr int kSlots = kLastSlot + 1;       // frames kept
    static constexpr int kSlotBytes = kRecordPoints;   // the 8193 points of a display record
    static constexpr int kBytes = kSlots * kSlotBytes; // the whole store

    // Attaches itself to the oscilloscope: every decoded or demo frame is stored, and the
    // slider is disabled while captures run and in spectrum mode.
    explicit TraceHistory(ScopeController& scope, QObject* parent = nullptr);

    // ---- the oscilloscope's calls ----
    void store(); // the display record of the frame just made
    void disable(bool captureStart);
    void enable();

    // ---- the user's ----
    void ScrollBar1Change(int position);         // the slider moved: show that frame
    void ClearHistory1Click();                   // "Clear History"
    void ShowHint1Click();                       // "Show Hint"
    void HistoryClick() { emit slidersShown(); } // a "History" panel: every window shows its slider
    void setShowHint(bool on);                   // the stored "ShowHistoryHint"

    int position() const { return m_position; }
    bool sliderEnabled() const { return m_sliderEnabled; }
    bool showHint() const { return m_showHint; }
    int writePosition() const { return m_write; }
    int selectedSlot() const { return m_selected; }
    bool storingEnabled() const { return m_storing; }
    std::span<const std::uint8_t> slot(int index) const;

    // ---- the history file ----
    // The 1001 frames oldest first (from the write position on, wrapping), kBytes in all.
    void recordsOldestFirst(std::vector<std::uint8_t>& out) const;
    // Replaces the whole store by kBytes of frames, oldest first, and shows the newest; false
    // (and nothing changed) when `records` is not exactly that long.
    bool replaceAll(std::span<const std::uint8_t> records);

signals:
    void positionChanged(int position); // every slider shows this position
    void sliderEnabledChanged(bool enabled);
    void showHintChanged(bool shown);
    void slidersShown();

private:
    void setSliders(int position); // moved by the program: no frame is selected
    std::uint8_t* slotData(int index) {
        return m_store.data() + static_cast<std::ptrdiff_t>(index) * kSlotBytes;
    }

    ScopeController& m_scope;
    std::vector<std::uint8_t> m_store; // kSlots frames of kSlotBytes, allocated once
    int m_write = 0;                   // the slot the next frame goes to: the oldest
    int m_selected = 0;                // the slot last written or shown
    bool m_storing = true;             // cleared on entering spectrum mode
    bool m_selecting = true;           // cleared while the program moves the sliders
    int m_position = kLastSlot;
    bool m_sliderEnabled = true;
    bool m_showHint = true;
};

} // namespace tarvik
