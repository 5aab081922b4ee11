/*
 * Builds a non-modal dialog that stays on top: a bold heading, the fixed text from warningText, a
 * check box for turning the startup warning off, and OK. The check box is read and set through
 * notAtStartup and setNotAtStartup. Each toggle is re-emitted as notAtStartupChanged, while OK
 * only accepts and changes nothing.
 */
#include "ui/gui/WarningsDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// Static, so the text can be used without building a dialog.
QString WarningsDialog::warningText() {
    return QStringLiteral(
        "The ground clips of both inputs, CH1 and CH2, are connected to the ground of this computer.\n\n"
        "Never connect a ground clip to a point at another potential than ground: not to the mains, "
        "not to a circuit powered from the mains without an isolating transformer, not to any point "
        "of a circuit that is not referred to ground. The current through the ground lead would "
        "destroy the instrument and the computer and may hurt you.\n\n"
        "To measure such a circuit, power it through an isolating transformer or use differential "
        "probes.");
}

WarningsDialog::WarningsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Warnings"));
    // Set before the dialog is shown; together with setModal(false) it floats above the other
    // windows without blocking them.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("WARNING"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    // The heading is four points larger than the label's default font.
    bold.setPointSize(bold.pointSize() + 4);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* text = new QLabel(warningText(), this);
    text->setObjectName(QStringLiteral("warningText"));
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    layout->addWidget(text);
    m_notAtStartup = new QCheckBox(QStringLiteral("Don`t show this warning at startup."), this);
    layout->addWidget(m_notAtStartup);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // toggled also fires when setChecked changes the state, so setNotAtStartup with a new value
    // emits notAtStartupChanged as well.
    connect(m_notAtStartup, &QCheckBox::toggled, this, &WarningsDialog::notAtStartupChanged);
}

void WarningsDialog::setNotAtStartup(bool on) {
    m_notAtStartup->setChecked(on);
}

bool WarningsDialog::notAtStartup() const {
    return m_notAtStartup->isChecked();
}

} // namespace tarvik
