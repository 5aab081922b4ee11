/*
 * Keeps the colour choice; set replaces it and signals the table every time, and a closed dialog's
 * outcome goes through set.
 */
#include "display/ScreenColors.h"

namespace tarvik {

void ScreenColors::set(const ColorChoice& choice) {
    m_choice = choice;
    emit changed(m_choice.table);
}

void ScreenColors::dialogClosed(const ColorTable& before, const ColorTable& edited,
                                ColorDialogButton closedBy) {
    set(colorDialogOutcome(before, edited, closedBy, m_choice.preset));
}

} // namespace tarvik
