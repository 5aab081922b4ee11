/*
 * Builds the history controls: a raised "History" panel and a hidden slider sharing one row, with
 * the position control beside them resized as one or the other shows. A left click on the panel
 * goes to TraceHistory::HistoryClick; the history's slidersShown signal then swaps the panel for
 * the slider, and "Hide History Bar" swaps them back. The slider and the history follow each other
 * through valueChanged and positionChanged. A twin builds no menu and reuses the leader's menu and
 * actions, so their slots act on the leader.
 */
#include "display/gui/HistoryBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>

namespace tarvik {

// A lone bar: the default widths, and a null leader, so buildMenu makes its own menu.
HistoryBar::HistoryBar(TraceHistory& history, QSlider* positionControl, QWidget* parent)
    : HistoryBar(history, positionControl, nullptr, {kPositionWidth, kNarrowPositionWidth}, parent) {}

// A twin: the leader is passed on by address, so the private constructor copies its menu and
// actions.
HistoryBar::HistoryBar(TraceHistory& history, QSlider* positionControl, HistoryBar& leader, Widths widths,
                       QWidget* parent)
    : HistoryBar(history, positionControl, &leader, widths, parent) {}

HistoryBar::HistoryBar(TraceHistory& history, QSlider* positionControl, HistoryBar* leader, Widths widths,
                       QWidget* parent)
    : QWidget(parent), m_history(history), m_position(positionControl), m_widths(widths) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_panel = new QLabel(QStringLiteral("History"), this);
    m_panel->setObjectName(QStringLiteral("historyPanel"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setCursor(Qt::PointingHandCursor);
    // The panel is a plain label, so clicks on it are caught by eventFilter below.
    m_panel->installEventFilter(this);
    row->addWidget(m_panel, 1);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("historySlider"));
    m_slider->setRange(0, TraceHistory::kLastSlot);
    m_slider->setPageStep(10);
    m_slider->setTickInterval(100);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The slider starts from the history's current state; later changes come through the signals
    // connected below.
    m_slider->setValue(m_history.position());
    m_slider->setEnabled(m_history.sliderEnabled());
    m_slider->setContextMenuPolicy(Qt::CustomContextMenu);
    // Hidden until the history emits slidersShown; until then the panel fills the row.
    m_slider->hide();
    row->addWidget(m_slider, 1);
    // The wide width matches the panel, which is shown first.
    m_position->setFixedWidth(m_widths.wide);

    if (leader) {
        m_menu = leader->m_menu;
        m_save = leader->m_save;
        m_open = leader->m_open;
        // The hint item is shared, so each bar's syncHint sets the same check state on it.
        m_hint = leader->m_hint;
    } else {
        buildMenu();
    }
    connect(m_slider, &QSlider::valueChanged, &m_history, &TraceHistory::ScrollBar1Change);
    connect(m_slider, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (m_slider->isEnabled()) m_menu->popup(m_slider->mapToGlobal(at)); // never a nested loop
    });
    // A slider given the value it already holds emits no valueChanged, so this link and the one
    // above stop after one round.
    connect(&m_history, &TraceHistory::positionChanged, m_slider, &QSlider::setValue);
    connect(&m_history, &TraceHistory::sliderEnabledChanged, m_slider, &QWidget::setEnabled);
    connect(&m_history, &TraceHistory::showHintChanged, this, &HistoryBar::syncHint);
    // Every bar connected to this history shows its own slider on this signal.
    connect(&m_history, &TraceHistory::slidersShown, this, [this] { showSlider(true); });
    // Applies the history's current hint setting before any change arrives.
    syncHint();
}

void HistoryBar::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Clear History"), &m_history, &TraceHistory::ClearHistory1Click);
    // Save and Open start disabled; enabling them is left to the holders of saveAction() and
    // openAction().
    m_save = m_menu->addAction(QStringLiteral("Save History"));
    m_open = m_menu->addAction(QStringLiteral("Open History"));
    m_save->setEnabled(false);
    m_open->setEnabled(false);
    // Bound to this bar, so on a twin that shares this menu it hides the leader's slider.
    m_menu->addAction(QStringLiteral("Hide History Bar"), this, &HistoryBar::HideHistoryBar1Click);
    m_hint = m_menu->addAction(QStringLiteral("Show Hint"), &m_history, &TraceHistory::ShowHint1Click);
    m_hint->setCheckable(true);
}

// Only a left-button release on the panel is consumed; every other event passes on unchanged.
bool HistoryBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        HistoryClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HistoryBar::HistoryClick() {
    m_history.HistoryClick();
    // Focus is given only to an enabled slider, so that the keyboard then moves it.
    if (m_slider->isEnabled()) m_slider->setFocus(Qt::MouseFocusReason);
}

void HistoryBar::HideHistoryBar1Click() {
    showSlider(false);
}

void HistoryBar::showSlider(bool shown) {
    // Panel and slider always take turns in the row, and the position control narrows beside the
    // slider.
    m_panel->setVisible(!shown);
    m_slider->setVisible(shown);
    m_position->setFixedWidth(shown ? m_widths.narrow : m_widths.wide);
}

void HistoryBar::syncHint() {
    const bool on = m_history.showHint();
    m_hint->setChecked(on);
    // With the hint off the tooltip is emptied, which shows no tooltip at all.
    m_slider->setToolTip(on ? QStringLiteral("Right-Click for History Menu") : QString());
}

} // namespace tarvik
