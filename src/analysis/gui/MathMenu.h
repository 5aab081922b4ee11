#pragma once
// The "Math" menu and the view button beside the channel controls. Selecting an item shows
// its view and the button under the view's name, pressed; the button then switches between
// the view and the two channels. The items are exclusive by hand: clicking the checked one
// switches its view off. Both follow the controller, so keys and recalled settings show here.

#include "scope/ScopeController.h"

#include <QObject>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace tarvik {

class MathMenu : public QObject {
    Q_OBJECT
public:
    // The menu belongs to `menuParent` (the menu bar), the button to `parent`.
    MathMenu(ScopeController& scope, QWidget* menuParent, QWidget* parent);

    QMenu* menu() const { return m_menu; }
    QPushButton* viewButton() const { return m_button; }

private:
    void sync();

    ScopeController& m_scope;
    QMenu* m_menu = nullptr;
    QPushButton* m_button = nullptr;
    std::vector<std::pair<QAction*, MathView>> m_items;
};

} // namespace tarvik
