#pragma once
// The "Autoset" button of each channel, usable only in the normal time display.

#include "analysis/Autoset.h"

#include <QObject>
#include <array>

class QPushButton;
class QWidget;

namespace tarvik {

class AutosetButtons : public QObject {
    Q_OBJECT
public:
    // The buttons belong to `parent` until a panel takes them.
    AutosetButtons(ScopeController& scope, Autoset& autoset, QWidget* parent);
    QPushButton* button(int channel) const { return m_buttons[channel]; }

private:
    void sync();

    ScopeController& m_scope;
    std::array<QPushButton*, 2> m_buttons{};
};

} // namespace tarvik
