/*
 * Swaps a sunken value label for an edit box on a click while editable, prefilling it with the
 * text last given to setEditText rather than the label's text. Return closes the box and then
 * hands the typed text out through entered. Escape and focus loss, both caught by the event filter
 * on the edit box, close it without emitting. The unit label and the optional read-only unit box
 * trade places in the same way.
 */
#include "generator/gui/DisplayField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace tarvik {

DisplayField::DisplayField(const QString& name, bool unitBox, QWidget* parent) : QWidget(parent) {
    setObjectName(name + QStringLiteral("Display"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    m_value = new QLabel(this);
    m_value->setFrameShape(QFrame::Panel);
    m_value->setFrameShadow(QFrame::Sunken);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setMinimumWidth(70);
    m_value->setCursor(Qt::IBeamCursor);
    m_unit = new QLabel(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name + QStringLiteral("Edit"));
    m_edit->setMaximumWidth(90);
    // Digits, a sign, "." or "," and an exponent; other keys are ignored.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,eE+-]*")), m_edit));
    m_edit->hide();
    m_edit->installEventFilter(this);
    row->addWidget(m_value, 1);
    row->addWidget(m_edit, 1);
    if (unitBox) {
        m_unitEdit = new QLineEdit(this);
        m_unitEdit->setObjectName(name + QStringLiteral("UnitEdit"));
        m_unitEdit->setReadOnly(true);
        m_unitEdit->setMaximumWidth(40);
        m_unitEdit->setFocusPolicy(Qt::NoFocus);
        m_unitEdit->hide();
        row->addWidget(m_unitEdit);
    }
    row->addWidget(m_unit);
    // The text is read before closeEditor hides the box, and closing comes before emitting, so
    // receivers of entered find the label showing again; a focus-out caused by the hiding only
    // repeats the close, which changes nothing the second time.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_edit->text();
        closeEditor();
        emit entered(text);
    });
}

void DisplayField::setValue(const QString& text, const QString& unit) {
    m_value->setText(text);
    m_unit->setText(unit);
}

void DisplayField::setEditable(bool editable) {
    m_editable = editable;
    m_value->setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    // Turning editing off also closes an editor that is open, dropping whatever was typed in it.
    if (!editable) closeEditor();
}

bool DisplayField::editing() const {
    return !m_edit->isHidden();
}

void DisplayField::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The base handler runs first; the editor opens only while the field is editable and enabled,
    // so a click on a disabled field does nothing more.
    if (m_editable && isEnabled()) openEditor();
}

void DisplayField::openEditor() {
    // The whole text is selected and focused so that typing replaces it at once.
    m_edit->setText(m_editText);
    m_value->hide();
    m_edit->show();
    if (m_unitEdit) {
        m_unitEdit->setText(m_editUnit);
        m_unitEdit->show();
        m_unit->hide();
    }
    m_edit->selectAll();
    m_edit->setFocus();
}

void DisplayField::closeEditor() {
    m_edit->hide();
    if (m_unitEdit) m_unitEdit->hide();
    m_unit->show();
    m_value->show();
}

bool DisplayField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        // Escape is consumed here and goes no further than this editor; focus loss also closes it
        // but is passed on, so the line edit still gets its own focus-out handling.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeEditor();
            return true;
        }
        if (event->type() == QEvent::FocusOut) closeEditor();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvik
