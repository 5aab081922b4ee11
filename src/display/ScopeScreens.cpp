/*
 * Passes each drawing step the controller asks for on to the main screen and then, only while it
 * is shown, to the big one; clearPersistence alone reaches both screens regardless. The big screen
 * starts hidden and is set to follow the main one.
 */
#include "display/ScopeScreens.h"

namespace tarvik {

ScopeScreens::ScopeScreens(ScopeScreen& main, ScopeScreen& big) : m_main(main), m_big(big) {
    m_big.setShown(false);
    m_big.follow(m_main);
}

template <class Step> void ScopeScreens::each(Step&& step) {
    step(m_main);
    if (m_big.shown()) step(m_big);
}

// Does nothing when the big screen is already in the asked state.
void ScopeScreens::showBig(bool shown) {
    if (shown == m_big.shown()) return;
    m_big.setShown(shown);
}

void ScopeScreens::setCleanPending() {
    each([](ScopeScreen& s) { s.setCleanPending(); });
}
void ScopeScreens::putsataanko() {
    each([](ScopeScreen& s) { s.putsataanko(); });
}
void ScopeScreens::poisto() {
    each([](ScopeScreen& s) { s.poisto(); });
}
void ScopeScreens::piirrot() {
    each([](ScopeScreen& s) { s.piirrot(); });
}
void ScopeScreens::redrawTraces() {
    each([](ScopeScreen& s) { s.redrawTraces(); });
}
void ScopeScreens::updateLabels() {
    each([](ScopeScreen& s) { s.updateLabels(); });
}
void ScopeScreens::updateZeroMarker(int channel) {
    each([channel](ScopeScreen& s) { s.updateZeroMarker(channel); });
}
void ScopeScreens::updateTriggerMarkers() {
    each([](ScopeScreen& s) { s.updateTriggerMarkers(); });
}
void ScopeScreens::updateMarkers() {
    each([](ScopeScreen& s) { s.updateMarkers(); });
}
// Called on both screens directly rather than through each, so the hidden big screen is cleared
// too.
void ScopeScreens::clearPersistence() {
    m_main.clearPersistence();
    m_big.clearPersistence();
}
void ScopeScreens::startPersistence() {
    each([](ScopeScreen& s) { s.startPersistence(); });
}
void ScopeScreens::scopeMarkersOff() {
    each([](ScopeScreen& s) { s.scopeMarkersOff(); });
}

} // namespace tarvik
