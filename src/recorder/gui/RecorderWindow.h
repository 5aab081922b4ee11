#pragma once
// The transient recorder's window (form TForm1_rec): the recorder screen with its scroll bar,
// the pager buttons "<<" and ">>" and the status panel on the left, the mode buttons and the
// recorder's front panel on the right, and the File, Edit, View and Help menus. It takes the
// main window's place while the recorder is active.

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;

namespace tarvik {

class PrintPreview;
class Prompts;
class RecorderController;
class RecorderPanel;
class RecorderScreen;
class RecorderScreenWidget;

class RecorderWindow : public QMainWindow {
    Q_OBJECT
public:
    RecorderWindow(RecorderController& controller, RecorderScreen& screen, Prompts& prompts,
                   QWidget* parent = nullptr);
    ~RecorderWindow() override;

    RecorderScreenWidget* screenWidget() const { return m_screenWidget; }
    RecorderPanel* panel() const { return m_panel; }
    QMenu* fileMenu() const { return m_fileMenu; }
    PrintPreview* printPreview() const { return m_print; } // "&Print...", "P&rint Setup..."
    // Items and controls a recording disables (and `lopetus` enables again).
    void lockWhileRecording(QObject* item);
    // Closing as part of a mode switch only hides the window; any other close ends the program.
    void closeForModeSwitch();

signals:
    void leaveRequested(bool spectrum); // "Oscilloscope" (false) or "Spectrum Analyzer" (true)
    void aboutRequested();              // "&About..."
    void colorsRequested();             // "&Colors...": the colour dialog
    void programCloseRequested();       // the window was closed: the program ends

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildModeButtons();
    void buildMenus();
    void syncRecording(bool recording);
    void syncStatus();
    void copyImage();
    void pasteImage();
    void saveImage();
    void openImage();

    RecorderController& m_controller;
    RecorderScreen& m_screen;
    Prompts& m_prompts;
    RecorderScreenWidget* m_screenWidget = nullptr;
    RecorderPanel* m_panel = nullptr;
    QScrollBar* m_scroll = nullptr;
    QPushButton* m_previous = nullptr; // "<<"
    QPushButton* m_next = nullptr;     // ">>"
    QLabel* m_status = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_saveData = nullptr;
    QAction* m_paste = nullptr;
    PrintPreview* m_print = nullptr;
    QList<QPointer<QObject>> m_locked;
    bool m_modeSwitch = false;
};

} // namespace tarvik
