/*
 * Creates one Autoset button per channel and routes each click to the matching Autoset handler.
 * Both buttons are enabled or disabled together from the autoset flag of mathControls whenever the
 * controller reports a change of mode, math view, time base or channel.
 */
#include "analysis/gui/AutosetButtons.h"

#include "analysis/MathChannels.h"

#include <QPushButton>

namespace tarvik {

AutosetButtons::AutosetButtons(ScopeController& scope, Autoset& autoset, QWidget* parent)
    : QObject(parent), m_scope(scope) {
    for (int ch = 0; ch < 2; ++ch) {
        auto* b = new QPushButton(QStringLiteral("Autoset"), parent);
        b->setObjectName(QStringLiteral("autoset%1Button").arg(ch + 1));
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons[ch] = b;
    }
    connect(m_buttons[0], &QPushButton::clicked, &autoset, &Autoset::Autoset1Click);
    connect(m_buttons[1], &QPushButton::clicked, &autoset, &Autoset::Autoset2Click);
    // The full clear and the time/div and range clicks bring them back where they belong.
    for (auto signal :
         {&ScopeController::modeChanged, &ScopeController::mathChanged, &ScopeController::timebaseChanged})
        connect(&m_scope, signal, this, &AutosetButtons::sync);
    // channelChanged carries an int, so its member pointer has a different type and cannot join
    // the list above.
    connect(&m_scope, &ScopeController::channelChanged, this, &AutosetButtons::sync);
    sync();
}

void AutosetButtons::sync() {
    const bool enabled = mathControls(m_scope.state()).autoset;
    for (QPushButton* b : m_buttons) b->setEnabled(enabled);
}

} // namespace tarvik
