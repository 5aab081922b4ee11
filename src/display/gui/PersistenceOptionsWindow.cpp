/*
 * Builds the persistence options tool window: three text boxes and the graded durations in one
 * group box, the variable durations in another, and an OK button. Enter in a box sends its text to
 * the controller, a duration click sends that button's id, and OK sends all three texts. The
 * controller answers with persistenceTextsChanged, which rewrites just the boxes it names, and
 * persistenceChanged, which checks the current durations and enables the controls of the current
 * mode. Nothing is kept here beyond what the widgets show.
 */
#include "display/gui/PersistenceOptionsWindow.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A "Persistence duration (acquisitions)" group: one radio button per (caption, duration).
QGroupBox* durationGroup(QButtonGroup* group, std::initializer_list<std::pair<const char*, int>> choices,
                         QWidget* parent) {
    // Each button's id in `group` is its duration, so idClicked hands the duration straight to the
    // controller and group->button(duration) finds it again; the durations of one group must
    // differ.
    auto* box = new QGroupBox(QStringLiteral("Persistence duration (acquisitions)"), parent);
    auto* row = new QHBoxLayout(box);
    for (auto [caption, duration] : choices) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), box);
        group->addButton(b, duration);
        row->addWidget(b);
    }
    return box;
}

} // namespace

PersistenceOptionsWindow::PersistenceOptionsWindow(ScopeController& scope, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_scope(scope) {
    setWindowTitle(QStringLiteral("Persistence Options"));
    setObjectName(QStringLiteral("persistenceOptions"));
    auto* layout = new QVBoxLayout(this);

    auto* graded = new QGroupBox(QStringLiteral("Color Graded Persistence"), this);
    auto* gradedLayout = new QVBoxLayout(graded);
    auto* form = new QFormLayout;
    m_acquisitions = new QLineEdit(graded);
    form->addRow(QStringLiteral("Number of acquisitions:"), m_acquisitions);
    form->addRow(new QLabel(QStringLiteral("Data population for:"), graded));
    m_low = new QLineEdit(graded);
    m_high = new QLineEdit(graded);
    form->addRow(QStringLiteral("Low color"), m_low);
    form->addRow(QStringLiteral("High color"), m_high);
    gradedLayout->addLayout(form);
    m_graded = new QButtonGroup(this);
    // Each id is one less than its caption, so the "64" button sends 63; "Infinite" has id 0.
    gradedLayout->addWidget(durationGroup(
        m_graded, {{"32", 31}, {"64", 63}, {"128", 127}, {"256", 255}, {"Infinite", 0}}, graded));
    layout->addWidget(graded);

    auto* variable = new QGroupBox(QStringLiteral("Variable Persistence"), this);
    auto* variableLayout = new QVBoxLayout(variable);
    m_variable = new QButtonGroup(this);
    // The same scheme: "8" sends 7, "16" sends 15, "32" sends 31.
    variableLayout->addWidget(durationGroup(m_variable, {{"8", 7}, {"16", 15}, {"32", 31}}, variable));
    layout->addWidget(variable);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    // The acquisitions box is applied alone; the two colour boxes also restart persistence after
    // their value is read.
    connect(m_acquisitions, &QLineEdit::returnPressed, this,
            [this] { m_scope.Read_acquisitions(m_acquisitions->text()); });
    connect(m_low, &QLineEdit::returnPressed, this, [this] {
        m_scope.Read_color_increment(m_low->text());
        m_scope.restartPersistence();
    });
    connect(m_high, &QLineEdit::returnPressed, this, [this] {
        m_scope.Read_color_increment2(m_high->text());
        m_scope.restartPersistence();
    });
    // idClicked comes only from user clicks, so the setChecked calls in syncChoices send nothing
    // back.
    connect(m_graded, &QButtonGroup::idClicked, &m_scope, &ScopeController::setGradedDuration);
    connect(m_variable, &QButtonGroup::idClicked, &m_scope, &ScopeController::setVariableDuration);
    connect(m_ok, &QPushButton::clicked, this,
            [this] { m_scope.persistenceOk(m_acquisitions->text(), m_low->text(), m_high->text()); });

    connect(&m_scope, &ScopeController::persistenceTextsChanged, this, &PersistenceOptionsWindow::syncTexts);
    connect(&m_scope, &ScopeController::persistenceChanged, this, &PersistenceOptionsWindow::syncChoices);
    // Fills all three boxes and the choices from the controller's current state.
    syncTexts(AllBoxes);
    syncChoices();
}

void PersistenceOptionsWindow::syncTexts(int boxes) {
    // Only the boxes that were applied: an edit in another box is kept until it is applied.
    const PersistenceSettings s = m_scope.persistenceSettings();
    // `boxes` is a set of bits; with LowBox alone only the low box is rewritten and text typed
    // into the other two stays.
    if (boxes & AcquisitionsBox) m_acquisitions->setText(s.acquisitions);
    if (boxes & LowBox) m_low->setText(s.low);
    if (boxes & HighBox) m_high->setText(s.high);
}

void PersistenceOptionsWindow::syncChoices() {
    const PersistenceState& p = m_scope.state().persistence;
    for (QButtonGroup* group : {m_graded, m_variable}) {
        const int duration = group == m_graded ? p.gradedDuration : p.variableDuration;
        // A duration that has no button leaves the group's check as it was.
        const QSignalBlocker block(group);
        if (QAbstractButton* b = group->button(duration)) b->setChecked(true);
    }
    // Each mode enables its own choices; "Infinite" is left as it is.
    for (QAbstractButton* b : m_graded->buttons())
        if (m_graded->id(b) != 0) b->setEnabled(p.mode == 2);
    // Variable durations are usable only in mode 3, the graded ones other than "Infinite" only in
    // mode 2.
    for (QAbstractButton* b : m_variable->buttons()) b->setEnabled(p.mode == 3);
    // The three boxes belong to colour-graded persistence, so they are editable only in mode 2.
    for (QLineEdit* box : {m_acquisitions, m_low, m_high}) box->setEnabled(p.mode == 2);
}

} // namespace tarvik
