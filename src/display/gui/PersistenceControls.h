#pragma once
// The persistence controls of the oscilloscope window: the "Persist" toggle beside "Run" and
// "Single", the View items "Infinite Persistence", "Color Graded Persistence" and "Variable
// Persistence", the Options item "Persistence Options..." and the window it shows. Each
// calls the controller and follows its signals.

#include "scope/ScopeController.h"

#include <QObject>

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;

namespace tarvik {

class PersistenceOptionsWindow;

class PersistenceControls : public QObject {
    Q_OBJECT
public:
    // `buttons`: the row of "Run" and "Single"; `window` owns the options window.
    PersistenceControls(ScopeController& scope, QWidget* window, QBoxLayout* buttons, QMenu* view,
                        QMenu* options);

    QPushButton* persistButton() const { return m_persist; }
    QAction* modeItem(int mode) const { return m_modes[mode - 1]; } // 1, 2, 3
    QAction* optionsItem() const { return m_optionsItem; }
    PersistenceOptionsWindow* optionsWindow() const { return m_window; }

private:
    void sync();

    ScopeController& m_scope;
    QPushButton* m_persist;
    QAction* m_modes[3];
    QAction* m_optionsItem;
    PersistenceOptionsWindow* m_window;
};

} // namespace tarvik
