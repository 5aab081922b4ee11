#pragma once
// The transient recorder's one action surface. Every user-level action of the recorder window
// is a method here: the time/div steps, the channels' ranges, coupling, switches and
// positions, Run and Single, the scroll bar, the data files and the pager, and entering and
// leaving the recorder. The recorder drives the instrument only through the oscilloscope's
// command set and front end: the settings record, code 9 (stop) and code 12 (streaming).
//
// A recording takes one sample pair per tick of the fast timer, from one report of the
// instrument's stream (payload byte 15 CH2, byte 16 CH1) or from the demo tables, stores it as
// a screen value (255 - sample), streams it to the AutoSave file and draws it live. Run wraps
// the screen every 2001 ticks; Single stops after one screen. Nothing here waits: each tick
// reads with a short time-out, and an instrument that stays silent ends the recording.

#include "base/Clock.h"
#include "base/Prompts.h"
#include "device/FastTimer.h"
#include "recorder/AutoSaveStream.h"
#include "recorder/DataFileIndex.h"
#include "recorder/RecorderState.h"
#include "recorder/RecorderView.h"
#include "recorder/TessalyFile.h"
#include "scope/ScopeController.h"
#include "scope/ScopeRemoteControl.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>

namespace tarvik {

class RecorderController : public QObject {
    Q_OBJECT
public:
    static constexpr int kDiscardReports = 32;               // streamed reports dropped after code 12
    static constexpr int kDiscardTickMs = 2;                 // pace of the discarding
    static constexpr int kReadTimeoutMs = 3;                 // longest wait for a report in a tick
    static constexpr int kMinSilenceMs = 1000;               // a silence this long (or two periods) ends it
    static constexpr std::int64_t kIndexStepBytes = 8 << 20; // data file indexed per step
    static constexpr int kProgressAfterMs = 500;             // indexing longer than this shows progress

    RecorderController(Clock& clock, Prompts& prompts, ScopeController& scope, QObject* parent = nullptr);
    ~RecorderController() override;

    void setView(RecorderView* view) { m_view = view ? view : &m_nullView; }
    const RecorderState& state() const { return m_state; }
    const std::array<std::int32_t, recorder::kStoreEntries>& store() const { return m_store; }
    bool demoMode() const { return m_scope.demoMode(); }
    bool recording() const { return !m_state.stopped; }
    // The zero level of a channel (screen value) for the glyph and the readout; none while
    // the calibration table cannot define one.
    std::optional<int> zeroLevel(int channel) const;
    // Where file dialogs start (the documents folder).
    QString documentsFolder;
    // The date and time the data files carry.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };

    // ---- time base ----
    void selectTimebase(int row); // a time/div button
    void AsetaAika(const QString& label);

    // ---- channels (0 = CH1) ----
    void selectRange(int channel, int rangeIndex);
    void setCoupling(int channel, Coupling coupling);
    void setPosition(int channel, int position);
    void setChannelOn(int channel, bool on);
    void asetus(const QString& label, int channelNumber); // channel number 1, 2, or 0: no label

    // ---- acquisition ----
    void SpeedButtonRunClick(bool down);
    void SpeedButtonSingleClick(bool down);
    // Stops a recording as releasing its button does (closing, leaving); ends an indexing.
    void stopRecording();
    void setScrollOffset(int offset); // the scroll bar under the screen
    void aloitus();
    void lopetus();
    void FastTimer1Timer();
    TFastTimer& fastTimer() { return m_timer; }

    // ---- demo ----
    void tee_demo_taulut();
    void tee_demo();

    // ---- annotation ----
    // Cleans and redraws the screen with it, unless `redraw` is false (then it shows at the
    // next full clear).
    void setAnnotation(const RecorderAnnotation& annotation, bool redraw = true);
    // A right click on the stopped screen: the annotation's place. True when it was taken.
    bool placeAnnotation(QPoint position);

    // ---- files and the viewer ----
    void N1Click();      // "Save &Data..."
    void N2Click();      // "&AutoSave Data..."
    void OpenDataFile(); // "Open Da&ta..."
    void NextPage();     // ">>"
    void PreviousPage(); // "<<"
    bool saveDataEnabled() const { return m_state.stopped && m_state.sampleIndex > 1; }
    // Arms AutoSave to `path` (as N2Click does after its question). With `mustBeNew` an
    // existing file is refused. False, with the reason, when the file cannot be created.
    bool armAutoSave(const QString& path, bool mustBeNew, QString* error = nullptr);
    bool saveData(const QString& path, QString* error = nullptr);
    void openDataFile(const QString& path);
    bool indexing() const { return m_indexing; }
    // Bytes of a data file indexed between two looks at the window.
    std::int64_t indexStepBytes = kIndexStepBytes;
    AutoSaveStream& autosaveStream() { return m_autosave; }
    void cancelIndexing();

