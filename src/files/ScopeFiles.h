#pragma once
// The oscilloscope's files and clipboard: "Save DSO Data...", "Open DSO Data...", "Save FFT
// Data...", the hidden "Export Waveform 1" and "Export Waveform 2", "Save Image...", "Open
// Image...", "Copy" and "Paste", and the history bar's "Save History" and "Open History".
// Every file name is asked through Prompts, every file is written through the checked atomic
// write, and a file that cannot be used is reported in the "File Error" window and changes
// nothing.
//
// Opening a data file replays its frame as a Single capture that never reaches the instrument
// or the demo source, once on the oscilloscope screen and once through the spectrum analyzer,
// so the frame is drawn, measured and available to both modes as a captured one would be.
// The replay is a short state machine on the acquisition's own ticks.

#include "analysis/Spectrum.h"
#include "base/Prompts.h"
#include "display/ScopeScreen.h"
#include "display/TraceHistory.h"
#include "files/ScopeDataFile.h"
#include "scope/ScopeController.h"

#include <QObject>

namespace tarvik {

class ScopeFiles : public QObject {
    Q_OBJECT
public:
    ScopeFiles(ScopeController& scope, ScopeScreen& screen, TraceHistory& history, const Spectrum& spectrum,
               Prompts& prompts, QObject* parent = nullptr);

    QString documentsFolder; // where every file question starts

    // ---- what the menus enable, decided each time one opens ----
    bool saveDsoDataEnabled() const; // outside spectrum mode, once a frame was acquired or loaded
    bool saveFftDataEnabled() const; // in spectrum mode
    static bool pasteEnabled();      // the clipboard holds a picture

    // ---- the user's ----
    void saveDsoData();               // "Save DSO Data..."
    void openDsoData();               // "Open DSO Data..."
    void saveFftData();               // "Save FFT Data..."
    void exportWaveform(int channel); // "Export Waveform 1" (channel 0), "Export Waveform 2"
    void saveImage();                 // "Save Image..."
    void openImage();                 // "Open Image..."
    void copyImage();                 // "Copy"
    void pasteImage();                // "Paste"
    void SaveHistory1Click();         // "Save History"
    void OpenHistory1Click();         // "Open History"

    // A data file's frame is being replayed.
    bool loading() const { return m_stage != Stage::Idle; }
    // The frame on the screen as the data file holds it.
    ScopeDataFrame shownFrame() const;

signals:
    void loaded(bool complete); // the replay ended: shown in full, or abandoned by a capture

private:
    enum class Stage { Idle, Oscilloscope, Spectrum };
    QString askSave(const QString& caption, const QString& filter, const QString& suffix);
    QString askOpen(const QString& caption, const QString& filter, const QString& suffix);
    void write(const QString& path, QByteArrayView bytes); // reports a failure
    void load(const ScopeDataFrame& frame, const QString& fileName);
    void replayed(bool frame); // a replayed Single ended
    void finishLoading(bool complete);

    ScopeController& m_scope;
    ScopeScreen& m_screen;
    TraceHistory& m_history;
    const Spectrum& m_spectrum;
    Prompts& m_prompts;
    Stage m_stage = Stage::Idle;
    bool m_mathWasDown = false; // "Ch1 + Ch2" was down when the load began
};

} // namespace tarvik
