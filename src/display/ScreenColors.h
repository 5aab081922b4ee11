#pragma once
// The program's colour table and the "Color" dialog's preset choice, owned in one place: the
// oscilloscope screen (and through it the big screen), the recorder's screen and the windows
// that show colours follow its change.

#include "display/Colors.h"

#include <QObject>

namespace tarvik {

class ScreenColors : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const ColorTable& table() const { return m_choice.table; }
    ColorPreset preset() const { return m_choice.preset; }

    // New colours (from the configuration, or the outcome of the dialog); announced always, so
    // that every screen is cleaned and drawn with them.
    void set(const ColorChoice& choice);
    // The "Color" dialog closed with `closedBy`: the table it was opened with, and the same
    // with the slot edits made in it.
    void dialogClosed(const ColorTable& before, const ColorTable& edited, ColorDialogButton closedBy);

signals:
    void changed(const ColorTable& table);

private:
    ColorChoice m_choice;
};

} // namespace tarvik
