/*
 * Builds the checkable Math menu items and the view button from one table, and sends a menu choice
 * or a button click to the controller. Whenever the controller reports a math or mode change, sync
 * rebuilds the whole checked, enabled, caption and visible state. No widget keeps its own state: a
 * click is only a request, and the shown state always comes back from the controller's state.
 */
#include "analysis/gui/MathMenu.h"

#include "analysis/MathChannels.h"

#include <QMenu>
#include <QPushButton>

namespace tarvik {

namespace {

struct Item {
    const char* menuCaption;
    const char* buttonCaption;
    MathView view;
};
constexpr Item kItems[] = {
    {"CH1+CH2", "CH1+CH2", MathView::Sum},       {"CH1-CH2", "CH1-CH2", MathView::Difference},
    {"CH1 * CH2", "CH1*CH2", MathView::Product}, {"CH1/CH2", "CH1/CH2", MathView::Quotient},
    {"XY Plot", "XY Plot", MathView::XY},        {"Invert CH2", "Invert CH2", MathView::InvertCh2}};

} // namespace

MathMenu::MathMenu(ScopeController& scope, QWidget* menuParent, QWidget* parent)
    : QObject(parent), m_scope(scope) {
    m_menu = new QMenu(QStringLiteral("&Math"), menuParent);
    for (const Item& item : kItems) {
        QAction* a = m_menu->addAction(QString::fromLatin1(item.menuCaption));
        a->setCheckable(true);
        // Checking is left to sync, so an item shows checked only once the controller has taken
        // the view as its selection.
        connect(a, &QAction::triggered, this, [this, view = item.view] { m_scope.selectMathView(view); });
        m_items.emplace_back(a, item.view);
    }
    m_button = new QPushButton(QStringLiteral("Ch1 + Ch2"), parent);
    m_button->setObjectName(QStringLiteral("mathViewButton"));
    m_button->setCheckable(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setVisible(false);
    connect(m_button, &QPushButton::clicked, &m_scope, &ScopeController::setMathButton);
    connect(&m_scope, &ScopeController::mathChanged, this, &MathMenu::sync);
    connect(&m_scope, &ScopeController::modeChanged, this, &MathMenu::sync);
    sync();
}

void MathMenu::sync() {
    const ScopeState& s = m_scope.state();
    const MathControls controls = mathControls(s);
    for (auto [action, view] : m_items) {
        action->setChecked(view == s.mathSelection);
        action->setEnabled(controls.mathItems);
    }
    for (const Item& item : kItems)
        if (item.view == s.mathSelection) m_button->setText(QString::fromLatin1(item.buttonCaption));
    m_button->setChecked(s.mathButtonDown);
    m_button->setEnabled(controls.viewButton);
    m_button->setVisible(s.mathSelection != MathView::None);
}

} // namespace tarvik
