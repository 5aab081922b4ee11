/*
 * Shows the oscilloscope's big screen in a window of its own, with a horizontal position slider,
 * an optional history bar and a busy panel. The slider drives the controller and follows
 * timebaseChanged. Key presses on the window and its children are caught by the event filter and
 * passed to Form10KeyDown, unless a busy panel or keysLocked holds them. setOpen pairs showing the
 * window with ScopeScreens::showBig, and after W a one-shot timer gives the window the focus back.
 */
#include "ui/gui/BigScreenWindow.h"

#include "display/gui/ScreenWidget.h"
#include "display/gui/StatusPanel.h"
#include "files/gui/WindowPlace.h"
#include "ui/BigScreenKeys.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tarvik {

BigScreenWindow::BigScreenWindow(ScopeController& scope, ScopeScreens& screens, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window), m_scope(scope), m_screens(screens), m_timer1(clock.createTimer()) {
    setWindowTitle(QStringLiteral("Oscilloscope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_screenFrame = new QFrame(this);
    m_screenFrame->setFrameShape(QFrame::Panel);
    m_screenFrame->setFrameShadow(QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(m_screenFrame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    m_screenWidget = new ScreenWidget(screens.big(), m_screenFrame);
    frameLayout->addWidget(m_screenWidget);
    layout->addWidget(m_screenFrame, 0, Qt::AlignHCenter);

    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("horizontalPosition"));
    m_position->setToolTip(QStringLiteral("Horizontal position"));
    m_position->setRange(0, 127);
    // Starting range and value until the first syncPosition sets the time base's own.
    m_position->setValue(32);
    m_positionRow = new QHBoxLayout;
    m_positionRow->addWidget(m_position, 1);
    layout->addLayout(m_positionRow);
    layout->addStretch(1);
    resize(1009, 637);

    // A move of the slider goes straight to the controller; syncPosition blocks the slider, so its
    // own updates do not come back this way.
    connect(m_position, &QSlider::valueChanged, &m_scope, &ScopeController::setHorizontalPosition);
    connect(&m_scope, &ScopeController::timebaseChanged, this, &BigScreenWindow::syncPosition);
    // "Spectrum Analyzer" while in that mode; back from it, the program's name.
    connect(&m_scope, &ScopeController::modeChanged, this, [this] {
        setWindowTitle(m_scope.state().spectrumOn ? QStringLiteral("Spectrum Analyzer")
                                                  : QStringLiteral("Tarvik"));
    });
    connect(m_screenWidget, &ScreenWidget::rightClicked, this, [this](QPoint click) {
        // The big screen's geometry turns the click into main-screen coordinates before it is
        // passed on.
        emit annotationClicked(m_screens.big().geometry().annotationFromClick(click));
    });
    m_timer1->setSingleShot(true);
    // Once "Waveform Parameters" has opened, the focus comes back here so the keys go on working;
    // a hidden window is left alone.
    m_timer1->onTimeout = [this] {
        if (!isVisible()) return;
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    };

    filterKeys(this);
}

void BigScreenWindow::filterKeys(QWidget* widget) {
    // The keys act whatever control of the window has the focus.
    widget->installEventFilter(this);
    // Only the children that exist now get the filter; the history bar and the busy label get it
    // by their own calls.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void BigScreenWindow::attachHistory(TraceHistory& history, HistoryBar& leader) {
    m_historyBar = new HistoryBar(history, m_position, leader, kPositionWidths, this);
    m_positionRow->addWidget(m_historyBar, 1);
    filterKeys(m_historyBar);
}

BigScreenWindow::~BigScreenWindow() = default;

void BigScreenWindow::setOpen(bool open) {
    // Asking for the state already held does nothing and emits nothing.
    if (open == m_open) return;
    m_open = open;
    if (open) {
        show();
        raise();
        // The window is shown before the big screen is switched on, and the screen is switched off
        // before the window hides.
        m_screens.showBig(true);
    } else {
        m_screens.showBig(false);
        hide();
    }
    emit openChanged(open);
}

void BigScreenWindow::refresh() {
    if (!m_open) return;
    // Switching the big screen off and on again draws it completely.
    m_screens.showBig(false);
    m_screens.showBig(true);
}

void BigScreenWindow::restorePlace(const WindowGeometry& place) {
    restoreWindowPlace(*this, place);
}

void BigScreenWindow::closeEvent(QCloseEvent* event) {
    setOpen(false); // releases "Big Screen"
    event->accept();
}

void BigScreenWindow::syncPosition() {
    const TimebaseState& tb = m_scope.state().timebase;
    const QSignalBlocker block(m_position);
    m_position->setRange(tb.positionRange.minimum, tb.positionRange.maximum);
    m_position->setValue(tb.position);
}

void BigScreenWindow::showBusyPanel(const QString& text, bool shown) {
    // The filter is installed when showStatusPanel returns true, so the panel's key presses are
    // caught as well.
    if (showStatusPanel(m_busy, m_screenFrame, text, shown)) m_busy->installEventFilter(this);
    m_position->setEnabled(!shown);
}

bool BigScreenWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key; false lets the control with the focus have it.
        return keyPressed(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

bool BigScreenWindow::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
    const bool busy = m_busy && m_busy->isVisible();
    // While busy or locked, the table's keys are swallowed and do nothing, and any other key still
    // reaches the control with the focus.
    if (busy || (keysLocked && keysLocked())) return isBigScreenKey(key, modifiers);
    switch (Form10KeyDown(m_scope, key, modifiers)) {
    case KeyResult::NotOurs:
        return false;
    case KeyResult::Handled:
        return true;
    case KeyResult::WaveformParameters:
        emit waveformParametersRequested();
        m_timer1->start(kFocusReturnMs);
        return true;
    }
    return true;
}

} // namespace tarvik
