#pragma once
// The main oscilloscope window (form TForm1): the screen on the left, the front panel on the right, the
// status label under the screen, the mode buttons and the File, Options and Help menus.

#include "files/Configuration.h"

#include <QMainWindow>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace tarvik {

class AboutDialog;
class ScreenColorsDialog;
class Skins;
class AppController;
class BigScreenWindow;
class Autoset;
class FrontPanel;
class QtPrompts;
class ScopeController;
class ScopeScreen;
class Calibrator;
class PrintPreview;
class SpectrumAnalyzer;
class FrontPanel;
class HistoryBar;
class ScopeFiles;
class PersistenceControls;
class TraceHistory;
class GeneratorController;
class AnalyzerController;
class CircuitAnalyzerWindow;
class Clock;
class WaveEditorWindow;
class WaveLibraryFiles;
class ScreenWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppController& controller, ScopeController& scope, ScopeScreen& screen, QtPrompts& prompts,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    ScreenWidget* screenWidget() const { return m_screenWidget; }
    QMenu* fileMenu() const { return m_fileMenu; }
    // Remote command 14: restore and show the window (true) or hide it (false).
    void showOscilloscope(bool visible);
    // "Calibrate", "Calibrate && Exit" and the progress panel on the screen.
    void attachCalibrator(Calibrator& calibrator);
    // "FFT Window" and "FFT Options".
    void attachSpectrumAnalyzer(SpectrumAnalyzer& analyzer);
    // "Print..." and "Print Setup..." in the File menu, before "Exit".
    void attachPrintPreview(PrintPreview& preview);
    // The "Math" menu with the view button, and the "Autoset" buttons with their panel.
    void attachAnalysis(Autoset& autoset);
    // "Persist", the persistence items and "Persistence Options".
    void attachPersistence();
    // The "History" panel and the history slider under the screen.
    void attachHistory(TraceHistory& history);
    // The data, spectrum, image and export items of the File menu, the "Edit" menu and the
    // history bar's "Save History" and "Open History" (after attachHistory).
    void attachFiles(ScopeFiles& files);
    PersistenceControls* persistenceControls() const { return m_persistence; }
    HistoryBar* historyBar() const { return m_historyBar; }
    // The generator's panel, "More Waveforms", its engine window, menus and tool windows
    // ("Fine Tune", "Wave Editor", "Wave Sequence"), all present but not shown, and the hidden
    // "Function Generator" mode button.
    void attachGenerator(GeneratorController& generator, Clock& clock, WaveLibraryFiles& library);
    // The "Bode Plotter" window, opened by the hidden "Circuit Analyzer" mode button and the
    // generator's hidden "Bode Plotter" item.
    CircuitAnalyzerWindow* attachCircuitAnalyzer(AnalyzerController& analyzer);
    // "Big Screen" beside the mode buttons, and Alt+B from every window of the program; the big
    // screen shows the status panels with this window.
    void attachBigScreen(BigScreenWindow& big);
    // "Colors..." in the Options menu, and the skin menu.
    void attachLooks(ScreenColorsDialog& colors, Skins& skins);

signals:
    void waveformParametersClicked(); // View "Waveform Parameters...": show or hide that window
    void busyPanelChanged(const QString& text, bool shown); // a status panel over the screen
    void closed();                                          // the window closed: the program ends

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildModeButtons();
    void buildMenus();
    void restoreGeometry(const WindowGeometry& geometry);
    void syncHorizontalPosition();
    void updateCaption();    // "Tarvik" or "Spectrum Analyzer", " - " and a loaded data file's name
    void syncStatusColour(); // the trigger source's colour while the trigger is on
    // A panel over the screen while a long activity runs; the window takes no input meanwhile.
    void showBusyPanel(const QString& text, bool shown);

    AppController& m_controller;
    ScopeController& m_scope;
    ScopeScreen& m_screen;
    QtPrompts& m_prompts;
    QLabel* m_status = nullptr;
    QSlider* m_horizontal = nullptr;        // horizontal position control under the screen
    QPushButton* m_interpolation = nullptr; // "S/L": sine or linear interpolation
    QButtonGroup* m_modes = nullptr;
    AboutDialog* m_about = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_averageMenu = nullptr;
    FrontPanel* m_frontPanel = nullptr;
    QMenu* m_viewMenu = nullptr;
    QHBoxLayout* m_horizontalRow = nullptr; // the position control, the history controls, "S/L"
    PersistenceControls* m_persistence = nullptr;
    HistoryBar* m_historyBar = nullptr;
    WaveEditorWindow* m_waveEditor = nullptr; // asked before the program closes
    QMenu* m_helpMenu = nullptr;
    QVBoxLayout* m_rightColumn = nullptr;
    QWidget* m_screenFrame = nullptr;
    ScreenWidget* m_screenWidget = nullptr;
    QLabel* m_progress = nullptr; // "Calibrating - Please wait...", "AUTOSET - Please wait..."
};

} // namespace tarvik
