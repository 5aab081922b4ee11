// "Persist", the three persistence modes, the options of "Persistence Options" and the
// acquisition limit. The pixel work of the colour-graded and variable modes belongs to the
// screen; here is only the state it reads and the moments it is told about.

#include "scope/ScopeController.h"

#include "base/Numbers.h"

#include <algorithm>

namespace tarvik {

namespace {

constexpr double kAcquisitionsMax = 4000000000.0;
constexpr double kBoxMagnitude = 1e10;   // larger numbers mean nothing here
constexpr double kColourMagnitude = 1e9; // and a colour box's always fits an int
constexpr int kLongestRamp = PersistenceState::kTableEntries - 1;

constexpr int kGradedDurations[] = {0, 31, 63, 127, 255};
constexpr int kVariableDurations[] = {7, 15, 31};

template <std::size_t N> bool oneOf(int value, const int (&allowed)[N]) {
    return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

int roundedBox(const QString& text) {
    return static_cast<int>(
        roundHalfEven(std::clamp(persistenceBoxValue(text), -kColourMagnitude, kColourMagnitude)));
}

// "Number of acquisitions:": at most 4 000 000 000, below 1 none, rounded.
std::uint32_t acquisitionsFrom(const QString& text) {
    const double v = std::min(persistenceBoxValue(text), kAcquisitionsMax);
    return v < 1 ? 0 : static_cast<std::uint32_t>(roundHalfEven(v));
}

} // namespace

double persistenceBoxValue(const QString& text) {
    QString t = text;
    if (const qsizetype comma = t.indexOf(QLatin1Char(',')); comma >= 0) t[comma] = QLatin1Char('.');
    const double v = parseNumber(t).value_or(0.0);
    return std::clamp(v, -kBoxMagnitude, kBoxMagnitude);
}

// ---------------------------------------------------------------- "Persist"

void ScopeController::SpeedButton23Click(bool down) {
    PersistenceState& p = m_state.persistence;
    if (down && !p.persistEnabled) return;
    m_state.persistDown = down;
    const bool pixelMode = p.mode == 2 || p.mode == 3;
    if (pixelMode) m_view->clearPersistence();
    if (down) {
        if (pixelMode) {
            m_view->setCleanPending();
            m_view->putsataanko();
            m_view->startPersistence();
        }
    } else {
        p.countdown = p.limit;
        m_view->setCleanPending();
        m_view->putsataanko();
        m_view->piirrot();
    }
    emit persistenceChanged();
}

void ScopeController::releasePersist() {
    if (m_state.persistDown) SpeedButton23Click(false);
}

void ScopeController::restartPersistence() {
    if (!m_state.persistDown) return;
    SpeedButton23Click(false);
    SpeedButton23Click(true);
}

void ScopeController::selectPersistenceMode(int mode) {
    PersistenceState& p = m_state.persistence;
    releasePersist();
    p.mode = mode;
    if (mode == 1) p.persistEnabled = true;
    emit persistenceChanged();
}

void ScopeController::NormalPersistence1Click() {
    selectPersistenceMode(1);
}

void ScopeController::PersistencewithIntensityGrading1Click() {
    if (m_state.persistence.modeItemsEnabled) selectPersistenceMode(2);
}

void ScopeController::VariablePersistence1Click() {
    if (m_state.persistence.modeItemsEnabled) selectPersistenceMode(3);
}

void ScopeController::setPersistenceControlsEnabled(bool persist, bool modeItems) {
    m_state.persistence.persistEnabled = persist;
    m_state.persistence.modeItemsEnabled = modeItems;
    emit persistenceChanged();
}

// ---------------------------------------------------------------- the options

void ScopeController::Read_acquisitions(const QString& text) {
    PersistenceState& p = m_state.persistence;
    p.limit = acquisitionsFrom(text);
    p.countdown = p.limit;
    emit persistenceTextsChanged(AcquisitionsBox);
    emit persistenceChanged();
}

void ScopeController::Read_color_increment(const QString& text) {
    // Rounded before it is compared, so that Low can never reach High.
    PersistenceState& p = m_state.persistence;
    int low = roundedBox(text);
    if (low >= p.high) low = p.high - 1;
    low = std::max(low, 1);
    p.low = std::max(low, p.high - kLongestRamp);
    emit persistenceTextsChanged(LowBox);
    emit persistenceChanged();
}

void ScopeController::Read_color_increment2(const QString& text) {
    PersistenceState& p = m_state.persistence;
    int high = roundedBox(text);
    if (high <= p.low) high = p.low + 1;
    high = std::max(high, 2);
    p.high = std::min(high, p.low + kLongestRamp);
    emit persistenceTextsChanged(HighBox);
    emit persistenceChanged();
}

void ScopeController::setGradedDuration(int duration) {
    if (!oneOf(duration, kGradedDurations)) return;
    m_state.persistence.gradedDuration = duration;
    emit persistenceChanged();
    restartPersistence();
}

void ScopeController::setVariableDuration(int duration) {
    if (!oneOf(duration, kVariableDurations)) return;
    m_state.persistence.variableDuration = duration;
    emit persistenceChanged();
    restartPersistence();
}

void ScopeController::persistenceOk(const QString& acquisitions, const QString& low, const QString& high) {
    Read_acquisitions(acquisitions);
    // A Low at or above the High in force would be pulled under it: the High goes first then,
    // so that the pair typed (or recalled) is the pair in force.
    if (roundedBox(low) >= m_state.persistence.high) {
        Read_color_increment2(high);
        Read_color_increment(low);
    } else {
        Read_color_increment(low);
        Read_color_increment2(high);
    }
    restartPersistence();
}

// ---------------------------------------------------------------- stored options

void ScopeController::restorePersistenceMode(const PersistenceSettings& s) {
    if (s.variable)
        selectPersistenceMode(3);
    else if (s.graded)
        selectPersistenceMode(2);
    else if (s.normal)
        selectPersistenceMode(1);
}

void ScopeController::restorePersistenceOptions(const PersistenceSettings& s) {
    PersistenceState& p = m_state.persistence;
    p.limit = acquisitionsFrom(s.acquisitions);
    p.countdown = p.limit;
    // The two colour boxes as one pair, so that a stored Low above the current High survives.
    const int low = std::max(roundedBox(s.low), 1);
    int high = std::max(roundedBox(s.high), 2);
    if (high <= low) high = low + 1;
    p.low = low;
    p.high = std::min(high, low + kLongestRamp);
    if (oneOf(s.gradedDuration, kGradedDurations)) p.gradedDuration = s.gradedDuration;
    if (oneOf(s.variableDuration, kVariableDurations)) p.variableDuration = s.variableDuration;
    emit persistenceTextsChanged(AllBoxes);
    emit persistenceChanged();
}

PersistenceSettings ScopeController::persistenceSettings() const {
    const PersistenceState& p = m_state.persistence;
    PersistenceSettings s;
    s.normal = p.mode == 1;
    s.graded = p.mode == 2;
    s.variable = p.mode == 3;
    s.acquisitions = QString::number(p.limit);
    s.low = QString::number(p.low);
    s.high = QString::number(p.high);
    s.variableDuration = p.variableDuration;
    s.gradedDuration = p.gradedDuration;
    return s;
}

// ---------------------------------------------------------------- the acquisition limit

bool ScopeController::persistenceCountdown() {
    PersistenceState& p = m_state.persistence;
    if (!m_state.persistDown || p.limit == 0 || p.countdown == 0) return false;
    return --p.countdown == 0;
}

} // namespace tarvik
