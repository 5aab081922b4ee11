#pragma once
// The "Bode Plotter" window (form TBode_plot): the Bode and phase plot with the status line
// under it, the sweep's settings, "V Range" and the buttons beside it, and the menus File,
// Edit, Options, View and Help. The window has no visible entry: the main window's hidden
// "Circuit Analyzer" button and the generator's hidden "Bode Plotter" item open it.

#include "analyzer/AnalyzerController.h"
#include "base/Prompts.h"

#include <QMainWindow>
#include <array>

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tarvik {

class AnalyzerAddTextWindow;
class ChoiceDialog;
class ColorDialog;
class HelpDialog;
class ScopeController;
class TraceColorsDialog;

// The plot image shown 1:1; the mouse works the markers and places the annotation.
class AnalyzerPlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit AnalyzerPlotWidget(AnalyzerController& analyzer, QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void rightClicked(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AnalyzerController& m_analyzer;
};

class CircuitAnalyzerWindow : public QMainWindow {
    Q_OBJECT
public:
    CircuitAnalyzerWindow(AnalyzerController& analyzer, ScopeController& scope, Prompts& prompts,
                          QWidget* parent = nullptr);
    ~CircuitAnalyzerWindow() override;

    // Opening the analyzer: the oscilloscope's acquisition stops, the window shows (restored
    // when minimised), the "Add Text" window is placed at its top-right corner, and the "Bode
    // Plot" help shows unless it was switched off.
    void openAnalyzer();
    AnalyzerAddTextWindow* addTextWindow() const { return m_addText; }
    AnalyzerPlotWidget* plotWidget() const { return m_plot; }

signals:
    void helpShownChanged(); // "Do not show this again" changed `bodeHelp` or `phaseHelp`
    void opened();           // the analyzer came forward: the oscilloscope's "Add Text" hides

protected:
    void closeEvent(QCloseEvent* event) override; // "Stop"

private:
    QWidget* buildPanel();
    void buildMenus();
    void follow(); // the controls follow the controller
    void openData();
    void saveData();
    void openImage();
    void saveImage();
    void chooseStep();
    void chooseWait();
    void phasePlotToggled(bool on);
    void help();

    AnalyzerController& m_analyzer;
    ScopeController& m_scope;
    Prompts& m_prompts;
    AnalyzerPlotWidget* m_plot = nullptr;
    QLabel* m_status = nullptr;
    std::array<QRadioButton*, kStopButtons> m_stop{};
    std::array<QRadioButton*, kStartButtons> m_start{};
    std::array<QRadioButton*, 4> m_vertical{};
    std::array<QRadioButton*, 6> m_ranges{};
    QButtonGroup* m_stopGroup = nullptr;
    QButtonGroup* m_startGroup = nullptr;
    QButtonGroup* m_verticalGroup = nullptr;
    QButtonGroup* m_rangeGroup = nullptr;
    QCheckBox* m_logScale = nullptr;
    QCheckBox* m_logSteps = nullptr;
    QCheckBox* m_octave = nullptr;
    QCheckBox* m_fromDc = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_clearLast = nullptr;
    // Menu items that follow the controller
    QAction* m_autoVoltage = nullptr;
    QAction* m_normalize = nullptr;
    QAction* m_multiple = nullptr;
    QAction* m_averaging = nullptr;
    QAction* m_phasePlot = nullptr;
    QAction* m_audio = nullptr;
    std::array<QAction*, 3> m_markers{}; // f & V, f & dV, f & ph
    QList<QAction*> m_idleOnly;          // unavailable while a sweep runs
    ChoiceDialog* m_stepDialog = nullptr;
    ChoiceDialog* m_waitDialog = nullptr;
    ColorDialog* m_colorDialog = nullptr;
    TraceColorsDialog* m_traceColors = nullptr;
    HelpDialog* m_bodeHelp = nullptr;
    HelpDialog* m_phaseHelp = nullptr;
    AnalyzerAddTextWindow* m_addText = nullptr;
};

} // namespace tarvik
