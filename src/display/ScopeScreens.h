#pragma once
// The oscilloscope's screens as the controller sees them: the main screen always, the big
// screen while it is shown. Every drawing step the controller asks for runs on the main screen
// and then on the big one; the big screen takes its options from the main screen.

#include "display/ScopeScreen.h"

namespace tarvik {

class ScopeScreens : public ScopeView {
public:
    ScopeScreens(ScopeScreen& main, ScopeScreen& big);

    ScopeScreen& main() { return m_main; }
    ScopeScreen& big() { return m_big; }
    bool bigShown() const { return m_big.shown(); }
    // Shown: the big screen is cleaned and drawn completely, then follows every step.
    void showBig(bool shown);

    // ---- ScopeView ----
    void setCleanPending() override;
    void putsataanko() override;
    void poisto() override;
    void piirrot() override;
    void redrawTraces() override;
    void updateLabels() override;
    void updateZeroMarker(int channel) override;
    void updateTriggerMarkers() override;
    void updateMarkers() override;
    void clearPersistence() override; // both screens, shown or not
    void startPersistence() override;
    void scopeMarkersOff() override;

private:
    template <class Step> void each(Step&& step);

    ScopeScreen& m_main;
    ScopeScreen& m_big;
};

} // namespace tarvik
