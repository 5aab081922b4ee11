/*
 * Connects the oscilloscope controller to a Spectrum object. The constructor installs callbacks,
 * so the controller asks for a spectrum of each frame and for averaging restarts. Every change of
 * window, averaging, log axis or zoom is pushed into the Spectrum, and then its zoom, points drawn
 * and density correction are republished to the controller. The controller owns the records and
 * the redraw; this object only reads the records and calls back.
 */
#include "analysis/SpectrumAnalyzer.h"

namespace tarvik {

SpectrumAnalyzer::SpectrumAnalyzer(ScopeController& scope, Prompts& prompts, QObject* parent)
    : QObject(parent), m_scope(scope), m_prompts(prompts) {
    // The callback captures this, so the controller must not call it after this object is gone.
    m_scope.consumers.spectrum = [this](bool averaged) { compute(averaged); };
    m_scope.spectrumRestartHook = [this] { m_spectrum.restart(); };
    // Publishes the initial view so the screen has the Spectrum's starting zoom before any frame
    // arrives.
    publishView();
}

void SpectrumAnalyzer::compute(bool averaged) {
    FrameRecords& r = m_scope.records();
    m_spectrum.FFT(m_scope.spectrumChannel(), r.raw, r.display, averaged);
    publishView();
}

void SpectrumAnalyzer::publishView() {
    m_scope.setSpectrumView(m_spectrum.zoom(), m_spectrum.pointsDrawn(), m_spectrum.densityCorrection());
}

void SpectrumAnalyzer::recomputeAndRedraw() {
    // Outside spectrum mode there is nothing to recompute; the new window takes effect at the next
    // frame.
    if (!m_scope.state().spectrumOn) return;
    compute(true);
    m_scope.redraw();
}

void SpectrumAnalyzer::selectWindow(SpectrumWindow window) {
    m_spectrum.selectWindow(window);
    publishView();
    recomputeAndRedraw();
    emit changed();
}

void SpectrumAnalyzer::setAveraging(SpectrumAveraging averaging) {
    // The prompt is only information: the averaging mode is set whether or not the trigger is on.
    if (averaging == SpectrumAveraging::VectorAverage && !m_scope.state().trigger.on) {
        m_prompts.information(QStringLiteral("Vector Averaging mode:\r\r- Triggering must ne set ON.\r\r- "
                                             "Vector Averaging eliminates random and "
                                             "uncorrelated noise from synchronous signals.\r- The signal of "
                                             "interest must be both periodic and phase "
                                             "synchronous with the trigger."));
    }
    m_spectrum.setAveraging(averaging);
    emit changed();
}

void SpectrumAnalyzer::Log() {
    if (!m_scope.state().spectrumOn) return;
    // When Log returns false, the view, the position range and the screen stay as they were, and
    // nothing is emitted.
    if (!m_spectrum.Log(m_scope.spectrumChannel(), m_scope.records().display)) return;
    publishView();
    m_scope.setSpectrumPositionMaximum(kLogAxisPositionMaximum);
    m_scope.redraw();
    emit changed();
}

void SpectrumAnalyzer::zoomButton(int factor) {
    // Any other factor is ignored, so m_zoomButton always holds 1, 2, 4 or 8.
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8) return;
    m_zoomButton = factor;
    m_spectrum.zoomButton(factor);
    publishView();
    if (m_scope.state().spectrumOn) m_scope.redraw();
    emit changed();
}

} // namespace tarvik
