#pragma once
// The history controls under the oscilloscope screen: the "History" panel beside the
// horizontal position control, and the history slider it opens (0..1000, the newest frame at
// 1000) with its context menu "Clear History", "Save History", "Open History", "Hide History
// Bar" and "Show Hint". The position control narrows while the slider is shown.

#include "display/TraceHistory.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QSlider;

namespace tarvik {

class HistoryBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPositionWidth = 625;       // the position control beside the panel
    static constexpr int kNarrowPositionWidth = 507; // beside the slider
    struct Widths {
        int wide;   // the position control's width beside the panel
        int narrow; // and beside the slider
    };

    HistoryBar(TraceHistory& history, QSlider* positionControl, QWidget* parent = nullptr);
    // The twin under another window's screen: its own panel and slider beside that window's
    // position control, and `leader`'s context menu, whose "Hide History Bar" hides the
    // leader's slider alone.
    HistoryBar(TraceHistory& history, QSlider* positionControl, HistoryBar& leader, Widths widths,
               QWidget* parent = nullptr);

    QLabel* panel() const { return m_panel; }
    QSlider* slider() const { return m_slider; }
    QMenu* menu() const { return m_menu; }
    // "Save History" and "Open History": disabled until the history file is attached.
    QAction* saveAction() const { return m_save; }
    QAction* openAction() const { return m_open; }

    void HistoryClick();         // the panel clicked
    void HideHistoryBar1Click(); // "Hide History Bar"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HistoryBar(TraceHistory& history, QSlider* positionControl, HistoryBar* leader, Widths widths,
               QWidget* parent);
    void buildMenu();
    void showSlider(bool shown);
    void syncHint();

    TraceHistory& m_history;
    QSlider* m_position;
    Widths m_widths;
    QLabel* m_panel;
    QSlider* m_slider;
    QMenu* m_menu; // the leader's, on a twin
    QAction* m_save;
    QAction* m_open;
    QAction* m_hint;
};

} // namespace tarvik
