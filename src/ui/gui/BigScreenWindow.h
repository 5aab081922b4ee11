#pragma once
// The big screen (form TForm10): the oscilloscope or spectrum screen a second time, in a
// larger image with a wider graticule and twice the vertical resolution, for reading from
// across the bench. It has the position control under the screen, the status panels of the
// long activities, its own markers, and keys for the most used controls, which act whatever
// control of the window has the focus. "Big Screen" on the main window and Alt+B open and
// close it.

#include "base/Clock.h"
#include "display/ScopeScreens.h"
#include "display/gui/HistoryBar.h"
#include "files/Configuration.h"

#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QHBoxLayout;
class QLabel;
class QSlider;

namespace tarvik {

class ScreenWidget;

class BigScreenWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFocusReturnMs = 500; // `Timer1`: the focus back after "Waveform Parameters"
    // The position control beside the "History" panel, and beside the history slider.
    static constexpr HistoryBar::Widths kPositionWidths{850, 729};

    BigScreenWindow(ScopeController& scope, ScopeScreens& screens, Clock& clock, QWidget* parent = nullptr);
    ~BigScreenWindow() override;

    // "Big Screen" pressed (shown, cleaned and drawn completely) or released (hidden).
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // The "History" panel and the history slider, twins of the main window's `leader`: they act
    // through the same trace history and share its context menu.
    void attachHistory(TraceHistory& history, HistoryBar& leader);
    HistoryBar* historyBar() const { return m_historyBar; }
    // A settings recall or the way back from the recorder: drawn again completely, if open.
    void refresh();
    // The place kept in the configuration, brought onto a visible screen.
    void restorePlace(const WindowGeometry& place);

    // A status panel over the screen ("Calibrating - Please wait...", "AUTOSET - Please
    // wait...", "Loading, please wait..."), shown and hidden with the main window's; the keys
    // act on nothing meanwhile.
    void showBusyPanel(const QString& text, bool shown);
    // While this holds (the recorder is active) the keys act on nothing.
    std::function<bool()> keysLocked;

    ScreenWidget* screenWidget() const { return m_screenWidget; }
    QSlider* positionControl() const { return m_position; }

signals:
    void openChanged(bool open);        // "Big Screen" follows
    void waveformParametersRequested(); // W
    // A right click on the screen: the oscilloscope's text annotation goes to `position`
    // (main-screen coordinates).
    void annotationClicked(QPoint position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void syncPosition();
    bool keyPressed(int key, Qt::KeyboardModifiers modifiers); // true: the key is used up
    void filterKeys(QWidget* widget);                          // its keys and its children's

    ScopeController& m_scope;
    ScopeScreens& m_screens;
    std::unique_ptr<Timer> m_timer1; // gives the window the focus back
    QFrame* m_screenFrame = nullptr;
    ScreenWidget* m_screenWidget = nullptr;
    QSlider* m_position = nullptr;
    QHBoxLayout* m_positionRow = nullptr; // the position control, then the history controls
    HistoryBar* m_historyBar = nullptr;
    QLabel* m_busy = nullptr;
    bool m_open = false;
};

} // namespace tarvik
