// The front panel follows the controller: a time/div step chosen from outside the panel
// (keys, remote control) shows on its button before the equivalent-time notice asks anything.

#include "scope/gui/FrontPanel.h"
#include "device/sim/SimulatedTransport.h"
#include "support/ScopeRig.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(FrontPanel, TheTimeDivButtonShowsItsStepBeforeTheEtsNotice) {
    test::ScopeRig rig;
    rig.scope.selectDefaults();
    FrontPanel panel(rig.scope);
    QPushButton* button20us = nullptr;
    for (QPushButton* b : panel.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("20us") && b->isVisibleTo(&panel)) button20us = b;
    ASSERT_TRUE(button20us);
    bool pressedAtTheNotice = false;
    rig.prompts.onCall = [&](const QString& call) {
        if (call == QStringLiteral("etsNotice")) pressedAtTheNotice = button20us->isChecked();
    };
    rig.scope.selectTimebase(QStringLiteral("20us"));
    ASSERT_TRUE(rig.prompts.calls.contains(QStringLiteral("etsNotice")));
    EXPECT_TRUE(pressedAtTheNotice);
}
