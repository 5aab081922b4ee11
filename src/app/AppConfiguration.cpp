// The configuration's options on the program's parts, and back.

#include "app/AppController.h"

namespace tarvik {

namespace {

// Wraps the stored colour table in a ColorChoice whose preset presetFromStored derives from the
// defaultColors flag and the table.
ColorChoice colorsFrom(const ColorOptions& options) {
    ColorTable table;
    table.stored = options.colors;
    return {table, presetFromStored(options.defaultColors, table)};
}

// Copies the options field by field; duration maps to variableDuration and duration2 to
// gradedDuration, and collectConfiguration copies them back in the same pairing.
PersistenceSettings persistenceFrom(const PersistenceOptions& o) {
    PersistenceSettings s;
    s.normal = o.normal;
    s.graded = o.intensityGrading;
    s.variable = o.variable;
    s.acquisitions = o.numberOfAcquisitions;
    s.low = o.lowColor;
    s.high = o.highColor;
    s.variableDuration = o.duration;
    s.gradedDuration = o.duration2;
    return s;
}

} // namespace

// Pushes the configuration into the scope and into each optional part; any part not yet attached
// is skipped.
void AppController::applyConfiguration() {
    const Configuration& c = m_config;
    m_scope.setCalibration(c.calibration);
    m_scope.setClearDisplayOnRun(c.menu.clearDisplay);
    m_scope.setSampleRateShown(c.menu.rateOn);
    m_scope.setEtsNoticeNever(c.menu.noNote);
    m_scope.setReadoutsShown(c.menu.rmsOn, c.menu.dBmOn);
    // Persistence is applied in two calls: restorePersistenceMode here, and
    // restorePersistenceOptions from applyDeferredConfiguration after the deferred read.
    m_scope.restorePersistenceMode(persistenceFrom(c.persistence));
    if (m_history) m_history->setShowHint(c.menu.showHistoryHint);
    if (m_calibrator) {
        m_calibrator->firstRunPending = c.menu.hwDialog;
        m_calibrator->extendCalTime = c.hardware.extendCalTime;
    }
    if (m_colors) m_colors->set(colorsFrom(c.colors));
    if (m_screen) {
        m_screen->setDotJoin(c.menu.dotJoin);
        m_screen->setBrightGrid(c.menu.brightGridDso);
    }
    if (m_recorderScreen) m_recorderScreen->BrightGrid1Click(c.menu.brightGridRec);
}

void AppController::applyDeferredConfiguration() {
    m_scope.restorePersistenceOptions(persistenceFrom(m_config.persistence));
}

// Reverses applyConfiguration by reading the live state back into m_config before it is written.
// Parts that are absent leave their fields as they were loaded.
void AppController::collectConfiguration() {
    Configuration& c = m_config;
    const ScopeState& s = m_scope.state();
    c.calibration = s.calibration;
    c.menu.clearDisplay = s.acq.clearDisplayOnRun;
    c.menu.rateOn = s.sampleRateShown;
    c.menu.noNote = s.etsNoticeNever;
    c.menu.rmsOn = s.rmsShown;
    c.menu.dBmOn = s.dBmShown;
    const PersistenceSettings p = m_scope.persistenceSettings();
    c.persistence.normal = p.normal;
    c.persistence.intensityGrading = p.graded;
    c.persistence.variable = p.variable;
    c.persistence.numberOfAcquisitions = p.acquisitions;
    c.persistence.lowColor = p.low;
    c.persistence.highColor = p.high;
    c.persistence.duration = p.variableDuration;
    c.persistence.duration2 = p.gradedDuration;
    if (m_history) c.menu.showHistoryHint = m_history->showHint();
    if (m_calibrator) c.menu.hwDialog = m_calibrator->firstRunPending;
    if (m_colors) {
        c.colors.colors = m_colors->table().stored;
        // Only whether a preset is in use is stored, not which preset it is.
        c.colors.defaultColors = m_colors->preset() != ColorPreset::None;
    }
    if (m_screen) {
        c.menu.dotJoin = m_screen->dotJoin();
        c.menu.brightGridDso = m_screen->brightGrid();
    }
    if (m_recorderScreen) c.menu.brightGridRec = m_recorderScreen->brightGrid();
}

} // namespace tarvik
