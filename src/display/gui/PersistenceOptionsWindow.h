#pragma once
// "Persistence Options" (form TOKRightDlg): the options of colour-graded and variable
// persistence and the acquisition limit. A small tool window that stays on top and never
// blocks the main window. Enter in a box applies it; "OK" applies all three and restarts
// "Persist", and the window stays open. Its controls follow the controller.

#include "scope/ScopeController.h"

#include <QWidget>
#include <array>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tarvik {

class PersistenceOptionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit PersistenceOptionsWindow(ScopeController& scope, QWidget* parent = nullptr);

    QLineEdit* acquisitionsBox() const { return m_acquisitions; }
    QLineEdit* lowBox() const { return m_low; }
    QLineEdit* highBox() const { return m_high; }
    QButtonGroup* gradedDurations() const { return m_graded; }     // ids: the durations
    QButtonGroup* variableDurations() const { return m_variable; } // ids: the durations
    QPushButton* okButton() const { return m_ok; }

private:
    void syncTexts(int boxes);
    void syncChoices();

    ScopeController& m_scope;
    QLineEdit* m_acquisitions;
    QLineEdit* m_low;
    QLineEdit* m_high;
    QButtonGroup* m_graded;
    QButtonGroup* m_variable;
    QPushButton* m_ok;
};

} // namespace tarvik
