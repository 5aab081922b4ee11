#pragma once
// The whole program as one object: the instrument link, the oscilloscope and its screen, the
// analyses, the configuration, the start-up controller and the windows, created in the order
// the program needs them.

#include "analysis/Autoset.h"
#include "analysis/SpectrumAnalyzer.h"
#include "analysis/WaveformParameters.h"
#include "analyzer/AnalyzerController.h"
#include "app/AppController.h"
#include "app/CommandLine.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtPrompts.h"
#include "base/Clock.h"
#include "device/SharedMemory.h"
#include "display/ScopeScreen.h"
#include "display/ScopeScreens.h"
#include "display/ScreenColors.h"
#include "display/TraceHistory.h"
#include "files/Configuration.h"
#include "generator/GeneratorController.h"
#include "generator/GeneratorRemoteControl.h"
#include "generator/WaveLibraryFiles.h"
#include "recorder/RecorderController.h"
#include "recorder/RecorderScreen.h"
#include "scope/Calibrator.h"
#include "scope/Demo.h"
#include "scope/ScopeController.h"
#include "scope/gui/RemoteControlWindow.h"

#include <memory>

namespace tarvik {

class AddTextWindow;
class BigScreenWindow;
class RecorderMode;
class RecorderWindow;
class SettingsFiles;

class Program {
public:
    // `blocks`: the remote-control blocks made at start-up; none, no remote control.
    Program(const CommandLineOptions& options, const QString& configurationPath,
            SharedBlocks* blocks = nullptr);
    ~Program();

    void start(); // shows the main window and starts the start-up timer

    MainWindow& window() { return *m_window; }
    ScopeController& scope() { return m_scope; }
    AppController& controller() { return m_controller; }
    Configuration& configuration() { return m_configuration; }
    DeviceLink& link() { return m_link; }
    ScopeScreen& screen() { return m_screen; }
    ScopeScreen& bigScreen() { return m_bigScreen; }
    BigScreenWindow& bigScreenWindow() { return *m_bigWindow; }
    SpectrumAnalyzer& analyzer() { return m_analyzer; }
    Autoset& autoset() { return m_autoset; }
    TraceHistory& history() { return m_history; }
    GeneratorController& generator() { return m_generator; }
    AnalyzerController& circuitAnalyzer() { return *m_circuitAnalyzer; }
    RecorderController& recorder() { return m_recorder; }
    RecorderScreen& recorderScreen() { return m_recorderScreen; }
    ScreenColors& colors() { return m_colors; }
    RecorderWindow& recorderWindow() { return *m_recorderWindow; }
    RecorderMode& recorderMode() { return *m_recorderMode; }
    SettingsFiles& settingsFiles() { return *m_settingsFiles; }
    // What the program ends with besides the event loop's code (1: --record could not start).
    int exitCode() const { return m_exitCode; }

private:
    void measure(bool parameters); // the measurements of a frame
    void updateReadouts();         // the RMS and dBm readouts of the screen
    void attachCircuitAnalyzer();  // the "Bode Plotter", its window and its configuration keys
    void attachRecorder(QWidget* parametersWindow);
    void startRecording(); // --record FILE
    // The "Color" dialog, the skins, the recorder's "Add Text", the "Warnings" window.
    void attachAuxiliaryWindows(AddTextWindow& scopeText);

    QtClock m_clock;
    QtPrompts m_prompts;
    DeviceLink m_link;
    CommandSet m_commands;
    ScopeController m_scope;
    DemoSignals m_demo; // the signals of demo mode
    ScopeScreen m_screen;
    ScopeScreen m_bigScreen; // the big screen's image, drawn while its window is open
    ScopeScreens m_screens;  // what the oscilloscope draws on: both screens
    TraceHistory m_history;  // the last 1001 frames shown
    Calibrator m_calibrator;
    SpectrumAnalyzer m_analyzer;
    Autoset m_autoset;
    WaveformParameters m_parameters; // outlives its window, which the main window owns
    Configuration m_configuration;
    RecorderController m_recorder;
    RecorderScreen m_recorderScreen;
    ScreenColors m_colors; // the colours of all the screens
    AppController m_controller;
    GeneratorController m_generator;                           // the engine of the generator window
    WaveLibraryFiles m_waveLibrary;                            // its library waveforms
    std::unique_ptr<GeneratorRemoteControl> m_generatorRemote; // "FerrowData", polled from creation
    std::unique_ptr<AnalyzerController> m_circuitAnalyzer;     // the "Bode Plotter"; outlives its window
    std::unique_ptr<MainWindow> m_window;
    BigScreenWindow* m_bigWindow = nullptr; // owned by the main window
    std::unique_ptr<RecorderWindow> m_recorderWindow;
    RecorderMode* m_recorderMode = nullptr;   // owned by the main window
    SettingsFiles* m_settingsFiles = nullptr; // owned by the main window
    QString m_recordFile;
    QString m_recordTimeDiv;
    int m_exitCode = 0;
    std::unique_ptr<RemoteControlWindow> m_ioWindow; // the hidden I/O window of the remote control
};

} // namespace tarvik
