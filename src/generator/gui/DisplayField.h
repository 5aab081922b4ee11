#pragma once
// One of the generator panel's displays (frequency, amplitude, RMS, offset): a value and its
// unit; a click opens an edit box in its place, Enter hands the typed text on, Escape or
// leaving the box closes it. The box takes only what a number is written with.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tarvik {

class DisplayField : public QWidget {
    Q_OBJECT
public:
    // `name` gives the object names: name + "Display", name + "Edit" (and name + "UnitEdit"
    // with `unitBox`, a read-only box beside the edit box that shows the unit).
    DisplayField(const QString& name, bool unitBox, QWidget* parent = nullptr);

    void setValue(const QString& text, const QString& unit);
    // What the edit box opens with, and the unit its read-only box shows.
    void setEditText(const QString& text, const QString& unit = {}) {
        m_editText = text;
        m_editUnit = unit;
    }
    void setEditable(bool editable);
    bool editing() const;

signals:
    void entered(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openEditor();
    void closeEditor();

    QLabel* m_value;
    QLabel* m_unit;
    QLineEdit* m_edit;
    QLineEdit* m_unitEdit = nullptr;
    QString m_editText;
    QString m_editUnit;
    bool m_editable = true;
};

} // namespace tarvik
