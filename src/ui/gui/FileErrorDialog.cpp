/*
 * Shows one message, passed through displayText, in a word-wrapped label the user can select with
 * the mouse, above a single Close button; text() reads back what the label shows.
 */
#include "ui/gui/FileErrorDialog.h"

#include "base/Prompts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

FileErrorDialog::FileErrorDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("File Error"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(displayText(text), this);
    m_label->setObjectName(QStringLiteral("fileErrorText"));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse); // a path can be copied
    m_label->setMinimumWidth(360);
    layout->addWidget(m_label);
    auto* buttons = new QDialogButtonBox(this);
    // Close has the reject role, so clicking it fires the box's rejected signal, which is wired to
    // reject() below; Escape also rejects, as in any QDialog.
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the label's text, which is the converted displayText result rather than the string
// passed to the constructor.
QString FileErrorDialog::text() const {
    return m_label->text();
}

} // namespace tarvik
