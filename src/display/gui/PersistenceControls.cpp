/*
 * Builds the persistence toggle, three checkable View items and the Options item with its tool
 * window, and connects each to a ScopeController slot. Nothing here keeps its own state: sync()
 * copies the controller's state onto the controls once at construction and again on every
 * persistenceChanged.
 */
#include "display/gui/PersistenceControls.h"

#include "display/gui/PersistenceOptionsWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace tarvik {

PersistenceControls::PersistenceControls(ScopeController& scope, QWidget* window, QBoxLayout* buttons,
                                         QMenu* view, QMenu* options)
    : QObject(window), m_scope(scope) {
    m_persist = new QPushButton(QStringLiteral("Persist"));
    m_persist->setObjectName(QStringLiteral("persistButton"));
    m_persist->setCheckable(true);
    m_persist->setFocusPolicy(Qt::NoFocus);
    m_persist->setMinimumHeight(30);
    QFont bold = m_persist->font();
    bold.setBold(true);
    m_persist->setFont(bold);
    buttons->addWidget(m_persist);
    connect(m_persist, &QPushButton::clicked, &m_scope, &ScopeController::SpeedButton23Click);

    view->addSeparator();
    const char* captions[] = {"Infinite Persistence", "Color Graded Persistence", "Variable Persistence"};
    // Item i stands for mode i + 1; sync() and modeItem() rely on this order.
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = view->addAction(QString::fromLatin1(captions[i]));
        m_modes[i]->setCheckable(true);
    }
    connect(m_modes[0], &QAction::triggered, &m_scope, &ScopeController::NormalPersistence1Click);
    connect(m_modes[1], &QAction::triggered, &m_scope,
            &ScopeController::PersistencewithIntensityGrading1Click);
    connect(m_modes[2], &QAction::triggered, &m_scope, &ScopeController::VariablePersistence1Click);

    m_window = new PersistenceOptionsWindow(m_scope, window);
    // The item shows and raises the one window made here rather than making another.
    m_optionsItem = options->addAction(QStringLiteral("Persistence Options..."), m_window, [this] {
        m_window->show();
        m_window->raise();
    });

    connect(&m_scope, &ScopeController::persistenceChanged, this, &PersistenceControls::sync);
    sync();
}

void PersistenceControls::sync() {
    const ScopeState& s = m_scope.state();
    // The button's signals are blocked while its state is set from the controller.
    const QSignalBlocker block(m_persist);
    m_persist->setChecked(s.persistDown);
    m_persist->setEnabled(s.persistence.persistEnabled);
    // Mode 2 checks only "Color Graded Persistence"; a mode outside 1..3 leaves all three
    // unchecked.
    for (int i = 0; i < 3; ++i) m_modes[i]->setChecked(s.persistence.mode == i + 1);
    // Only the last two items follow modeItemsEnabled; "Infinite Persistence" stays enabled.
    m_modes[1]->setEnabled(s.persistence.modeItemsEnabled);
    m_modes[2]->setEnabled(s.persistence.modeItemsEnabled);
}

} // namespace tarvik
