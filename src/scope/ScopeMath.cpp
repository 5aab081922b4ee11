// The math views: the "Math" menu's selection and the view button that shows it.

#include "scope/ScopeController.h"

namespace tarvik {

void ScopeController::selectMathView(MathView view) {
    if (view == MathView::None || m_state.spectrumOn) return; // the items are off in spectrum mode
    const bool on = m_state.mathSelection != view;
    // The math trace has no persistence: the sum, difference and product give "Persist" up; the
    // quotient and XY give up the modes that keep hit counts.
    const bool keepsCounts = m_state.persistence.mode == 2 || m_state.persistence.mode == 3;
    const bool dropsPersistence = computedView(view) || view == MathView::XY;
    if (on && (view == MathView::Sum || view == MathView::Difference || view == MathView::Product ||
               (dropsPersistence && keepsCounts)))
        releasePersist();
    if (on && dropsPersistence)
        setPersistenceControlsEnabled(!keepsCounts, false);
    else
        setPersistenceControlsEnabled(true, true); // switched off, or "Invert CH2"
    m_state.mathSelection = on ? view : MathView::None;
    m_state.mathButtonDown = on;
    applyMathView();
}

void ScopeController::setMathButton(bool down) {
    if (m_state.spectrumOn) down = false;
    if (down == m_state.mathButtonDown) return;
    m_state.mathButtonDown = down;
    applyMathView();
}

void ScopeController::applyMathView() {
    m_view->poisto();
    m_state.mathView = m_state.mathSelection != MathView::None && m_state.mathButtonDown;
    m_state.invertCh2 = m_state.shownView() == MathView::InvertCh2;
    const MathView shown = m_state.shownView();
    // A computed trace walks the record point by point: not at the interpolated steps.
    if (computedView(shown) && m_state.timebase.interpolationMode != 0)
        selectTimebase(QStringLiteral("0.5us"));
    if (shown == MathView::XY) m_view->scopeMarkersOff(); // no time or level markers on the XY plot
    updatePositionValue(1);                               // channel 2's zero mirrors with it
    m_view->setCleanPending();
    m_view->putsataanko();
    m_view->piirrot();
    m_view->updateMarkers(); // the voltage readout omits absolute values while math is shown
    emit mathChanged();
    emit channelChanged(1);
    emit triggerChanged(); // the level display and the status colour follow an inverted channel 2
}

} // namespace tarvik