    // ---- entering and leaving ----
    // The recorder's side of entering: the oscilloscope stops and saves its time base and
    // trigger mode, the recorder's pressed controls are sent, the demo is built on the first
    // entry in demo mode.
    void enter();
    // Leaving through "Oscilloscope" or (`spectrum`) "Spectrum Analyzer": the recording (if
    // any) stops, the oscilloscope gets its controls back and its mode.
    void leave(bool spectrum);
    bool active() const { return m_active; }
    // While the recorder holds the instrument, the oscilloscope's remote control ignores the
    // commands that would send the oscilloscope's settings or start a capture; the positions
    // (one pair with the recorder's) and showing the window still act.
    void holdRemoteControl(ScopeRemoteControl& service);
    // The next entry re-applies the positions first (after a calibration or a hardware
    // selection).
    void markReapplyPositions() { m_reapplyPositions = true; }

signals:
    void recordingChanged(bool recording);       // Run or Single started or stopped
    void controlsChanged();                      // ranges, coupling, switches, positions, time base
    void statusChanged();                        // status text, caption, viewer buttons, AutoSave
    void indexProgress(bool shown, int percent); // a large data file is being indexed
    void annotationChanged();                    // its text, place or options (a data file too)

private:
    enum class Phase { Idle, Discarding, Sampling };
    void startSampling();
    void discardTick();
    bool LueData();
    void LueDemo();
    void storeSample(int ch1Screen, int ch2Screen);
    void endOnLoss(const QString& reason, bool declare);
    void stampStart();
    void autosaveFailed();
    void writeAutosaveEnd();
    void positionMoved(int channel, int position); // the slider's own steps, before the oscilloscope's
    void positionApplied(int channel);             // and after them
    // files
    bool viewerIdle() const;
    bool pageFile(std::int64_t firstLine, tessaly::PageRule rule, std::vector<QByteArray>& lines,
                  bool& endReached);
    bool parsePage(const std::vector<QByteArray>& lines, std::int64_t firstLine, tessaly::PageRule rule,
                   bool& endReached);
    void withIndex(const QString& path, std::function<void()> then);
    void indexStep();
    void finishOpen();
    void showPage(bool keepDisplayStep);
    void fileError(const QString& text);
    QString fileName(const QString& path) const;

    Clock& m_clock;
    Prompts& m_prompts;
    ScopeController& m_scope;
    CommandSet& m_commands;
    RecorderState m_state;
    std::array<std::int32_t, recorder::kStoreEntries> m_store{};
    RecorderView m_nullView;
    RecorderView* m_view = &m_nullView;
    TFastTimer m_timer;
    Phase m_phase = Phase::Idle;
    int m_discardLeft = 0;
    std::int64_t m_lastReportMs = 0;

    // live drawing
    int m_lastColumn = 0;
    int m_lastX = 0;
    std::array<int, 2> m_lastY{}; // 0 = CH1

    // demo
    bool m_demoBuilt = false;
    DemoTable m_triangle{};
    DemoTable m_harmonics{};
    std::array<std::array<std::uint8_t, kDemoEntries>, 2> m_demoWave{}; // 0 = CH1
    int m_demoPosition = 0; // byte offset into the demo table, always even

    // AutoSave and the viewer
    AutoSaveStream m_autosave;
    DataFileIndex m_index;
    std::unique_ptr<Timer> m_indexTimer;
    bool m_indexing = false;
    bool m_progressShown = false;
    std::function<void()> m_afterIndex;
    std::int64_t m_indexStartMs = 0;
    std::array<std::int32_t, 2 * recorder::kScreenSamples> m_page{}; // a page as parsed, CH1 then CH2
    QString m_pagePath;

    // entering and leaving
    bool m_active = false;
    bool m_entered = false; // entered at least once
    bool m_reapplyPositions = false;
    ScopeController::HandOver m_handOver{};
    bool m_mirroring = false; // a position change is being passed to the oscilloscope
};

} // namespace tarvik
